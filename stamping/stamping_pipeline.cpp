#include "stamping/stamping_pipeline.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <exception>
#include <string>

#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "stamping/cadena.h"
#include "stamping/certificate.h"
#include "stamping/final_cleanup.h"
#include "stamping/pac_request.h"
#include "stamping/private_key.h"
#include "stamping/seal.h"
#include "stamping/validation.h"

namespace flnx::timbrado {
namespace {

constexpr std::string_view kAbortFrame = "++++++++++++++";
constexpr std::string_view kStaleSuffixes[] = {"", ".png", ".bmp", ".jpg", ".pdf", ".soap", ".response"};

// The stamp an earlier run appended is still part of the document.
bool HoldsItsStamp(const TimbradoBase& doc) {
  if (!doc.StampElement || !doc.Dom) return false;
  const xml::Node top = doc.Dom->DocumentElement();
  for (xml::Node n = doc.StampElement; n; n = n.Parent())
    if (n == top) return true;
  return false;
}

std::string AttributeOfFirst(const TimbradoBase& doc, const std::string& element, std::string_view attribute) {
  const xml::Node node = FindElementByName(element, doc.Dom.get());
  // A missing element reads as an empty value: schema validation then names what is missing.
  return node ? GetAttributeValue(node, attribute) : std::string();
}

// Certificate and key read and paired: false after the failure has been logged and recorded.
bool LoadCsd(TimbradoBase& doc, std::string_view certificatePath, std::string_view keyPath,
             std::string_view keyPassword) {
  std::int32_t status = 0;
  std::string message;
  // The readers' own texts stay out of the document's log.
  std::string scratch;

  X509Ptr certificate;
  CsdInfo info;
  const HResult certificateRead = ReadCsdCertificate(certificatePath, certificate, info, status, message, true,
                                                     doc.State.EmisorRfc.Text(), doc.State.Fecha.Text(), scratch);
  // A certificate whose RFC or dates do not fit is handed over all the same, with its data.
  if (certificate) {
    doc.Certificate.reset(certificate.release(), X509_free);
    doc.Csd = info;
  }
  if (Failed(certificateRead)) {
    doc.Log.Log3("CSD.Read", "Failed", message);
    doc.OnError(status, message);
    return false;
  }
  doc.Log.Log2("CSD.Read", "Passed");

  EvpPkeyPtr key;
  if (Failed(ReadKeyFile(keyPath, keyPassword, key, status, message, scratch))) {
    doc.Log.Log3("KEY.Read", "Failed", message);
    doc.OnError(status, message);
    return false;
  }
  doc.PrivateKey.reset(key.release(), EVP_PKEY_free);
  doc.Log.Log2("KEY.Read", "Passed");

  const bool pair = X509_check_private_key(doc.Certificate.get(), doc.PrivateKey.get()) == 1;
  ERR_clear_error();
  if (!pair) {
    doc.Log.Log2("CSD.KEY.Match", "Failed");
    doc.OnError(FLNX_ERROR_CSDKEYMATCH, "CSD and KEY file are not pairs");
    return false;
  }
  doc.Log.Log2("CSD.KEY.Match", "Passed");
  return true;
}

// The steps from the stale files to the PAC call; each failure has been logged and recorded when
// it returns.
void Run(TimbradoBase& doc, bool useHttps, std::string_view certificatePath, std::string_view keyPath,
         std::string_view keyPassword, std::string_view outputPath) {
  for (std::string_view suffix : kStaleSuffixes) DeleteFileQuietly(std::string(outputPath) + std::string(suffix));

  const bool retenciones = doc.DocumentKind == kKindRetenciones;
  doc.State.EmisorRfc = AttributeOfFirst(doc, doc.NsPrefix + "Emisor", retenciones ? "RfcE" : "Rfc");
  doc.State.Fecha = AttributeOfFirst(doc, doc.RootName, retenciones ? "FechaExp" : "Fecha");

  FinalCleanup(doc);
  doc.Log.Log2("Validation", "Start");
  if (Failed(ValidateDocument(doc))) {
    doc.Log.Log2("Validation", "Failed");
    return;
  }
  doc.Log.Log2("Validation", "Passed");

  if (!LoadCsd(doc, certificatePath, keyPath, keyPassword)) return;

  if (Failed(SetCertificado(doc))) {
    doc.Log.Log2("Signing", "Failed");
    return;
  }
  doc.Log.Log2("Signing", "Passed");
  if (Failed(TransformCadenaOriginal(doc))) {
    doc.Log.Log2("Transformation", "Failed");
    return;
  }
  doc.Log.Log2("Transformation", "Passed");
  if (Failed(ComputeSello(doc))) {
    doc.Log.Log2("Stamp", "Failed");
    return;
  }
  doc.Log.Log2("Stamp", "Passed");

  doc.Log.Log2("Timbra", "Start");
  Timbra(doc, outputPath, useHttps);
  doc.Log.Log2("Timbra", "Completed");
}

}  // namespace

std::int32_t ProcesaDocumento(TimbradoBase& doc, bool useHttps, std::string_view certificatePath,
                              std::string_view keyPath, std::string_view keyPassword, std::string_view outputPath) {
  doc.Trace(useHttps ? "ProcesaDocumentoSSL" : "ProcesaDocumento", {certificatePath, keyPath, kMasked, outputPath});
  doc.Log.Log2("Base", "Processing");
  if (doc.State.Aborted) {
    doc.State.StatusText =
        std::string(kAbortFrame) + " " + doc.State.AbortText.Text() + " " + std::string(kAbortFrame);
    doc.State.ResultCode = FLNX_ERROR_FILLABORT;
    return FLNX_ERROR_FILLABORT;
  }

  doc.State.ResultCode = FLNX_OK;
  doc.State.StatusText = "";
  if (HoldsItsStamp(doc)) {
    // Sending it again would ask the PAC for a second UUID for the same document, and the removal
    // of the output files would lose the stamped XML.
    doc.Log.Log3("Base", "AlreadyStamped", doc.State.Uuid.Text());
    doc.OnError(FLNX_ERROR_LOCALOTRO, "El documento ya fue timbrado (UUID " + doc.State.Uuid.Text() +
                                          "); no se envia de nuevo al PAC");
    return doc.FinishProcess();
  }

  try {
    Run(doc, useHttps, certificatePath, keyPath, keyPassword, outputPath);
  } catch (const std::exception& e) {
    // A failure of the XML layer that no step reports ends the run like any other.
    doc.Log.Log3("ProcesaDocumento", "Error", e.what());
    doc.OnError(FLNX_ERROR_MSXML, e.what());
  }
  return doc.FinishProcess();
}

}  // namespace flnx::timbrado
