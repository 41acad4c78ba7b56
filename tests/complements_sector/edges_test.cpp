// What the Parts single out: each complement root's attributes in order, declared on the
// comprobante and not on itself, with AddNameSpace's trace line after its own; optional groups
// made by any value given before trimming (blanks count) and elements made with no value at all;
// the renewal block before the substitution block whatever the call order; repeated levels in
// call order; taxes going to the purchase added last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/sector/combustibles.h"
#include "complements/sector/destruccion.h"
#include "complements/sector/hidrocarburos.h"
#include "complements/sector/renovacion_vehiculos.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::TimbradoBase;
using Names = std::vector<std::string>;
using Calls = std::function<void(TimbradoBase&)>;

// The complement root's markup, without the declaration the serializer repeats on it.
std::string Complement(TimbradoBase& doc, const std::string& name, const std::string& prefix) {
  // The search covers the whole DOM, and an absent root returns an empty string so the caller's
  // comparison fails with visible markup.
  xml::Node root = FindElementByName(name, doc.Dom.get());
  if (!root) return "";
  std::string made = root.Xml();
  const std::size_t at = made.find(" xmlns:" + prefix + "=\"");
  if (at != std::string::npos) made.erase(at, made.find('"', made.find('"', at) + 1) + 1 - at);
  return made;
}

TEST(SectorEdges, RootsCarryTheirAttributesInOrderAndDeclareOnTheComprobante) {
  struct Case {
    Calls call;
    std::string root, prefix, path, schema;
    Names attributes;
  };
  const Case cases[] = {
      {[](TimbradoBase& d) { SetRenovSustitVehiculos10(d, "01"); }, "decreto:renovacionysustitucionvehiculos",
       "decreto", "/renovacionysustitucionvehiculos",
       "/sitio_internet/cfd/renovacionysustitucionvehiculos/renovacionysustitucionvehiculos.xsd",
       {"Version", "TipoDeDecreto"}},
      {[](TimbradoBase& d) { SetDestruccion10(d, "A", "1", "", "", "", "", "", "", "", "", "", "", "", ""); },
       "destruccion:certificadodedestruccion", "destruccion", "/certificadodestruccion",
       "/sitio_internet/cfd/certificadodestruccion/certificadodedestruccion.xsd", {"Version", "Serie", "NumFolDesVeh"}},
      {[](TimbradoBase& d) { SetConsumoDeCombustibles11(d, "1", "2", "3"); },
       "consumodecombustibles11:ConsumoDeCombustibles", "consumodecombustibles11", "/ConsumoDeCombustibles11",
       "/sitio_internet/cfd/consumodecombustibles/consumodeCombustibles11.xsd",
       {"version", "tipoOperacion", "numeroDeCuenta", "subTotal", "total"}},
      {[](TimbradoBase& d) { SetEstadoDeCuentaCombustible12(d, "1", "2", "3"); }, "ecc12:EstadoDeCuentaCombustible",
       "ecc12", "/EstadoDeCuentaCombustible12", "/sitio_internet/cfd/EstadoDeCuentaCombustible/ecc12.xsd",
       {"Version", "TipoOperacion", "NumeroDeCuenta", "SubTotal", "Total"}},
      {[](TimbradoBase& d) {
         SetGastosHidrocarburos10(d, "1", "2", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
       },
       "gceh:GastosHidrocarburos", "gceh", "/GastosHidrocarburos10",
       "/sitio_internet/cfd/GastosHidrocarburos10/GastosHidrocarburos10.xsd",
       {"Version", "NumeroContrato", "AreaContractual"}},
      {[](TimbradoBase& d) { SetIngresosHidrocarburos10(d, "1", "2", "3", "", "", ""); },
       "ieeh:IngresosHidrocarburos", "ieeh", "/IngresosHidrocarburos10",
       "/sitio_internet/cfd/IngresosHidrocarburos10/IngresosHidrocarburos.xsd",
       {"Version", "NumeroContrato", "ContraprestacionPagadaOperador", "Porcentaje"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    auto doc = NewCfdi();
    // The log length before the call marks where this call's trace lines start, so earlier lines
    // from NewCfdi are ignored.
    const std::size_t mark = doc->Log.GetLogText().size();
    c.call(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    xml::Node root = FindChildByName(doc->LiveComplemento, c.root);
    ASSERT_TRUE(root);
    // The new root must be appended as the last child of the complement element.
    EXPECT_EQ(ChildNames(doc->LiveComplemento).back(), c.root);
    // The attribute names must match exactly and in order. Any attribute the root declares for
    // itself would appear here and break the match.
    EXPECT_EQ(AttributeNames(root), c.attributes);
    const std::string uri = "http://www.sat.gob.mx" + c.path;
    const std::string schema = "http://www.sat.gob.mx" + c.schema;
    EXPECT_EQ(GetAttributeValue(Root(*doc), "xmlns:" + c.prefix), uri);
    const std::string location = GetAttributeValue(Root(*doc), "xsi:schemaLocation");
    // The last uri.size() + 1 + schema.size() characters of the location must be the "uri schema"
    // pair, so the pair is appended to the end of any locations already present.
    EXPECT_EQ(location.substr(location.size() - uri.size() - schema.size() - 1), uri + " " + schema);
    const Names lines = LogLinesSince(*doc, mark);
    ASSERT_GE(lines.size(), 2u);  // the root builder's trace line, then AddNameSpace's
    EXPECT_EQ(lines[1], "|>|FLNX_AddNameSpace|xmlns:" + c.prefix + "|" + uri + "|" + schema + "|<|");
  }
}

TEST(SectorEdges, GroupsAndElementsMadeByWhatIsGiven) {
  const std::string uuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  struct Case {
    // Each case describes one call sequence and the markup it must leave. The expected string has
    // no namespace declaration on the root because Complement strips it.
    const char* what;
    Calls calls;
    std::string root, prefix;
    std::string expected;  // the complement root's markup
  };
  const Case cases[] = {
      {"renewal with all values empty",
       [](TimbradoBase& d) {
         // An empty decree type leaves the attribute out. The renewal block is still made with
         // both of its child elements, each empty.
         SetRenovSustitVehiculos10(d, "");
         RenovSustitVehiculos10AddRenovVehicular(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                 "", "", "");
       },
       "decreto:renovacionysustitucionvehiculos", "decreto",
       R"(<decreto:renovacionysustitucionvehiculos Version="1.0"><decreto:DecretoRenovVehicular>)"
       R"(<decreto:VehiculosUsadosEnajenadoPermAlFab/><decreto:VehiculoNuvoSemEnajenadoFabAlPerm/>)"
       R"(</decreto:DecretoRenovVehicular></decreto:renovacionysustitucionvehiculos>)"},
      {"blanks give empty attributes",
       [](TimbradoBase& d) {
         // The blank decree type gives TipoDeDecreto="" because presence is judged before
         // trimming. " 01 " is trimmed to "01", and the blank sixth value gives the used vehicle
         // an empty Año.
         SetRenovSustitVehiculos10(d, "  ");
         RenovSustitVehiculos10AddSustitVehicular(d, " 01 ", "", "", "", "", " ", "", "", "", "", "", "", "", "", "",
                                                  "", "", "", "", "", "");
       },
       "decreto:renovacionysustitucionvehiculos", "decreto",
       "<decreto:renovacionysustitucionvehiculos Version=\"1.0\" TipoDeDecreto=\"\"><decreto:DecretoSustitVehicular "
       "VehEnaj=\"01\"><decreto:VehiculoUsadoEnajenadoPermAlFab A\xC3\xB1o=\"\"/>"
       "<decreto:VehiculoNuvoSemEnajenadoFabAlPerm/></decreto:DecretoSustitVehicular>"
       "</decreto:renovacionysustitucionvehiculos>"},
      {"destruction with all values empty",
       [](TimbradoBase& d) { SetDestruccion10(d, "", "", "", "", "", "", "", "", "", "", "", "", "", ""); },
       "destruccion:certificadodedestruccion", "destruccion",
       R"(<destruccion:certificadodedestruccion Version="1.0"><destruccion:VehiculoDestruido/>)"
       R"(</destruccion:certificadodedestruccion>)"},
      {"destruction customs by its date alone",
       [](TimbradoBase& d) { SetDestruccion10(d, "", "", "", "", "", "", "", "", "", "", "", "", "2020-01-01", ""); },
       "destruccion:certificadodedestruccion", "destruccion",
       R"(<destruccion:certificadodedestruccion Version="1.0"><destruccion:VehiculoDestruido/>)"
       R"(<destruccion:InformacionAduanera Fecha="2020-01-01"/></destruccion:certificadodedestruccion>)"},
      {"destruction customs by blanks",
       [](TimbradoBase& d) { SetDestruccion10(d, "", "", "", "", "", "", "", "", "", "", "", "   ", "", ""); },
       "destruccion:certificadodedestruccion", "destruccion",
       R"(<destruccion:certificadodedestruccion Version="1.0"><destruccion:VehiculoDestruido/>)"
       R"(<destruccion:InformacionAduanera NumPedImp=""/></destruccion:certificadodedestruccion>)"},
      {"taxes go to the purchase added last",
       [](TimbradoBase& d) {
         // The first concept gets an empty Determinados container of its own. Both taxes land on
         // the second concept, which was added last. An empty importe is omitted, while the blank
         // one becomes importe="".
         SetConsumoDeCombustibles11(d, "", "", "");
         ConsumoDeCombustibles11AddConcepto(d, "1", "", "", "", "", "", "", "", "", "");
         ConsumoDeCombustibles11AddConcepto(d, "", "", "", "", "", "", "", "", "", "");
         ConsumoDeCombustibles11AddConceptoDeterminado(d, "IVA", "", "");
         ConsumoDeCombustibles11AddConceptoDeterminado(d, "IEPS", "", " ");
       },
       "consumodecombustibles11:ConsumoDeCombustibles", "consumodecombustibles11",
       "<consumodecombustibles11:ConsumoDeCombustibles version=\"1.1\" tipoOperacion=\"monedero electr\xC3\xB3nico\">"
       "<consumodecombustibles11:Conceptos><consumodecombustibles11:ConceptoConsumoDeCombustibles identificador=\"1\">"
       "<consumodecombustibles11:Determinados/></consumodecombustibles11:ConceptoConsumoDeCombustibles>"
       "<consumodecombustibles11:ConceptoConsumoDeCombustibles><consumodecombustibles11:Determinados>"
       "<consumodecombustibles11:Determinado impuesto=\"IVA\"/><consumodecombustibles11:Determinado impuesto=\"IEPS\" "
       "importe=\"\"/></consumodecombustibles11:Determinados></consumodecombustibles11:ConceptoConsumoDeCombustibles>"
       "</consumodecombustibles11:Conceptos></consumodecombustibles11:ConsumoDeCombustibles>"},
      {"transfers go to the purchase added last",
       [](TimbradoBase& d) {
         // The operation type Tarjeta and the version 1.2 come from the builder, not from the
         // arguments.
         SetEstadoDeCuentaCombustible12(d, "", "", "");
         EstadoDeCuentaCombustible12AddConcepto(d, "1", "", "", "", "", "", "", "", "", "", "");
         EstadoDeCuentaCombustible12AddConcepto(d, "", "", "", "", "", "", "", "", "", "", "");
         EstadoDeCuentaCombustible12AddConceptoTraslado(d, "IVA", "", "");
         EstadoDeCuentaCombustible12AddConceptoTraslado(d, "IEPS", "", "");
       },
       "ecc12:EstadoDeCuentaCombustible", "ecc12",
       R"(<ecc12:EstadoDeCuentaCombustible Version="1.2" TipoOperacion="Tarjeta"><ecc12:Conceptos>)"
       R"(<ecc12:ConceptoEstadoDeCuentaCombustible Identificador="1"><ecc12:Traslados/>)"
       R"(</ecc12:ConceptoEstadoDeCuentaCombustible><ecc12:ConceptoEstadoDeCuentaCombustible><ecc12:Traslados>)"
       R"(<ecc12:Traslado Impuesto="IVA"/><ecc12:Traslado Impuesto="IEPS"/></ecc12:Traslados>)"
       R"(</ecc12:ConceptoEstadoDeCuentaCombustible></ecc12:Conceptos></ecc12:EstadoDeCuentaCombustible>)"},
      {"an expense made by a blank, its related documents before activities and cost centres",
       [](TimbradoBase& d) {
         // The blank third value alone is enough to create the Erogacion. Its children come out as
         // related documents, then activities, then cost centres, each group in call order,
         // whatever order the calls interleave.
         SetGastosHidrocarburos10(d, "", "", " ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
         gceh10AddCentroCostos(d, "C1");
         gceh10AddDocumentoRelacionado(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "01", "");
         gceh10AddActividades(d, "01");
         gceh10AddDocumentoRelacionado(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "02", "");
         gceh10AddActividades(d, "02");
       },
       "gceh:GastosHidrocarburos", "gceh",
       R"(<gceh:GastosHidrocarburos Version="1.0"><gceh:Erogacion TipoErogacion="">)"
       R"(<gceh:DocumentoRelacionado Mes="01"/><gceh:DocumentoRelacionado Mes="02"/>)"
       R"(<gceh:Actividades ActividadRelacionada="01"/><gceh:Actividades ActividadRelacionada="02"/>)"
       R"(<gceh:CentroCostos Campo="C1"/></gceh:Erogacion></gceh:GastosHidrocarburos>)"},
      {"related documents: by one value, and with none",
       [](TimbradoBase& d) {
         // The month alone is enough to make the related document from Set's last three values.
         // The add call with every value empty still makes an element.
         SetIngresosHidrocarburos10(d, "", "", "", "", "", "05");
         ieeh10AddDocumentoRelacionado(d, "", "", "");
       },
       "ieeh:IngresosHidrocarburos", "ieeh",
       R"(<ieeh:IngresosHidrocarburos Version="1.0"><ieeh:DocumentoRelacionado Mes="05"/>)"
       R"(<ieeh:DocumentoRelacionado/></ieeh:IngresosHidrocarburos>)"},
      {"related document by blanks, none without values",
       [uuid](TimbradoBase& d) { SetIngresosHidrocarburos10(d, uuid, "", "", " ", "", ""); },
       "ieeh:IngresosHidrocarburos", "ieeh",
       "<ieeh:IngresosHidrocarburos Version=\"1.0\" NumeroContrato=\"" + uuid +
           R"("><ieeh:DocumentoRelacionado FolioFiscalVinculado=""/></ieeh:IngresosHidrocarburos>)"},
      {"no related document",
       [](TimbradoBase& d) { SetIngresosHidrocarburos10(d, "", "", "", "", "", ""); },
       "ieeh:IngresosHidrocarburos", "ieeh", R"(<ieeh:IngresosHidrocarburos Version="1.0"/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = NewCfdi();
    c.calls(*doc);
    EXPECT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    EXPECT_EQ(Complement(*doc, c.root, c.prefix), c.expected);
  }
}

TEST(SectorEdges, RenewalBeforeSubstitutionWhateverTheCallOrderUsedVehiclesInCallOrder) {
  // The renewal call's second value, "1", becomes the price of the block's first used vehicle.
  const auto renewal = [](TimbradoBase& d) {
    RenovSustitVehiculos10AddRenovVehicular(d, "01", "1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                            "", "", "");
  };
  const auto substitution = [](TimbradoBase& d) {
    RenovSustitVehiculos10AddSustitVehicular(d, "02", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                             "", "", "", "");
  };
  // Both orders must give the same tree: the renewal block first and the substitution block
  // second.
  for (bool substitutionFirst : {false, true}) {
    SCOPED_TRACE(substitutionFirst ? "substitution first" : "renewal first");
    auto doc = NewCfdi();
    SetRenovSustitVehiculos10(*doc, "01");
    if (substitutionFirst) substitution(*doc);
    renewal(*doc);
    // Each call appends one more used vehicle to the renewal block, in call order, ahead of
    // VehiculoNuvoSemEnajenadoFabAlPerm, which stays last.
    for (const char* price : {"2", "3", "4"}) {
      RenovSustitVehiculos10AddRenovVehicularVehiculoUsado(*doc, price, "", "", "", "", "", "", "", "", "", "", "", "",
                                                           "", "");
    }
    if (!substitutionFirst) substitution(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    xml::Node root = FindElementByName("decreto:renovacionysustitucionvehiculos", doc->Dom.get());
    EXPECT_EQ(ChildNames(root), (Names{"decreto:DecretoRenovVehicular", "decreto:DecretoSustitVehicular"}));
    xml::Node block = FindChildByName(root, "decreto:DecretoRenovVehicular");
    // The block found in the DOM must be the one held as CurrentDecretoRenovVehicular. That held
    // block is where the used-vehicle calls add their elements.
    EXPECT_EQ(block, doc->CurrentDecretoRenovVehicular);
    Names prices;
    for (xml::Node c = block.FirstChildElement(); c; c = c.NextSiblingElement())
      prices.push_back(c.Name() + "/" + GetAttributeValue(c, "PrecioVehUsado"));
    EXPECT_EQ(prices, (Names{"decreto:VehiculosUsadosEnajenadoPermAlFab/1", "decreto:VehiculosUsadosEnajenadoPermAlFab/2",
                             "decreto:VehiculosUsadosEnajenadoPermAlFab/3", "decreto:VehiculosUsadosEnajenadoPermAlFab/4",
                             "decreto:VehiculoNuvoSemEnajenadoFabAlPerm/"}));
  }
}

}  // namespace
}  // namespace flnx::test
