// What the generated export shims share: argument and result conversion at the C boundary, the
// lookup of the document behind a handle with its kind check, and the containment of every error
// so that nothing escapes to the caller. A shim holds no logic of its own beyond these calls.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "document/document_registry.h"
#include "document/result_text.h"
#include "document/timbrado_base.h"
#include "flnx/common.h"

namespace flnx::exports {

// Narrow arguments are Windows-1252, wide ones UTF-16; both become UTF-8. NULL reads as "".
std::string FromAnsi(const char* text);
std::string FromWide(const char16_t* text);

// A document-owned result: NULL when the value was never set.
inline const char* AnsiResult(const timbrado::ResultText& v) { return v.AnsiCStr(); }
inline const char16_t* WideResult(const timbrado::ResultText& v) { return v.WideCStr(); }

// Heap copies the caller releases with free(); NULL only when memory is exhausted.
char* AnsiHeapCopy(std::string_view utf8) noexcept;
char16_t* WideHeapCopy(std::string_view utf8) noexcept;

inline FLNX_HANDLE ToHandle(timbrado::TimbradoBase* doc) {
  return reinterpret_cast<FLNX_HANDLE>(doc);
}

enum class ErrorMode {
  Log,    // an error inside the operation becomes an "Error" line in the document's log
  Abort,  // ... and aborts the document, so a half-made document is never stamped
};

// The document's log records why a handle of the other kind was turned away.
void RefuseOtherKind(timbrado::TimbradoBase& doc, std::string_view operation) noexcept;
void ContainError(timbrado::TimbradoBase& doc, std::string_view operation, std::string_view what,
                  ErrorMode mode) noexcept;

// Runs `body` on the live document behind `handle` when it is of kind Doc::kKind (0: either);
// otherwise, and when the body fails, answers `fallback()`.
template <class Doc, class Fallback, class Body>
auto InDocument(FLNX_HANDLE handle, std::string_view operation, ErrorMode mode,
                Fallback fallback, Body&& body) noexcept -> decltype(fallback()) {
  try {
    timbrado::TimbradoBase* head = timbrado::FindDocument(handle);
    if (!head) return fallback();
    if constexpr (Doc::kKind != 0) {
      if (head->DocumentKind != Doc::kKind) {
        RefuseOtherKind(*head, operation);
        return fallback();
      }
    }
    try {
      return body(static_cast<Doc&>(*head));
    } catch (const std::exception& e) {
      ContainError(*head, operation, e.what(), mode);
    } catch (...) {
      ContainError(*head, operation, "unknown error", mode);
    }
    return fallback();
  } catch (...) {
    return fallback();
  }
}

// For exports without a document: any error gives `fallback()`.
template <class Fallback, class Body>
auto Guard(Fallback fallback, Body&& body) noexcept -> decltype(fallback()) {
  try {
    return body();
  } catch (...) {
    return fallback();
  }
}

}  // namespace flnx::exports
