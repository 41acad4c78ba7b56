/*
 * Converts arguments and results at the C boundary and turns a failed operation into either a log
 * line or an abort of the document. Each function that can raise catches everything, so no
 * exception crosses into a C caller.
 */
#include "exports/shim_support.h"

#include <cstring>

#include "platform/text.h"

namespace flnx::exports {

std::string FromAnsi(const char* text) { return text ? AnsiToUtf8(text) : std::string(); }

std::string FromWide(const char16_t* text) { return Utf16ToUtf8(text); }

// The text is converted to the code page first, then copied with its terminating NUL. A conversion
// that throws gives NULL, just as a failed malloc does.
char* AnsiHeapCopy(std::string_view utf8) noexcept {
  try {
    const std::string ansi = Utf8ToAnsi(utf8);
    char* out = static_cast<char*>(std::malloc(ansi.size() + 1));
    if (out) std::memcpy(out, ansi.c_str(), ansi.size() + 1);
    return out;
  } catch (...) {
    return nullptr;
  }
}

char16_t* WideHeapCopy(std::string_view utf8) noexcept {
  try {
    const std::u16string wide = Utf8ToUtf16(utf8);
    auto* out = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
    if (out) std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return out;
  } catch (...) {
    return nullptr;
  }
}

void RefuseOtherKind(timbrado::TimbradoBase& doc, std::string_view operation) noexcept {
  try {
    doc.Log.Log2("Error", "(" + std::string(operation) +
                              ") Operacion descartada. El handle es de otro tipo de documento");
  } catch (...) {
  }
}

// In Abort mode the message goes through SetErrorAbort, prefixed with "Operacion descartada."; in
// Log mode it only becomes an "Error" line. A failure while recording is swallowed.
void ContainError(timbrado::TimbradoBase& doc, std::string_view operation, std::string_view what,
                  ErrorMode mode) noexcept {
  try {
    const std::string op(operation);
    if (mode == ErrorMode::Abort)
      doc.SetErrorAbort("(" + op + ") Operacion descartada. " + std::string(what));
    else
      doc.Log.Log2("Error", "(" + op + ") " + std::string(what));
  } catch (...) {
  }
}

}  // namespace flnx::exports
