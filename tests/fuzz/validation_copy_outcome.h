// What validating a working document gives, for holding the two ways of making the validated copy
// against each other (tests/validation_copy and the validation_copy fuzz harness): the result, the
// status text, the log lines the validation wrote, the copy's markup and, when it is valid, its
// cadena.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "document/timbrado_base.h"
#include "stamping/compiled_cadena.h"
#include "stamping/validation.h"

namespace flnx::test {

struct CopyOutcome {
  HResult result = 0;
  std::int32_t code = 0;
  std::string status, log, copy;
  std::optional<std::string> cadena;
  bool copied = false;  // parsed elements know their place in the markup, copied ones do not

  // Everything observable; not how the copy was made.
  bool operator==(const CopyOutcome& o) const {
    return result == o.result && code == o.code && status == o.status && log == o.log && copy == o.copy &&
           cadena == o.cadena;
  }
};

inline std::ostream& operator<<(std::ostream& out, const CopyOutcome& o) {
  return out << "result " << o.result << ", code " << o.code << ", status [" << o.status << "]\nlog [" << o.log
             << "]\ncopy [" << o.copy << "]\ncadena [" << o.cadena.value_or("(none)") << "]";
}

// Validates `doc` from a clear state, its copy made `way`.
inline CopyOutcome ValidateCopy(timbrado::TimbradoBase& doc, timbrado::CopyWay way) {
  doc.State.ResultCode = 0;
  doc.State.StatusText = "";
  const std::size_t logStart = doc.Log.GetLogText().size();
  CopyOutcome o;
  o.result = timbrado::ValidateDocument(doc, way);
  o.code = doc.State.ResultCode;
  o.status = doc.State.StatusText.Text();
  o.log = doc.Log.GetLogText().substr(logStart);
  if (doc.ValidatedCopy && doc.ValidatedCopy->HasContent()) {
    const xml::Document& copy = *doc.ValidatedCopy;
    o.copy = copy.Xml();
    o.copied = copy.SourcePosition(copy.DocumentElement()) == std::pair<int, int>{0, 0};
    if (o.result == 0) {
      o.cadena = timbrado::CompiledCadena(
          doc.DocumentKind == 1 ? timbrado::cadena::kCfdi40Cadena : timbrado::cadena::kRetenciones20Cadena, copy);
    }
  }
  return o;
}

}  // namespace flnx::test
