/*
 * SaveCadena first handles an aborted run and an unknown version. Run then puts the caller's
 * certificate values on the root, removes a TimbreFiscalDigital, cleans up, validates and
 * transforms. WriteCadenaFiles writes P.cadena, P.digest and P through CadenaFiles, which logs
 * each write and collects the failures. ReportFailures runs before FinishProcess and before the
 * result is logged, so FLNX_ERROR_NOFILE is the result that gets logged. P.error receives the
 * status text whenever the run ends in failure, including a DOM exception caught as
 * FLNX_ERROR_MSXML.
 */
#include "stamping/save_cadena.h"

#include <algorithm>
#include <exception>
#include <string>

#include "document/result_codes.h"
#include "document/results.h"
#include "document/timbrado_base.h"
#include "foundation/base64.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "platform/text.h"
#include "platform/xml/node_name.h"
#include "stamping/cadena.h"
#include "stamping/digests.h"
#include "stamping/final_cleanup.h"
#include "stamping/openssl_handles.h"
#include "stamping/validation.h"

namespace flnx::timbrado {
namespace {

// Unlike the request's declaration, this one ends with CRLF, so the root starts on a new line.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Decimal(std::size_t n) { return FormatNumber(static_cast<std::int32_t>(n), "%i"); }

class CadenaFiles {
 public:
  CadenaFiles(TimbradoBase& doc, std::string_view path) : doc_(doc), path_(path) {}

  const std::string& Path() const { return path_; }

  // The file holds GetValue(doc, 2), the status text, so the status must be set before this is
  // called.
  void WriteError() { WriteTextToFile(path_ + ".error", GetValue(doc_, 2).Text()); }

  // Logs (field, "Saved"), or (field, "Failed", path) and remembers the failure.
  void Outcome(bool written, std::string_view field, const std::string& path) {
    if (written) {
      doc_.Log.Log2(field, "Saved");
      return;
    }
    doc_.Log.Log3(field, "Failed", path);
    // Failures are joined by newlines, for example "Unable to write P.cadena\nUnable to write
    // P.digest".
    if (!failures_.empty()) failures_ += "\n";
    failures_ += "Unable to write " + path;
  }

  // A file that was not written fails the run, whatever an earlier code said.
  void ReportFailures() {
    if (failures_.empty()) return;
    doc_.State.ResultCode = FLNX_ERROR_NOFILE;
    doc_.State.StatusText = failures_;
  }

 private:
  TimbradoBase& doc_;
  std::string path_;
  std::string failures_;
};

// Searches every descendant element, depth first, and matches either name.
bool HasElementNamed(xml::Node node, std::string_view a, std::string_view b) {
  for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) {
    if (xml::ElementNameIs(c, a) || xml::ElementNameIs(c, b) || HasElementNamed(c, a, b)) return true;
  }
  return false;
}

// P is the document's text parsed again under a declaration and written as that document. After a
// passed validation the validated copy is already that parse, unless the validation took an Addenda
// or a stamp out of it; only then is the text parsed once more.
bool SaveDocumentXml(TimbradoBase& doc, xml::Node root, const std::string& path) {
  // The validated copy is reused only when it has content and the working root holds no Addenda or
  // stamp that validation would have taken out of it.
  const bool copyIsWhole = doc.ValidatedCopy && doc.ValidatedCopy->HasContent() &&
                           !HasElementNamed(root, doc.NsPrefix + "Addenda", "tfd:TimbreFiscalDigital");
  if (copyIsWhole) {
    // The copy is written with the declaration in front and a CRLF after the root.
    const std::string text = std::string(kXmlDeclaration) + doc.ValidatedCopy->DocumentElement().Xml() + "\r\n";
    return !Failed(WriteBinaryFile(path, text));
  }
  xml::Document saved;
  // Fails when the text does not parse or when Save fails. Either way, only CadenaFiles records
  // it.
  return saved.LoadXml(std::string(kXmlDeclaration) + root.Xml()) && saved.Save(path);
}

void WriteCadenaFiles(TimbradoBase& doc, CadenaFiles& files, xml::Node root) {
  const std::string& cadena = doc.State.CadenaOriginal.Text();
  doc.Log.Log2("Transformation", "Passed");
  doc.Log.Log2("XML.Cadena", cadena);
  doc.Log.Log2("XML.CadenaSafe", BytesAsAnsiField(cadena));
  doc.Log.Log3("XML.CadenaSafe", "Length", Decimal(cadena.size() + 1));
  doc.Log.Log3("XML.CadenaSafe", "Length", Decimal(cadena.size()));
  const std::string cadenaPath = files.Path() + ".cadena";
  files.Outcome(!Failed(WriteBinaryFile(cadenaPath, ToTextMode(cadena))), "XML.CadenaSafe", cadenaPath);

  // The field is zeroed first, then its size's worth of leading bytes is copied from the SHA-256
  // digest.
  doc.State.CadenaDigest.fill(0);
  const std::string digest = ComputeDigest(DigestKind::Sha256, cadena);
  std::copy_n(digest.begin(), doc.State.CadenaDigest.size(), doc.State.CadenaDigest.begin());
  std::string dump;
  HexDumpBuffer(digest.data(), digest.size(), dump);
  doc.Log.Log2("XML.Digest.sha256", "Bytes: " + dump);
  const std::string digestPath = files.Path() + ".digest";
  files.Outcome(!Failed(WriteBinaryFile(digestPath, digest)), "XML.Digest", digestPath);

  // P is written last. Its failure is only collected, like the other two.
  files.Outcome(SaveDocumentXml(doc, root, files.Path()), "XML", files.Path());
}

void Run(TimbradoBase& doc, CadenaFiles& files, std::string_view noCertificado, std::string_view certificado) {
  xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  // Without a root there is nothing to mark; validation reports the document.
  if (root) {
    SetAttributeOrRemove(root, "Certificado", certificado);
    SetAttributeOrRemove(root, "NoCertificado", noCertificado);
  }
  // Only the first stamp is removed.
  if (xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", doc.Dom.get()))
    stamp.Parent().RemoveChild(stamp);
  FinalCleanup(doc);

  if (Failed(ValidateDocument(doc))) {
    // On a failed validation, the whole working DOM goes into the log.
    doc.Log.Log3("Validation", "Failed", doc.Dom->Xml());
    doc.FinishProcess();
    files.WriteError();
    return;
  }
  doc.Log.Log2("Validation", "Passed");
  if (Failed(TransformCadenaOriginal(doc))) {
    doc.Log.Log2("Transformation", "Failed");
    doc.FinishProcess();
    files.WriteError();
    return;
  }
  WriteCadenaFiles(doc, files, root);
  // The write failures are recorded before FinishProcess and the result logging, so the logged
  // result already shows FLNX_ERROR_NOFILE.
  files.ReportFailures();
  doc.FinishProcess();
  doc.Log.Log2("Resultado de proceso", GetValue(doc, 1).Text());
  doc.Log.Log2("Msg", GetValue(doc, 2).Text());
  // P.error is written only when the result code is not 0, so a clean run leaves no P.error.
  if (doc.State.ResultCode != 0) files.WriteError();
}

}  // namespace

void SaveCadena(TimbradoBase& doc, std::string_view path, std::string_view noCertificado,
                std::string_view certificado) {
  CadenaFiles files(doc, path);
  // An abort is checked first, so its text replaces any earlier status.
  if (doc.State.Aborted) {
    doc.State.StatusText = doc.State.AbortText;
    doc.State.ResultCode = FLNX_ERROR_FILLABORT;
    files.WriteError();
    return;
  }
  // An unknown version or a missing DOM returns at once, without P.error and without changing the
  // result code.
  if (doc.State.ResultCode == FLNX_ERROR_UNKVER || !doc.Dom) return;
  try {
    Run(doc, files, noCertificado, certificado);
  } catch (const std::exception& e) {
    // A DOM failure ends the run like any other, with its description as the status text.
    doc.State.ResultCode = FLNX_ERROR_MSXML;
    doc.State.StatusText = e.what();
    doc.Log.Log3("SaveCadena", "Error", doc.State.StatusText.Text());
    doc.FinishProcess();
    files.WriteError();
  }
}

}  // namespace flnx::timbrado
