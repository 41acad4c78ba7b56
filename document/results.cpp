/*
 * Reads results by index through GetValue, which FieldOf backs with fields of the results block or
 * the certificate data. Index 1 is rendered into the shared ValueScratch, and unknown indexes
 * answer that scratch value set to "UNK". The file, standard error, result-file and dump writers
 * all go through GetValue, so they report identical values.
 */
#include "document/results.h"

#include <cstdio>
#include <string>

#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/text_ops.h"

namespace flnx::timbrado {
namespace {

// resize pads or cuts each label to this width. The longest,
// "RETENCIONES_GET_SATRFCPROVCERTIF[20]:", is 37 characters, so no label is cut.
constexpr std::size_t kLabelWidth = 38;

// Shared by every document; both cached forms are made before any caller can read them.
const ResultText& EmptyValue() {
  // Both cached forms are made inside the thread-safe static initialiser, so the shared object is
  // never mutated afterwards and its pointers stay fixed.
  static const ResultText empty = [] {
    ResultText t("");
    t.AnsiCStr();
    t.WideCStr();
    return t;
  }();
  return empty;
}

// Returns null for index 1 and for any index outside 2..21; indexes 3, 11 and 12 come from the
// certificate data rather than the results block.
const ResultText* FieldOf(TimbradoBase& doc, std::int32_t index) {
  ProcessingState& s = doc.State;
  switch (index) {
    case 2: return &s.StatusText;
    case 3: return &doc.Csd.NoCertificado;
    case 4: return &s.Sello;
    case 5: return &s.CadenaOriginal;
    case 6: return &s.NoCertificadoSAT;
    case 7: return &s.SelloSAT;
    case 8: return &s.CadenaTfd;
    case 9: return &s.Uuid;
    case 10: return &s.FechaTimbrado;
    case 11: return &doc.Csd.NotBefore;
    case 12: return &doc.Csd.NotAfter;
    case 13: return &s.PacId;
    case 14: return &s.PacDisp;
    case 15: return &s.DllVersion;
    case 16: return &s.Fecha;
    case 17: return &s.PacWarn;
    case 18: return &s.PacName;
    case 19: return &s.Platform;
    case 20: return &s.RfcProvCertif;
    case 21: return &s.Leyenda;
    default: return nullptr;
  }
}

std::string IndexText(std::int32_t index) { return FormatNumber(index, "%i"); }

}  // namespace

const ResultText& GetValue(TimbradoBase& doc, std::int32_t index) {
  ProcessingState& s = doc.State;
  // Reset on every call, so a reference previously returned for index 1 reads "UNK" after any
  // later GetValue.
  s.ValueScratch = "UNK";
  if (index == 1) {
    s.ValueScratch = ResultCodeName(s.ResultCode);
    return s.ValueScratch;
  }
  if (index == 98 || index == 99) return EmptyValue();
  if (const ResultText* field = FieldOf(doc, index)) return *field;
  return s.ValueScratch;
}

void GetValueInFile(TimbradoBase& doc, std::int32_t index, std::string_view path) {
  doc.Trace("GetValueInFile", {IndexText(index), path});
  WriteTextToFile(path, GetValue(doc, index).Text());
}

void ShowValue(TimbradoBase& doc, std::int32_t index, std::string_view caption) {
  doc.Trace("ShowValue", {IndexText(index), caption});
  const std::string line = std::string(caption) + ": " + GetValue(doc, index).Text() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void GetValues(TimbradoBase& doc, std::string_view path, std::int32_t format) {
  doc.Trace("GetValues", {path, IndexText(format)});
  // The trace comes first, so a refused format is still logged.
  if (format != 0 && format != 1) return;
  std::string text = format == 1 ? "[FLNX]\n" : "";
  for (std::int32_t i = kFirstResultIndex; i <= kLastResultIndex; ++i) {
    const std::string key(ResultKey(i));
    if (format == 1) {
      text += key + " = ";
    } else {
      // For index 1 this gives "RETENCIONES_GET_DESCERROR[1]:", 29 characters, padded with 9
      // spaces.
      std::string label = "RETENCIONES_GET_" + key + "[" + IndexText(i) + "]:";
      label.resize(kLabelWidth, ' ');
      text += label;
    }
    text += GetValue(doc, i).Text();
    text += '\n';
  }
  WriteTextToFile(path, text);
}

// The dump goes through Log, so it must run while the logger is still open, as Free does before
// releasing anything.
void WriteResultsDump(TimbradoBase& doc) {
  doc.Log.Log2("RESULTADOS", "BEGIN");
  for (std::int32_t i : ResultsDumpOrder())
    doc.Log.Log2("RESULT_GET_" + std::string(ResultKey(i)), GetValue(doc, i).Text());
  doc.Log.Log2("RESULTADOS", "END");
}

}  // namespace flnx::timbrado
