/* Small helpers of the C-ABI test programs: checks that count failures, whole-file reads and
 * line splitting. Each program includes this once. */
#ifndef FLNX_ABI_CHECK_H
#define FLNX_ABI_CHECK_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int abi_failures = 0;

#define CHECK(cond)                                                        \
  do {                                                                     \
    if (!(cond)) {                                                         \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++abi_failures;                                                      \
    }                                                                      \
  } while (0)

#define CHECK_STR(actual, expected)                                                  \
  do {                                                                               \
    const char* a_ = (actual);                                                       \
    const char* e_ = (expected);                                                     \
    if (!a_ || strcmp(a_, e_) != 0) {                                                \
      fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, \
              #actual, a_ ? a_ : "(null)", e_);                                      \
      ++abi_failures;                                                                \
    }                                                                                \
  } while (0)

/* The whole file, NUL-terminated; *size receives its length. NULL when it does not open. */
static inline char* abi_read_file(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  char* buf;
  long n;
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  n = ftell(f);
  fseek(f, 0, SEEK_SET);
  buf = (char*)malloc((size_t)n + 1);
  if (fread(buf, 1, (size_t)n, f) != (size_t)n) n = 0;
  buf[n] = 0;
  fclose(f);
  if (size) *size = (size_t)n;
  return buf;
}

/* Splits text at CR LF in place; returns the number of lines. A line end other than CR LF is a
 * failure of the check that calls it. */
static inline size_t abi_split_crlf(char* text, char** lines, size_t max, int* bad_ends) {
  size_t count = 0;
  char* p = text;
  *bad_ends = 0;
  while (*p && count < max) {
    char* end = strstr(p, "\r\n");
    char* lf = strchr(p, '\n');
    if (!end || (lf && lf < end + 1)) {
      ++*bad_ends;
      if (!lf) break;
      *lf = 0;
      lines[count++] = p;
      p = lf + 1;
      continue;
    }
    *end = 0;
    lines[count++] = p;
    p = end + 2;
  }
  return count;
}

static inline int abi_starts_with(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

static inline int abi_finish(const char* program) {
  if (abi_failures) fprintf(stderr, "%s: %d check(s) failed\n", program, abi_failures);
  return abi_failures ? 1 : 0;
}

#endif
