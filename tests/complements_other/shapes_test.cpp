// What each complement's builders leave in the document for the edge cases of their contracts:
// optional groups decided before trimming, order of repeated children whatever the order of calls,
// the skeleton made from empty values, the cursor of INE, Donatarias repeated under one
// declaration, and complements of different kinds side by side in call order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complements_test_util.h"

namespace flnx::test {
namespace {

using Lines = std::vector<std::string>;

// One case: builder calls on a new document, and the markup the named root must have afterwards.
struct Shape {
  const char* what;
  std::vector<Call> calls;
  // Qualified name of the one complement the calls make.
  const char* root;
  std::string expected;  // the root's markup
};

// SetLeyendasFiscales10Full takes 30 arguments: ten slots of three, in the order
// disposicionFiscal, norma, textoLeyenda. Slot n takes indices 3(n-1) to 3(n-1)+2, so index 10 is
// slot 4's norma.
const Texts k30Empty(30, "");

// In these rows, a value that is all empty leaves its attribute out, while a value of blanks keeps
// the attribute with an empty value. Examples are the donation legend, the tourist's Via, the INE
// entity key and the first voucher. Padded values such as " 1 " are trimmed.
std::vector<Shape> Shapes() {
  // Namespace declarations with a leading space, placed before each root's expected attributes.
  const std::string implocal = R"( xmlns:implocal="http://www.sat.gob.mx/implocal")";
  const std::string ine = R"( xmlns:ine="http://www.sat.gob.mx/ine")";
  const std::string np = R"( xmlns:notariospublicos="http://www.sat.gob.mx/notariospublicos")";
  const std::string ley = R"( xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales")";
  // Whether a slot makes a Leyenda is decided before trimming. Slot 2 is all empty and makes none.
  // Slot 5 holds blanks and makes a Leyenda with three empty attributes. Slot 4 keeps only its
  // norma.
  Texts slots = k30Empty;
  slots[0] = "D1", slots[1] = "N1", slots[2] = "T1";  // slot 1
  slots[6] = "D3", slots[8] = "T3";                   // slot 3 (slot 2 empty)
  slots[10] = "N4";                                   // slot 4: norma alone
  slots[12] = " ", slots[13] = " ", slots[14] = " ";  // slot 5: blanks
  // Withheld local taxes come before transferred ones whatever the call order. INE11AddEntidad
  // with empty values still makes an empty Entidad, and each accounting key goes to the newest
  // entity. A notary root from 22 empty values keeps its fixed children, and added properties and
  // parties follow call order within their lists. An empty airline total drops OtrosCargos
  // together with the charge given to SetAerolineas10. A total with an empty charge makes an empty
  // list for later charges.
  return {
      {"local totals", {{"SetImpuestosLocales10", {"3.00", "1.00"}}}, "implocal:ImpuestosLocales",
       "<implocal:ImpuestosLocales" + implocal + R"( version="1.0" TotaldeTraslados="3.00" TotaldeRetenciones="1.00"/>)"},
      {"local totals empty", {{"SetImpuestosLocales10", {"", ""}}}, "implocal:ImpuestosLocales",
       "<implocal:ImpuestosLocales" + implocal + R"( version="1.0"/>)"},
      {"withheld local taxes first",
       {{"SetImpuestosLocales10", {"2", "2"}},
        {"ImpLocal10AddTrasladosLocales", {"T1", "1", "1"}},
        {"ImpLocal10AddRetencionesLocales", {"R1", "1", "1"}},
        {"ImpLocal10AddTrasladosLocales", {"T2", "1", "1"}},
        {"ImpLocal10AddRetencionesLocales", {"R2", "1", "1"}}},
       "implocal:ImpuestosLocales",
       "<implocal:ImpuestosLocales" + implocal + R"( version="1.0" TotaldeTraslados="2" TotaldeRetenciones="2">)"
       R"(<implocal:RetencionesLocales ImpLocRetenido="R1" TasadeRetencion="1" Importe="1"/>)"
       R"(<implocal:RetencionesLocales ImpLocRetenido="R2" TasadeRetencion="1" Importe="1"/>)"
       R"(<implocal:TrasladosLocales ImpLocTrasladado="T1" TasadeTraslado="1" Importe="1"/>)"
       R"(<implocal:TrasladosLocales ImpLocTrasladado="T2" TasadeTraslado="1" Importe="1"/>)"
       "</implocal:ImpuestosLocales>"},

      {"INE entity of blanks", {{"SetINE11", {"Ordinario", "", "", "  ", "", ""}}}, "ine:INE",
       "<ine:INE" + ine + R"( Version="1.1" TipoProceso="Ordinario"><ine:Entidad ClaveEntidad=""/></ine:INE>)"},
      {"INE keys go to the newest entity",
       {{"SetINE11", {"Ordinario", "Ejecutivo", "1", "AGU", "Local", ""}},
        {"INE11AddEntidadContabilidad", {"2"}},
        {"INE11AddEntidad", {"", "", ""}},
        {"INE11AddEntidadContabilidad", {""}},
        {"INE11AddEntidad", {"BCN", "Federal", "3"}},
        {"INE11AddEntidadContabilidad", {"4"}}},
       "ine:INE",
       "<ine:INE" + ine + R"( Version="1.1" TipoProceso="Ordinario" TipoComite="Ejecutivo" IdContabilidad="1">)"
       R"(<ine:Entidad ClaveEntidad="AGU" Ambito="Local"><ine:Contabilidad IdContabilidad="2"/></ine:Entidad>)"
       R"(<ine:Entidad><ine:Contabilidad/></ine:Entidad>)"
       R"(<ine:Entidad ClaveEntidad="BCN" Ambito="Federal"><ine:Contabilidad IdContabilidad="3"/>)"
       R"(<ine:Contabilidad IdContabilidad="4"/></ine:Entidad></ine:INE>)"},

      {"notary skeleton from empty values", {{"SetNotariosPublicos10", Texts(22, "")}}, "notariospublicos:NotariosPublicos",
       "<notariospublicos:NotariosPublicos" + np + R"( Version="1.0"><notariospublicos:DescInmuebles>)"
       R"(<notariospublicos:DescInmueble/></notariospublicos:DescInmuebles><notariospublicos:DatosOperacion/>)"
       R"(<notariospublicos:DatosNotario/><notariospublicos:DatosEnajenante/><notariospublicos:DatosAdquiriente/>)"
       "</notariospublicos:NotariosPublicos>"},
      {"notary properties and parties in call order",
       {{"SetNotariosPublicos10", {" 01 ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                   "", "", "", "", "Si", "No"}},
        {"NotariosPublicos10AddDescInmueble", {"a", "", "", "", "", "", "", "", "", "", ""}},
        {"NotariosPublicos10AddDatosEnajenanteCopSC", {"E1", "", "", "", "", "50"}},
        {"NotariosPublicos10AddDescInmueble", {"b", "", "", "", "", "", "", "", "", "", ""}},
        {"NotariosPublicos10AddDatosUnAdquiriente", {"A", "", "", "", ""}},
        {"NotariosPublicos10AddDatosEnajenanteCopSC", {"E2", "", "", "", "", "30"}},
        {"NotariosPublicos10AddDescInmueble", {"c", "", "", "", "", "", "", "", "", "", ""}},
        {"NotariosPublicos10AddDatosEnajenanteCopSC", {"E3", "", "", "", "", "20"}},
        {"NotariosPublicos10AddDatosUnEnajenante", {"U", "", "", "", ""}}},
       "notariospublicos:NotariosPublicos",
       "<notariospublicos:NotariosPublicos" + np + R"( Version="1.0"><notariospublicos:DescInmuebles>)"
       R"(<notariospublicos:DescInmueble TipoInmueble="01"/><notariospublicos:DescInmueble TipoInmueble="a"/>)"
       R"(<notariospublicos:DescInmueble TipoInmueble="b"/><notariospublicos:DescInmueble TipoInmueble="c"/>)"
       R"(</notariospublicos:DescInmuebles><notariospublicos:DatosOperacion/><notariospublicos:DatosNotario/>)"
       R"(<notariospublicos:DatosEnajenante CoproSocConyugalE="Si"><notariospublicos:DatosEnajenantesCopSC>)"
       R"(<notariospublicos:DatosEnajenanteCopSC Nombre="E1" Porcentaje="50"/>)"
       R"(<notariospublicos:DatosEnajenanteCopSC Nombre="E2" Porcentaje="30"/>)"
       R"(<notariospublicos:DatosEnajenanteCopSC Nombre="E3" Porcentaje="20"/>)"
       R"(</notariospublicos:DatosEnajenantesCopSC><notariospublicos:DatosUnEnajenante Nombre="U"/>)"
       R"(</notariospublicos:DatosEnajenante><notariospublicos:DatosAdquiriente CoproSocConyugalE="No">)"
       R"(<notariospublicos:DatosUnAdquiriente Nombre="A"/></notariospublicos:DatosAdquiriente>)"
       "</notariospublicos:NotariosPublicos>"},

      {"legend slots", {{"SetLeyendasFiscales10Full", slots}}, "leyendasFisc:LeyendasFiscales",
       "<leyendasFisc:LeyendasFiscales" + ley + R"( version="1.0">)"
       R"(<leyendasFisc:Leyenda disposicionFiscal="D1" norma="N1" textoLeyenda="T1"/>)"
       R"(<leyendasFisc:Leyenda disposicionFiscal="D3" textoLeyenda="T3"/>)"
       R"(<leyendasFisc:Leyenda norma="N4"/>)"
       R"(<leyendasFisc:Leyenda disposicionFiscal="" norma="" textoLeyenda=""/>)"
       "</leyendasFisc:LeyendasFiscales>"},
      {"no legend slot used", {{"SetLeyendasFiscales10Full", k30Empty}}, "leyendasFisc:LeyendasFiscales",
       "<leyendasFisc:LeyendasFiscales" + ley + R"( version="1.0"/>)"},
      {"single legend of nothing", {{"SetleyendasFisc10", {"", "", ""}}}, "leyendasFisc:LeyendasFiscales",
       "<leyendasFisc:LeyendasFiscales" + ley + R"( version="1.0"><leyendasFisc:Leyenda/></leyendasFisc:LeyendasFiscales>)"},

      {"work of art of nothing", {{"SetObrasArte10", Texts(8, "")}}, "obrasarte:obrasarteantiguedades",
       R"(<obrasarte:obrasarteantiguedades xmlns:obrasarte="http://www.sat.gob.mx/arteantiguedades" Version="1.0"/>)"},
      {"work of art without the other kinds",
       {{"SetObrasArte10", {"01", "", "02", "", "1.00", "0.16", "2020-01-01", "Oleo"}}},
       "obrasarte:obrasarteantiguedades",
       R"(<obrasarte:obrasarteantiguedades xmlns:obrasarte="http://www.sat.gob.mx/arteantiguedades" Version="1.0" )"
       R"(TipoBien="01" TituloAdquirido="02" Subtotal="1.00" IVA="0.16" FechaAdquisicion="2020-01-01" )"
       "Caracter\xC3\xADsticasDeObraoPieza=\"Oleo\"/>"},
      {"payment in kind", {{"SetPagoEnEspecie10", {"C", "F", "N", "T", "2020", "D"}}}, "pagoenespecie:PagoEnEspecie",
       R"(<pagoenespecie:PagoEnEspecie xmlns:pagoenespecie="http://www.sat.gob.mx/pagoenespecie" Version="1.0" )"
       R"(CvePIC="C" FolioSolDon="F" PzaArtNombre="N" PzaArtTecn="T" PzaArtAProd="2020" PzaArtDim="D"/>)"},

      {"currency of nothing", {{"SetDivisas10", {""}}}, "divisas:Divisas",
       R"(<divisas:Divisas xmlns:divisas="http://www.sat.gob.mx/divisas" version="1.0"/>)"},
      {"donation without legend", {{"AddDonatarias11", {"5", "2020-01-01", ""}}}, "donat:Donatarias",
       R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" noAutorizacion="5" fechaAutorizacion="2020-01-01"/>)"},
      {"donation with a legend of blanks", {{"AddDonatarias11", {"5", "", "  "}}}, "donat:Donatarias",
       R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" leyenda="" noAutorizacion="5"/>)"},
      {"coordinated member", {{"SetPFintegranteCoordinado10", {"V", "P", ""}}}, "pfic:PFintegranteCoordinado",
       R"(<pfic:PFintegranteCoordinado xmlns:pfic="http://www.sat.gob.mx/pfic" version="1.0" ClaveVehicular="V" Placa="P"/>)"},
      {"fiscal registry", {{"SetRegistroFiscal10", {" 1 "}}}, "registrofiscal:CFDIRegistroFiscal",
       R"(<registrofiscal:CFDIRegistroFiscal xmlns:registrofiscal="http://www.sat.gob.mx/registrofiscal" Version="1.0" Folio="1"/>)"},
      {"partial construction without address", {{"SetServicioParcial10", {"01", "", "", "", "", "", "", "", "", ""}}},
       "servicioparcial:parcialesconstruccion",
       R"(<servicioparcial:parcialesconstruccion xmlns:servicioparcial="http://www.sat.gob.mx/servicioparcialconstruccion" )"
       R"(Version="1.0" NumPerLicoAut="01"><servicioparcial:Inmueble/></servicioparcial:parcialesconstruccion>)"},
      {"tourist without transit", {{"SetTuristaPasajeroExtranjero10", {"F", "Arribo", "", "", "", "", "", ""}}},
       "tpe:TuristaPasajeroExtranjero",
       R"(<tpe:TuristaPasajeroExtranjero xmlns:tpe="http://www.sat.gob.mx/TuristaPasajeroExtranjero" version="1.0" )"
       R"(fechadeTransito="F" tipoTransito="Arribo"/>)"},
      {"tourist transit of blanks", {{"SetTuristaPasajeroExtranjero10", {"", "", " ", "", "", "", "", ""}}},
       "tpe:TuristaPasajeroExtranjero",
       R"(<tpe:TuristaPasajeroExtranjero xmlns:tpe="http://www.sat.gob.mx/TuristaPasajeroExtranjero" version="1.0">)"
       R"(<tpe:datosTransito Via=""/></tpe:TuristaPasajeroExtranjero>)"},

      {"airline charge without a total", {{"SetAerolineas10", {"10", "", "XA", "5"}}}, "aerolineas:Aerolineas",
       R"(<aerolineas:Aerolineas xmlns:aerolineas="http://www.sat.gob.mx/aerolineas" Version="1.0" TUA="10"/>)"},
      {"airline charges added to an empty list",
       {{"SetAerolineas10", {"10", "6", "", ""}}, {"Aerolineas10AddCargo", {"XB", "4"}},
        {"Aerolineas10AddCargo", {"", "2"}}},
       "aerolineas:Aerolineas",
       R"(<aerolineas:Aerolineas xmlns:aerolineas="http://www.sat.gob.mx/aerolineas" Version="1.0" TUA="10">)"
       R"(<aerolineas:OtrosCargos TotalCargos="6"><aerolineas:Cargo CodigoCargo="XB" Importe="4"/>)"
       R"(<aerolineas:Cargo Importe="2"/></aerolineas:OtrosCargos></aerolineas:Aerolineas>)"},
      {"vouchers of blanks then added",
       {{"SetValesDeDespensa10", {"", "C1", "9", " ", " ", " ", " ", " ", " ", " "}},
        {"ValesDeDespensa10AddConcepto", {"T2", "", "", "", "", "", "1"}}},
       "valesdedespensa:ValesDeDespensa",
       R"(<valesdedespensa:ValesDeDespensa xmlns:valesdedespensa="http://www.sat.gob.mx/valesdedespensa" version="1.0" )"
       "tipoOperacion=\"monedero electr\xC3\xB3nico\" numeroDeCuenta=\"C1\" total=\"9\"><valesdedespensa:Conceptos>"
       R"(<valesdedespensa:Concepto identificador="" fecha="" rfc="" curp="" nombre="" numSeguridadSocial="" importe=""/>)"
       R"(<valesdedespensa:Concepto identificador="T2" importe="1"/></valesdedespensa:Conceptos></valesdedespensa:ValesDeDespensa>)"},
      {"vouchers without a first one", {{"SetValesDeDespensa10", {"R", "C1", "9", "", "", "", "", "", "", ""}}},
       "valesdedespensa:ValesDeDespensa",
       R"(<valesdedespensa:ValesDeDespensa xmlns:valesdedespensa="http://www.sat.gob.mx/valesdedespensa" version="1.0" )"
       "tipoOperacion=\"monedero electr\xC3\xB3nico\" registroPatronal=\"R\" numeroDeCuenta=\"C1\" total=\"9\">"
       R"(<valesdedespensa:Conceptos/></valesdedespensa:ValesDeDespensa>)"},
      {"used vehicle customs entries in call order",
       {{"SetVehiculoUsado10", {"1", "2", "", "", "", "", "", "", "", "3", "", "", ""}},
        {"VehiculoUsado10AddInformacionAduanera", {"n1", "", ""}},
        {"VehiculoUsado10AddInformacionAduanera", {"", "f2", ""}},
        {"VehiculoUsado10AddInformacionAduanera", {"", "", "a3"}}},
       "vehiculousado:VehiculoUsado",
       R"(<vehiculousado:VehiculoUsado xmlns:vehiculousado="http://www.sat.gob.mx/vehiculousado" Version="1.0" )"
       R"(montoAdquisicion="1" montoEnajenacion="2" valor="3"><vehiculousado:InformacionAduanera numero="n1"/>)"
       R"(<vehiculousado:InformacionAduanera fecha="f2"/><vehiculousado:InformacionAduanera aduana="a3"/>)"
       R"(</vehiculousado:VehiculoUsado>)"},
  };
}

// Each row runs on a new document. It checks that nothing aborted, that the Complemento holds the
// stamp placeholder and then exactly the row's root, and that the root's markup matches in full.
TEST(ComplementShapes, EachCaseLeavesItsMarkup) {
  for (const Shape& c : Shapes()) {
    SCOPED_TRACE(c.what);
    auto doc = NewCfdi();
    // All of the row's calls in order; one abort would stop the row at the assertion below.
    Perform(*doc, c.calls);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    // A second root or a misplaced one would change this list.
    EXPECT_EQ(ChildNames(doc->LiveComplemento), (Lines{"tfd:TimbreFiscalDigital", c.root}));
    EXPECT_EQ(FindChildByName(doc->LiveComplemento, c.root).Xml(), c.expected);
  }
}

// SetINE11 with an entity key makes the document's only ine:Entidad current; INE11AddEntidad then
// moves the cursor to the entity it adds.
TEST(ComplementShapes, TheFirstEntityIsCurrentOnlyWhenMade) {
  auto doc = NewCfdi();
  Perform(*doc, {{"SetINE11", {"Ordinario", "", "", "AGU", "", ""}}});
  ASSERT_TRUE(doc->CurrentIneEntidad);
  EXPECT_EQ(doc->CurrentIneEntidad, FindElementByName("ine:Entidad", doc->Dom.get()));
  Perform(*doc, {{"INE11AddEntidad", {"BCN", "", ""}}});
  // The cursor now reads the new entity's key, not AGU's.
  EXPECT_EQ(GetAttributeValue(doc->CurrentIneEntidad, "ClaveEntidad"), "BCN");
}

// Two AddDonatarias11 calls make two roots side by side. Each call logs its own namespace line,
// yet the schema location and the xmlns:donat declaration each appear once in the document.
TEST(ComplementShapes, DonationsRepeatUnderOneDeclaration) {
  auto doc = NewCfdi();
  const std::size_t mark = doc->Log.GetLogText().size();
  const Call first{"AddDonatarias11", {"1", "2020-01-01", "L1"}}, second{"AddDonatarias11", {"2", "2021-01-01", "L2"}};
  Perform(*doc, {first, second});
  const std::string nameSpace =
      "|>|FLNX_AddNameSpace|xmlns:donat|http://www.sat.gob.mx/donat|http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xsd|<|";
  // The namespace line follows each trace, not only the first call's.
  EXPECT_EQ(LogLinesSince(*doc, mark), (Lines{TraceOf(first), nameSpace, TraceOf(second), nameSpace}));
  EXPECT_EQ(ChildNames(doc->LiveComplemento), (Lines{"tfd:TimbreFiscalDigital", "donat:Donatarias", "donat:Donatarias"}));
  xml::Node firstDonation = FindChildByName(doc->LiveComplemento, "donat:Donatarias");
  // The second root directly follows the first and carries the second call's number.
  EXPECT_EQ(GetAttributeValue(firstDonation.NextSiblingElement(), "noAutorizacion"), "2");
  // One entry for the donat namespace, counted by its namespace followed by a space.
  const std::string locations = GetAttributeValue(Root(*doc), "xsi:schemaLocation");
  EXPECT_EQ(Occurrences(locations, "http://www.sat.gob.mx/donat "), 1u) << locations;
  EXPECT_EQ(Occurrences(Markup(*doc), "xmlns:donat="), 1u);
}

// Roots are appended after the stamp placeholder in call order, a repeated kind included, with no
// grouping by kind.
TEST(ComplementShapes, KindsStandInCallOrderAfterWhatIsThere) {
  auto doc = NewCfdi();
  Perform(*doc, {SampleOf("SetPagoEnEspecie10"), SampleOf("SetObrasArte10"), SampleOf("AddDonatarias11"),
                 SampleOf("SetDivisas10"), SampleOf("AddDonatarias11")});
  EXPECT_EQ(ChildNames(doc->LiveComplemento),
            (Lines{"tfd:TimbreFiscalDigital", "pagoenespecie:PagoEnEspecie", "obrasarte:obrasarteantiguedades", "donat:Donatarias",
                   "divisas:Divisas", "donat:Donatarias"}));
}

}  // namespace
}  // namespace flnx::test
