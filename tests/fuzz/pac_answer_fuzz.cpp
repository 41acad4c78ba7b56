// The stamping run's reading of the PAC's answer, fed arbitrary answer bodies: LoadTimbraResponse
// and, when it takes a stamp, ReadTimbreFiscalDigital, as Timbra calls them. The document is a
// sealed CFDI 4.0 built once by the builders and restored for each input to the state a run has
// when the answer arrives: the placeholder stamp removed, the seal known.
//
// Checked besides crashes and leaks: a refused answer leaves result code -12, a status text and
// the document exactly as it was, with no stamp and no P; an accepted one leaves result code 0, the
// stamp as the last child of the Complemento (the first stamp of the document), the stamp's
// cadena from its values, and P as XML holding it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "fuzz_expect.h"
#include "fuzz_support.h"
#include "platform/xml/document.h"
#include "stamping/pac_answer.h"

namespace {

using namespace flnx;
using timbrado::TimbradoBase;

// The seal the stamp repeats; any text serves, the answer reader does not verify it.
constexpr std::string_view kSello = "c2VsbG8gZGVsIGNvbXByb2JhbnRl";

std::string& Baseline() {
  static std::string text;
  return text;
}

xml::Node Root(TimbradoBase& doc) { return FindElementByName(doc.RootName, doc.Dom.get()); }

// A sealed-looking CFDI 4.0 with an Addenda, built by the builders.
std::string BuildBaseline() {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetComprobanteInfo_cfdi40(h, "A", "17", "2025-01-02T03:04:05", "01", "", "100.00", "", "MXN", "", "116.00",
                                 "I", "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", "RECEPTOR", "", "", "G03", "52000", "612");
  FLNX_AddConcepto_cfdi40(h, "01010101", "", "1", "H87", "", "Pieza", "100.00", "100.00", "", "02");
  FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
  FLNX_SetImpuestosInfo_cfdi40(h, "16.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "16.00", "100.00");
  FLNX_SetAddendaXml(h, "<pedido:Pedido xmlns:pedido=\"urn:pedidos\" Numero=\"7\"/>");
  TimbradoBase& doc = *timbrado::FindDocument(h);
  xml::Node root = Root(doc);
  root.SetAttribute("Sello", std::string(kSello));
  std::string text = root.Xml();
  FLNX_Free(h);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Baseline() = BuildBaseline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetCompleteXML(h, Baseline().c_str());
  TimbradoBase& doc = *timbrado::FindDocument(h);
  REQUIRE(!doc.State.Aborted);
  // What the run leaves before it sends: no placeholder stamp, the seal recorded.
  xml::Node placeholder = FindElementByName("tfd:TimbreFiscalDigital", doc.Dom.get());
  REQUIRE(bool(placeholder));
  placeholder.Parent().RemoveChild(placeholder);
  doc.State.Sello = kSello;
  const std::string ready = Root(doc).Xml();

  doc.State.SoapResponse = std::string_view(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchDir() + "/stamped.xml";
  std::int32_t r = timbrado::LoadTimbraResponse(doc, path);
  if (r >= 0) r = timbrado::ReadTimbreFiscalDigital(doc, path);

  const timbrado::ProcessingState& s = doc.State;
  if (r < 0) {
    REQUIRE(s.ResultCode == FLNX_ERROR_SERVER);
    REQUIRE(!s.StatusText.Text().empty());
    REQUIRE(!doc.StampElement);
    REQUIRE(Root(doc).Xml() == ready);
    REQUIRE(!FileExists(path));
  } else {
    REQUIRE(r == 0 && s.ResultCode == FLNX_OK);
    const xml::Node stamp = doc.StampElement;
    REQUIRE(bool(stamp));
    REQUIRE(FindElementByName("tfd:TimbreFiscalDigital", doc.Dom.get()) == stamp);
    REQUIRE(stamp.Parent() == FindChildByName(Root(doc), doc.NsPrefix + "Complemento"));
    REQUIRE(!stamp.NextSiblingElement());
    REQUIRE(s.CadenaTfd == timbrado::TfdCadena(s.Uuid.Text(), s.FechaTimbrado.Text(), s.RfcProvCertif.Text(),
                                               s.Leyenda.Text(), kSello, s.NoCertificadoSAT.Text()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    xml::Document saved;
    REQUIRE(saved.LoadBytes(bytes));
    REQUIRE(bool(FindElementByName("tfd:TimbreFiscalDigital", &saved)));
  }
  FLNX_Free(h);
  std::remove(path.c_str());
  std::remove((path + ".png").c_str());
  return 0;
}
