/* What every flnx header shares: the export attribute, the document handle and the wide
 * character type. Plain C; usable from C++.
 *
 * Texts: narrow functions take and return NUL-terminated Windows-1252 text; the functions whose
 * name ends in "W" take and return NUL-terminated UTF-16 (char16_t). A NULL text argument counts
 * as an empty text.
 *
 * Threads: every function runs on the calling thread. A document is not locked: use one document
 * from one thread at a time. Different documents and one-shot calls are independent.
 *
 * Errors: no function lets an error escape to the caller. A NULL handle, or one already released,
 * is ignored; a handle of the other document kind is refused (a line in that document's log). */
#ifndef FLNX_COMMON_H
#define FLNX_COMMON_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define FLNX_BEGIN_DECLS extern "C" {
#define FLNX_END_DECLS }
#else
#define FLNX_BEGIN_DECLS
#define FLNX_END_DECLS
#endif

#if defined(__GNUC__)
#define FLNX_API __attribute__((visibility("default")))
#else
#define FLNX_API
#endif

/* A document: a CFDI 4.0 or a Retenciones 2.0 document. The caller owns it from the function
 * that created it to the Free function of its kind. */
typedef struct flnx_document* FLNX_HANDLE;

#endif
