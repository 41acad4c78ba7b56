// Every refusal of the Carta Porte builders in both versions: its literal message, the document
// aborted with its tree unchanged, later calls only traced; the same messages on a withholding
// document; and after a whole-document replacement the cursor builders refuse instead of writing
// into the replaced tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartaporte_test_util.h"
#include "flnx/retenciones.h"

namespace flnx::test {
namespace {

// A Carta Porte root without its containers, or with an empty rail node: what a document made
// elsewhere may hold.
const char* const kBareRoot =
    R"(AddComplemento|<cartaporte3X:CartaPorte xmlns:cartaporte3X="http://www.sat.gob.mx/CartaPorte3X"/>)";
const char* const kBareRail =
    R"(AddComplemento|<cartaporte3X:CartaPorte xmlns:cartaporte3X="http://www.sat.gob.mx/CartaPorte3X"><cartaporte3X:Mercancias><cartaporte3X:TransporteFerroviario/></cartaporte3X:Mercancias></cartaporte3X:CartaPorte>)";

struct Case {
  const char* setup;      // statements, "3X" and "{root}" as the version says them
  const char* call;       // the refused statement
  const char* message;    // "3X" as the version says it
  const char* message31;  // where 3.1 words it otherwise
  char only = 0;          // a builder of one version
};

const Case kCases[] = {
    // The root.
    {"{root}", "{root}", "(SetCartaPorte3X) Operacion descartada. Solo 1 complemento cartaporte3X:CartaPorte es permitido", nullptr},
    // No root of the version.
    {"", "CartaPorte3XAddUbicacion", "(CartaPorte3XAddUbicacion) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XSetMercancias", "(CartaPorte3XSetMercancias) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercancia", "(CartaPorte3XAddMercancia) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciaParcial1", "(CartaPorte3XAddMercanciaParcial1) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X",
     "(CartaPorte31AddMercancia) Operacion descartada. Nodo <cartaporte31:CartaPorte> no existe. Tip: antes llamar SetCartaPorte31"},
    {"", "CartaPorte3XAddMercanciaParcial2", "(CartaPorte3XAddMercancia) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XSetDetalleMercancia", "(CartaPorte3XSetDetalleMercancia) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciaDocumentacionAduanera", "(CartaPorte3XAddMercanciaDocumentacionAduanera) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciaGuiasIdentificacion", "(CartaPorte3XAddMercanciaGuiasIdentificacion) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciaCantidadTransporta", "(CartaPorte3XAddMercanciaCantidadTransporta) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XSetMercanciasAutotransporte", "(CartaPorte3XSetMercanciasAutotransporte) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XSetMercanciasTransporteMaritimo", "(CartaPorte3XSetMercanciasTransporteMaritimo) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciasTransporteMaritimoContenedor", "(CartaPorte3XAddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30", nullptr, '0'},
    {"", "CartaPorte3XSetMercanciasTransporteAereo", "(CartaPorte3XSetMercanciasTransporteAereo) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XSetMercanciasTransporteFerroviario", "(CartaPorte3XSetMercanciasTransporteFerroviario) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso", "(CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciasTransporteFerroviarioCarro", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddFiguraTransporteTiposFigura", "(CartaPorte3XAddFiguraTransporteTiposFigura) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte", "(CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte) Operacion descartada. Nodo <cartaporte3X:CartaPorte> no existe. Tip: antes llamar SetCartaPorte3X", nullptr},
    {"", "CartaPorte31AddRegimenAduanero", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:CartaPorte> no existe. Tip: antes llamar SetCartaPorte31", nullptr, '1'},
    // A root without Ubicaciones or Mercancias.
    {kBareRoot, "CartaPorte3XAddUbicacion", "(CartaPorte3XAddUbicacion) Operacion descartada. Nodo <cartaporte3X:Ubicaciones> no existe", nullptr},
    {kBareRoot, "CartaPorte31AddRegimenAduanero", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:Ubicaciones> no existe", nullptr, '1'},
    {kBareRoot, "CartaPorte3XSetMercancias", "(CartaPorte3XSetMercancias) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercancia", "(CartaPorte3XAddMercancia) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciaParcial1", "(CartaPorte3XAddMercanciaParcial1) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe",
     "(CartaPorte31AddMercancia) Operacion descartada. Nodo <cartaporte31:Mercancias> no existe"},
    {kBareRoot, "CartaPorte3XAddMercanciaParcial2", "(CartaPorte3XAddMercancia) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XSetDetalleMercancia", "(CartaPorte3XSetDetalleMercancia) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciaDocumentacionAduanera", "(CartaPorte3XAddMercanciaDocumentacionAduanera) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciaGuiasIdentificacion", "(CartaPorte3XAddMercanciaGuiasIdentificacion) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciaCantidadTransporta", "(CartaPorte3XAddMercanciaCantidadTransporta) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XSetMercanciasAutotransporte", "(CartaPorte3XSetMercanciasAutotransporte) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XSetMercanciasTransporteMaritimo", "(CartaPorte3XSetMercanciasTransporteMaritimo) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciasTransporteMaritimoContenedor", "(CartaPorte3XAddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe", nullptr, '0'},
    {kBareRoot, "CartaPorte3XSetMercanciasTransporteAereo", "(CartaPorte3XSetMercanciasTransporteAereo) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XSetMercanciasTransporteFerroviario", "(CartaPorte3XSetMercanciasTransporteFerroviario) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso", "(CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciasTransporteFerroviarioCarro", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    {kBareRoot, "CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte3X:Mercancias> no existe", nullptr},
    // No current goods item, car or figure; one of the other version does not count.
    {"{root}", "CartaPorte3XAddMercanciaParcial2", "(CartaPorte3XAddMercancia) No se ha definido el nodo padre <cartaporte3X:Mercancia>. Tip: antes llamar CartaPorte3XAddMercancia o CartaPorte3XAddMercanciaParcial1", nullptr},
    {"{root}", "CartaPorte3XSetDetalleMercancia", "(CartaPorte3XSetDetalleMercancia) No se ha definido el nodo padre <cartaporte3X:Mercancia>. Tip: antes llamar CartaPorte3XAddMercancia", nullptr},
    {"{root}\n{other root}\nCartaPorte3YAddMercancia", "CartaPorte3XAddMercanciaDocumentacionAduanera", "(CartaPorte3XAddMercanciaDocumentacionAduanera) No se ha definido el nodo padre <cartaporte3X:Mercancia>. Tip: antes llamar CartaPorte3XAddMercancia", nullptr},
    {"{root}", "CartaPorte3XAddMercanciaGuiasIdentificacion", "(CartaPorte3XAddMercanciaGuiasIdentificacion) No se ha definido el nodo padre <cartaporte3X:Mercancia>. Tip: antes llamar CartaPorte3XAddMercancia", nullptr},
    {"{root}", "CartaPorte3XAddMercanciaCantidadTransporta", "(CartaPorte3XAddMercanciaCantidadTransporta) No se ha definido el nodo padre <cartaporte3X:Mercancia>. Tip: antes llamar CartaPorte3XAddMercancia", nullptr},
    {kBareRail, "CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor) No se ha definido el nodo padre <cartaporte3X:Carro>. Utilice CartaPorte3XSetMercanciasTransporteFerroviario antes con informacion del Carro o bien CartaPorte3XAddMercanciasTransporteFerroviarioCarro", nullptr},
    {"{root}\n{other root}\nCartaPorte3YAddFiguraTransporteTiposFigura", "CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte", "(CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte) No se ha definido el nodo padre <cartaporte3X:TiposFigura>. Tip: antes llamar CartaPorte3XAddFiguraTransporteTiposFigura", nullptr},
    // No transport node to add to.
    {"{root}", "CartaPorte3XAddMercanciasTransporteMaritimoContenedor", "(CartaPorte3XAddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte3X:TransporteMaritimo> no existe. Tip: antes llamar CartaPorte3XSetMercanciasTransporteMaritimo", nullptr},
    {"{root}", "CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:TransporteMaritimo> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteMaritimo", nullptr, '0'},
    {"{root}", "CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso", "(CartaPorte3XAddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte3X:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte3XSetMercanciasTransporteFerroviario", nullptr},
    {"{root}", "CartaPorte3XAddMercanciasTransporteFerroviarioCarro", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte3X:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte3XSetMercanciasTransporteFerroviario", nullptr},
    {"{root}", "CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor", "(CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte3X:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte3XSetMercanciasTransporteFerroviario", nullptr},
    // Once only; empty values count as a call.
    {"{root}\nCartaPorte31AddRegimenAduanero", "CartaPorte31AddRegimenAduanero|EXD|||||||||", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:RegimenesAduaneros> ya existe", nullptr, '1'},
    {"{root}\nCartaPorte3XAddMercancia\nCartaPorte3XSetDetalleMercancia", "CartaPorte3XSetDetalleMercancia", "(CartaPorte3XSetDetalleMercancia) Operacion descartada. Nodo <cartaporte3X:DetalleMercancia> previamente establecido", nullptr},
    {"{root}\nCartaPorte3XSetMercanciasAutotransporte", "CartaPorte3XSetMercanciasAutotransporte", "(CartaPorte3XSetMercanciasAutotransporte) Operacion descartada. Solo un nodo <cartaporte3X:Autotransporte> es permitido", nullptr},
    {"{root}\nCartaPorte3XSetMercanciasTransporteMaritimo", "CartaPorte3XSetMercanciasTransporteMaritimo", "(CartaPorte3XSetMercanciasTransporteMaritimo) Operacion descartada. Solo un nodo <cartaporte3X:TransporteMaritimo> es permitido", nullptr},
    {"{root}\nCartaPorte30SetMercanciasTransporteMaritimo\nCartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP|||CTR001|", "CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:RemolquesCCP> previamente establecido", nullptr, '0'},
    {"{root}\nCartaPorte3XSetMercanciasTransporteAereo", "CartaPorte3XSetMercanciasTransporteAereo", "(CartaPorte3XSetMercanciasTransporteAereo) Operacion descartada. Solo un nodo <cartaporte3X:TransporteAereo> es permitido", nullptr},
    {"{root}\nCartaPorte3XSetMercanciasTransporteFerroviario", "CartaPorte3XSetMercanciasTransporteFerroviario", "(CartaPorte3XSetMercanciasTransporteFerroviario) Operacion descartada. Solo un nodo <cartaporte3X:TransporteFerroviario> es permitido", nullptr},
};

std::string Expected(const Case& c, char minor) {
  return minor == '1' && c.message31 ? c.message31 : ForVersion(c.message, minor);
}

TEST(CartaPorteRefusals, EachAbortsWithItsMessageLeavingTheTreeAndLaterCallsOnlyTrace) {
  for (const Case& c : kCases) {
    for (char minor : {'0', '1'}) {
      if (c.only && c.only != minor) continue;
      const std::string call = ForVersion(c.call, minor);
      SCOPED_TRACE(call);
      FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
      Play(h, ForVersion(c.setup, minor));
      ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
      const std::string tree = Markup(h);
      const std::size_t mark = Doc(h).Log.GetLogText().size();
      Call(h, call);
      EXPECT_TRUE(Doc(h).State.Aborted);
      EXPECT_EQ(Doc(h).State.AbortText.Text(), Expected(c, minor));
      const std::vector<std::string> lines = LogLinesSince(Doc(h), mark);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], "|*|Error.Abort|" + Expected(c, minor) + "|*|");
      EXPECT_EQ(Markup(h), tree);

      const std::size_t later = Doc(h).Log.GetLogText().size();
      Play(h, ForVersion(Sparse("CartaPorte3XAddUbicacion", {{1, "Origen"}}) + "\n{other root}", minor));
      EXPECT_EQ(LogLinesSince(Doc(h), later).size(), 2u) << "one trace line per call";
      EXPECT_EQ(Markup(h), tree);
      FLNX_Free(h);
    }
  }
}

// Handed a withholding document, the root builders refuse as methods of CFDI 4.0 and every other
// builder finds no root: nothing reaches for a prototype the document lacks.
TEST(CartaPorteRefusals, WithholdingDocumentsAreRefusedByTheRootCheckOrAsCfdiMethods) {
  for (char minor : {'0', '1'}) {
    std::vector<std::pair<std::string, std::string>> calls = {
        {RootCall(minor), ForVersion("(SetCartaPorte3X) Operacion descartada. Metodo valido unicamente para version cfdi40", minor)}};
    for (const Case& c : kCases)
      if (std::string_view(c.setup).empty() && (!c.only || c.only == minor))
        calls.emplace_back(ForVersion(c.call, minor), Expected(c, minor));
    ASSERT_EQ(calls.size(), 21u);
    for (const auto& [call, message] : calls) {
      SCOPED_TRACE(call);
      FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
      const std::string tree = Markup(h);
      Call(h, call);
      EXPECT_EQ(Doc(h).State.AbortText.Text(), message);
      EXPECT_EQ(Markup(h), tree);
      FLNXRET_Free(h);
    }
  }
}

// A document whose version was refused records the calls and changes nothing.
TEST(CartaPorteRefusals, ARefusedVersionOnlyRecordsTheCalls) {
  FLNX_HANDLE h = FLNX_NewWithLog("3.3", "");
  const std::string abortText = Doc(h).State.AbortText.Text();
  const std::size_t mark = Doc(h).Log.GetLogText().size();
  Play(h, ForVersion("{root}\nCartaPorte3XAddUbicacion\nCartaPorte3XAddMercancia", '0'));
  const std::vector<std::string> lines = LogLinesSince(Doc(h), mark);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("|>|FLNX_SetCartaPorte30|", 0), 0u);
  EXPECT_EQ(Doc(h).State.AbortText.Text(), abortText);
  EXPECT_EQ(Doc(h).Dom, nullptr);
  FLNX_Free(h);
}

// After the whole document is replaced, the cursors name nothing: the builders below them refuse
// with their parent message, and a root goes into the new document's Complemento.
TEST(CartaPorteRefusals, AfterAWholeDocumentReplacementTheCursorBuildersRefuse) {
  TempDir dir;
  const std::string built = dir / "built.xml";
  const char* const kBuild = R"({root}
    CartaPorte31AddMercancia
    CartaPorte31SetMercanciasTransporteFerroviario
    CartaPorte31AddFiguraTransporteTiposFigura)";
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"CartaPorte31AddMercanciaCantidadTransporta", "(CartaPorte31AddMercanciaCantidadTransporta) No se ha definido el nodo padre <cartaporte31:Mercancia>. Tip: antes llamar CartaPorte31AddMercancia"},
      {"CartaPorte31AddMercanciaParcial2", "(CartaPorte31AddMercancia) No se ha definido el nodo padre <cartaporte31:Mercancia>. Tip: antes llamar CartaPorte31AddMercancia o CartaPorte31AddMercanciaParcial1"},
      {"CartaPorte31AddMercanciasTransporteFerroviarioCarroContenedor", "(CartaPorte31AddMercanciasTransporteFerroviarioCarroContenedor) No se ha definido el nodo padre <cartaporte31:Carro>. Utilice CartaPorte31SetMercanciasTransporteFerroviario antes con informacion del Carro o bien CartaPorte31AddMercanciasTransporteFerroviarioCarro"},
      {"CartaPorte31AddFiguraTransporteTiposFiguraPartesTransporte", "(CartaPorte31AddFiguraTransporteTiposFiguraPartesTransporte) No se ha definido el nodo padre <cartaporte31:TiposFigura>. Tip: antes llamar CartaPorte31AddFiguraTransporteTiposFigura"}};
  for (const auto& [call, message] : calls) {
    SCOPED_TRACE(call);
    FLNX_HANDLE h = NewTraslado();
    Play(h, ForVersion(kBuild, '1'));
    FLNX_SaveCurrentXML(h, built.c_str());
    Call(h, "SetCompleteXML|" + built);
    ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
    Call(h, call);
    EXPECT_EQ(Doc(h).State.AbortText.Text(), message);
    FLNX_Free(h);
  }
  FLNX_HANDLE h = NewTraslado();
  Play(h, ForVersion(kBuild, '1'));
  FLNX_SaveCurrentXML(h, built.c_str());
  Play(h, "SetCompleteXML|" + built + "\n" + RootCall('0') + "\nCartaPorte30AddMercancia\nCartaPorte30SetDetalleMercancia");
  ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
  const std::vector<std::string> complements = ChildNames(Element(h, "cfdi:Complemento"));
  EXPECT_EQ(complements.front(), "cartaporte31:CartaPorte");
  EXPECT_EQ(complements.back(), "cartaporte30:CartaPorte");
  EXPECT_EQ(ChildNames(Element(h, "cartaporte30:Mercancia")), std::vector<std::string>{"cartaporte30:DetalleMercancia"});
  FLNX_Free(h);
}

}  // namespace
}  // namespace flnx::test
