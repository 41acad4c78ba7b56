#include "stamping/pac_answer.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "document/complemento.h"
#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/base64.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "stamping/pac_request.h"

namespace flnx::timbrado {
namespace {

constexpr std::int32_t kAnswerRefused = -1;
constexpr std::string_view kInvalidAnswer = "Respuesta invalida del WS";

// Where an attribute of the answer goes among the results; an absent attribute reads as "".
struct AttributeField {
  std::string_view attribute;
  ResultText ProcessingState::*field;
  bool required = false;  // a stamp without it cannot be used
};

constexpr AttributeField kAnswerAttributes[] = {
    {"pac", &ProcessingState::PacName},   {"status", &ProcessingState::StatusText},
    {"warn", &ProcessingState::PacWarn},  {"id", &ProcessingState::PacId},
    {"cbb", &ProcessingState::PacCbb},    {"modo", &ProcessingState::PacModo},
    {"disp", &ProcessingState::PacDisp},
};

constexpr AttributeField kStampAttributes[] = {
    {"UUID", &ProcessingState::Uuid, true},
    {"FechaTimbrado", &ProcessingState::FechaTimbrado, true},
    {"RfcProvCertif", &ProcessingState::RfcProvCertif, true},
    {"Leyenda", &ProcessingState::Leyenda},
    {"NoCertificadoSAT", &ProcessingState::NoCertificadoSAT, true},
    {"SelloSAT", &ProcessingState::SelloSAT, true},
};

void CopyAttributes(xml::Node from, std::span<const AttributeField> rows, ProcessingState& s) {
  for (const AttributeField& row : rows) s.*row.field = GetAttributeValue(from, row.attribute);
}

std::int32_t RefuseAnswer(TimbradoBase& doc) {
  doc.State.ResultCode = FLNX_ERROR_SERVER;
  // A refusal never ends with an empty status text.
  if (doc.State.StatusText.Text().empty()) doc.State.StatusText = "El PAC no entrego el TimbreFiscalDigital";
  return kAnswerRefused;
}

// The PAC's QR picture, written whole: the stamp's own record never depends on it.
void SavePacPicture(TimbradoBase& doc, const std::string& pngPath) {
  const std::optional<Bytes> picture = Base64DecodeBuffer(doc.State.PacCbb.Text());
  if (!picture) {
    doc.Log.Log3("Timbra.Response", "SaveQrPng", "Failed. Invalid base64 in cbb");
    return;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(picture->data()), picture->size());
  if (Failed(WriteBinaryFile(pngPath, bytes))) {
    doc.Log.Log3("Timbra.Response", "SaveQrPng", "Failed. Invalid Path or Permissions issue at " + pngPath);
    return;
  }
  doc.Log.Log3("Timbra.Response", "SaveQrPng", "Passed");
}

// Opens P for writing without truncating it: a P already there keeps its bytes until the new
// document has been written whole.
bool CanWrite(const std::string& path) {
  struct stat st{};
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr) return false;
  std::fclose(f);
  if (!existed) std::remove(path.c_str());
  return true;
}

// The stamped document as P: declaration, CR LF, the document root with its stamp and Addenda.
// Empty on success, else what went wrong.
std::string SaveStampedXml(TimbradoBase& doc, const std::string& path) {
  if (!CanWrite(path)) return "Failed. Invalid Path or Permissions issue at " + path;
  xml::Document stamped;
  const xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  if (root && stamped.LoadXml(std::string(kUtf8XmlDeclaration) + "\r\n" + root.Xml()) && stamped.Save(path))
    return {};
  return "Failed. Error saving file " + path;
}

// Takes an unusable stamp back out of the document, so the document never holds it and a later
// run can ask again.
std::int32_t RefuseStamp(TimbradoBase& doc) {
  if (xml::Node parent = doc.StampElement.Parent()) parent.RemoveChild(doc.StampElement);
  doc.StampElement = {};
  return RefuseAnswer(doc);
}

}  // namespace

std::string TfdCadena(std::string_view uuid, std::string_view fechaTimbrado, std::string_view rfcProvCertif,
                      std::string_view leyenda, std::string_view selloCfd, std::string_view noCertificadoSat) {
  std::string out = "||1.1|";
  for (std::string_view field : {uuid, fechaTimbrado, rfcProvCertif}) (out += field) += '|';
  if (!leyenda.empty()) (out += leyenda) += '|';
  (out += selloCfd) += '|';
  (out += noCertificadoSat) += "||";
  return out;
}

std::int32_t LoadTimbraResponse(TimbradoBase& doc, std::string_view outputPath) {
  xml::Document answer;
  if (!answer.LoadXml(doc.State.SoapResponse.Text(), {.allowHugeText = true})) {
    doc.Log.Log3("Timbra.Response", "Load", "Failed");
    doc.State.StatusText = kInvalidAnswer;
    return RefuseAnswer(doc);
  }
  const xml::Node element = FindElementByName(doc.BrandTag, &answer);
  if (!element) {
    doc.Log.Log3("Timbra.Response", doc.BrandTag, "Failed");
    doc.State.StatusText = std::string(kInvalidAnswer) + ": sin elemento " + doc.BrandTag;
    return RefuseAnswer(doc);
  }
  ProcessingState& s = doc.State;
  CopyAttributes(element, kAnswerAttributes, s);
  if (!s.PacCbb.Text().empty()) SavePacPicture(doc, std::string(outputPath) + ".png");

  const xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", &answer);
  if (!stamp) {
    doc.Log.Log3("Timbra.Response", "TFD", "Failed");
    return RefuseAnswer(doc);
  }
  xml::Node complemento = GetOrCreateComplemento(doc);
  if (!complemento) {
    doc.Log.Log3("Timbra.Response", "Complemento", "Failed");
    return RefuseAnswer(doc);
  }
  doc.StampElement = complemento.AppendChild(stamp);
  s.ResultCode = FLNX_OK;
  return 0;
}

std::int32_t ReadTimbreFiscalDigital(TimbradoBase& doc, std::string_view outputPath) {
  const xml::Node stamp = doc.StampElement;
  if (!stamp) {
    doc.Log.Log3("Timbra.Response", "Local", "Response.Null");
    doc.State.ResultCode = FLNX_ERROR_SERVER;
    return kAnswerRefused;
  }
  std::string version = "1.0";
  if (const std::optional<std::string> v = stamp.GetAttribute("Version")) {
    version = *v;
    doc.Log.Log3("Timbra.Response", "Local", "TFD." + version);
  }
  if (version != "1.1") {
    doc.Log.Log3("Timbra.Response", "Local", "InvalidVersion" + version);
    return RefuseStamp(doc);
  }
  for (const AttributeField& row : kStampAttributes) {
    if (!row.required || !GetAttributeValue(stamp, row.attribute).empty()) continue;
    const std::string name(row.attribute);
    doc.Log.Log3("Timbra.Response", "Local", "TFD.Missing." + name);
    doc.State.StatusText = std::string(kInvalidAnswer) + ": el TimbreFiscalDigital no trae " + name;
    return RefuseStamp(doc);
  }

  ProcessingState& s = doc.State;
  CopyAttributes(stamp, kStampAttributes, s);
  s.CadenaTfd = TfdCadena(s.Uuid.Text(), s.FechaTimbrado.Text(), s.RfcProvCertif.Text(), s.Leyenda.Text(),
                          s.Sello.Text(), s.NoCertificadoSAT.Text());

  // The stamp exists whatever happens to P: the result stays 0 and the failure joins the WARN value.
  std::string failure;
  try {
    failure = SaveStampedXml(doc, std::string(outputPath));
  } catch (const std::exception& e) {
    failure = std::string("Failed. ") + e.what();
  }
  doc.Log.Log4("Timbra.Response", "Local", "SaveXML", failure.empty() ? "Passed" : failure);
  if (!failure.empty()) {
    const std::string& warn = s.PacWarn.Text();
    s.PacWarn = (warn.empty() ? "" : warn + "; ") + "SaveXML " + failure;
  }
  return 0;
}

}  // namespace flnx::timbrado
