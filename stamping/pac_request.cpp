/*
 * Timbra runs one stamping call. It reads the PAC user and server from the template root, then
 * chooses demo or production and resolves the brand's address for the operation. PrepareTimbraSoap
 * builds the request into State.SoapRequest, InvokeSoap posts it, and the answer is kept in
 * State.SoapResponse. LoadTimbraResponse and then ReadTimbreFiscalDigital read that answer, in
 * that order. The QR images come last, after the stamp is recorded, so their failures reach only
 * the log. Each early return gives back State.ResultCode as the failed step left it; only the
 * missing-user case sets that code itself.
 */
#include "stamping/pac_request.h"

#include <exception>
#include <memory>
#include <string>

#include "document/processing_state.h"
#include "document/qr_address.h"
#include "document/result_codes.h"
#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "foundation/http_transport.h"
#include "foundation/pac_endpoints.h"
#include "foundation/soap_envelope.h"
#include "foundation/test_taxpayer.h"
#include "stamping/pac_answer.h"
#include "stamping/qr_image.h"

namespace flnx::timbrado {
namespace {

// Logged under MODE so that a log shows at a glance whether the run went to the demo service or
// the production service.
constexpr std::string_view kDemoBanner =
    "##### DEMO ##### DEMO ##### DEMO ##### DEMO ##### DEMO ##### DEMO ##### DEMO ##### DEMO ##### DEMO "
    "##### DEMO #####";
constexpr std::string_view kProdBanner =
    "##### PROD ##### PROD ##### PROD ##### PROD ##### PROD ##### PROD ##### PROD ##### PROD ##### PROD "
    "##### PROD #####";

// Only the first element found by that name is removed, and a second one stays. When none is
// found, nothing happens.
void RemoveFirst(std::string_view name, const xml::Document* document) {
  if (xml::Node node = FindElementByName(name, document)) node.Parent().RemoveChild(node);
}

// Every failed request build ends here. OnError records FLNX_ERROR_GENSOAP with the status, and
// the E_FAIL makes Timbra return that result code.
HResult RefuseRequest(TimbradoBase& doc, std::string_view status) {
  doc.Log.Log2("PAC.Call.Prepare", "Failed");
  doc.OnError(FLNX_ERROR_GENSOAP, status);
  return kE_FAIL;
}

}  // namespace

// The user is escaped as character data, while the document goes into CDATA, so neither can close
// the envelope's elements early. The declaration is put in front of the document text, not in
// front of the envelope.
std::string TimbraSoapText(std::string_view ns, std::string_view operation, std::string_view pacUser,
                           std::string_view documentText) {
  std::string document(kUtf8XmlDeclaration);
  document += documentText;
  std::string out = Ns0EnvelopeOpening(ns, operation);
  out += " <ns0:usuario>";
  out += EscapeCharacterData(pacUser);
  out += "</ns0:usuario> <ns0:DllVersion>";
  out += kBuildTag;
  out += "</ns0:DllVersion> <ns0:xml>";
  out += CDataSection(document);
  out += "</ns0:xml> ";
  out += Ns0EnvelopeClosing(operation);
  return out;
}

HResult PrepareTimbraSoap(TimbradoBase& doc, std::string_view operation, std::string_view ns) {
  // The template's placeholder, or an earlier run's stamp: the PAC stamps a document without one.
  RemoveFirst("tfd:TimbreFiscalDigital", doc.Dom.get());

  // The allocation happens inside try, so running out of memory becomes a refused request and does
  // not escape to the caller.
  std::unique_ptr<xml::Document> copy;
  try {
    copy = std::make_unique<xml::Document>();
  } catch (const std::exception&) {
    return RefuseRequest(doc, "Error la generacion SOAP");
  }
  // The root is serialized and parsed again under a declaration, which gives the copy a DOM of its
  // own. A missing root, or markup that does not parse, gives the "XML Invalido" status.
  const xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  if (!root || !copy->LoadXml(std::string(kUtf8XmlDeclaration) + "\r\n" + root.Xml()))
    return RefuseRequest(doc, "No fue posible cargar el documento. XML Invalido");
  // Only the copy loses the Addenda: the stamped XML saved afterwards keeps it.
  try {
    RemoveFirst(doc.NsPrefix + "Addenda", copy.get());
    // State.PacUser must already be set, as Timbra does before calling this; otherwise the request
    // carries whatever user the state holds.
    doc.State.SoapRequest = TimbraSoapText(ns, operation, doc.State.PacUser.Text(), copy->DocumentElement().Xml());
  } catch (const std::exception&) {
    return RefuseRequest(doc, "Error la generacion del soap");
  }
  return kS_OK;
}

namespace {

// The QR image of the stamped document and its JPEG copy. Nothing here changes the result: the
// stamp is recorded already.
void WriteQrImages(TimbradoBase& doc, const std::string& outputPath) {
  // The BMP is written first and the JPEG is made from it, so a failed BMP means no JPEG is tried.
  // The writers' log lines go to a scratch string that is then dropped.
  std::string address;
  if (Failed(BuildQrVerificationUrl(doc, address))) {
    doc.Log.Log3("PostTimbra", "QRCode.Data", "Failed");
    return;
  }
  doc.Log.Log3("PostTimbra", "QRCode.Data", address);
  // The writers' own lines do not reach the document's log.
  std::string scratch;
  // Engine 1, 4 pixels per module, no margin. A version 7 symbol has 45 modules per side, which
  // gives a 180-pixel square.
  const bool bmp = GenerateQR(address, outputPath + ".bmp", scratch, 1, 4, 0) == kQrWritten;
  doc.Log.Log3("PostTimbra", "QRCode.bmp", bmp ? "Passed" : "Failed");
  if (!bmp) return;
  scratch.clear();
  const bool jpg = bmp2jpg(outputPath + ".bmp", outputPath + ".jpg", scratch) == 0;
  doc.Log.Log3("PostTimbra", "QRCode.jpg", jpg ? "Passed" : "Failed");
}

}  // namespace

std::int32_t Timbra(TimbradoBase& doc, std::string_view outputPath, bool useHttps) {
  const xml::Node templateRoot = doc.Dom->DocumentElement();
  const std::string user = GetAttributeValue(templateRoot, "usuario");
  if (user.empty()) {
    doc.Log.Log2("Timbra.SetPAC", "Failed");
    doc.State.StatusText = "Falta informacion del PAC";
    doc.State.ResultCode = FLNX_ERROR_SETPAC;
    return FLNX_ERROR_SETPAC;
  }
  doc.State.PacUser = user;
  // The emisor RFC and the template's servidor attribute decide demo mode. Demo mode adds the
  // "_DEMO" suffix to the operation and chooses the banner.
  doc.State.DemoMode = IsTestTaxpayer(doc.State.EmisorRfc.Text(), GetAttributeValue(templateRoot, "servidor"));

  // Any document kind other than kKindCfdi is sent as retenciones.
  std::string operation = doc.DocumentKind == kKindCfdi ? "TimbraCFDI" : "TimbraRetenciones";
  if (doc.State.DemoMode) operation += "_DEMO";
  // The request uses the operation and namespace from the brand's address, not the local string,
  // so the brand table has the final say on both names.
  const PacAddress address = PacAddressFor(doc.BrandCode, PacService::WebService1, operation);

  doc.Log.Log2("MODE", doc.State.DemoMode ? kDemoBanner : kProdBanner);
  doc.Log.Log2("Protocol", useHttps ? "https" : "http");
  if (Failed(PrepareTimbraSoap(doc, address.operation, address.ns))) {
    doc.Log.Log2("Timbra.Prepare", "Failed");
    return doc.State.ResultCode;
  }

  std::string response;
  if (Failed(InvokeSoap(useHttps, address.path, address.action, doc.State.SoapRequest.Text(), response,
                        doc.ErrorCallback, doc.Log))) {
    doc.Log.Log2("Timbra.Invoke", "Failed");
    return doc.State.ResultCode;
  }
  doc.State.SoapResponse = response;
  doc.Log.Log2("Timbra.Invoke", "Passed");

  const std::string path(outputPath);
  // LoadTimbraResponse must run first: it appends the stamp and sets StampElement, which
  // ReadTimbreFiscalDigital then checks and records.
  if (LoadTimbraResponse(doc, path) < 0) {
    doc.Log.Log3("Timbra.Response", "Content", "Failed");
    return doc.State.ResultCode;
  }
  if (ReadTimbreFiscalDigital(doc, path) < 0) {
    doc.Log.Log3("Timbra.Response", "Local", "Failed");
    return doc.State.ResultCode;
  }
  doc.Log.Log2("Timbra.Response", "Passed");

  // An exception thrown while making the QR images is logged, and the stamp's result code is still
  // returned.
  try {
    WriteQrImages(doc, path);
  } catch (const std::exception& e) {
    doc.Log.Log4("PostTimbra", "QRCode", "Failed", e.what());
  }
  return doc.State.ResultCode;
}

}  // namespace flnx::timbrado
