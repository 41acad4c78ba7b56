// Refusals of the complement builders: each message exactly once, the document aborted and its tree
// left as it was, every later builder only traced; the silent cases (adders given nothing, INE
// without an entity); a withholding document; the cursors after a whole-document replacement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "complements_test_util.h"
#include "document/complemento.h"
#include "document/complete_xml.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_lifecycle.h"

namespace flnx::test {
namespace {

using timbrado::CfdiDocument;
using timbrado::TimbradoBase;
using Lines = std::vector<std::string>;

// Owns one withholding document for the object's lifetime. The constructor creates it through the
// withholding API and binds a reference to the object behind the returned pointer. The destructor
// passes it back to the release function. Each case that declares one gets a fresh document,
// released at the end of its scope.
struct Withholding {
  Withholding()
      : doc(*static_cast<retenciones::RetencionesDocument*>(
            retenciones::CreateRetencionesDocument(2, "2.0", ""))) {}
  ~Withholding() { retenciones::ReleaseRetencionesDocument(doc); }
  // Bound once in the constructor; the tests reach the document's state, log and markup through
  // it.
  retenciones::RetencionesDocument& doc;
};

// A complement brought whole, for shapes the builders never leave.
Call Raw(const std::string& xml) { return {"raw", {xml}}; }

// Applies setup steps in order. A step named "raw" inserts its first argument verbatim through
// AddComplemento, which puts a complement in place without any builder's checks. Every other step
// goes through Perform like a real call.
void Prepare(TimbradoBase& doc, const std::vector<Call>& steps) {
  for (const Call& s : steps) {
    if (s.name == "raw")
      timbrado::AddComplemento(doc, s.args[0]);
    else
      Perform(doc, s);
  }
}

// Namespace declaration with its leading space, spliced into raw notary markup so that the
// inserted root declares the prefix it uses.
const std::string kNotariosNs = R"( xmlns:notariospublicos="http://www.sat.gob.mx/notariospublicos")";

// One refusal case: setup calls that must succeed, then one call that must abort with exactly the
// given text.
struct Refusal {
  // Label shown by SCOPED_TRACE when a row fails.
  const char* what;
  std::vector<Call> before;  // all accepted
  // Expected to abort the document.
  Call refused;
  // Compared whole, including the builder name in parentheses that leads most messages.
  std::string message;
};

std::vector<Refusal> Refusals() {
  // Short form of SampleOf, which supplies a builder's sample call, so most rows fit on one or two
  // lines.
  auto s = [](const char* name) { return SampleOf(name); };
  const Call notarios = s("SetNotariosPublicos10");
  // Middle of most messages; for example "(SetDivisas10" + only + "divisas:Divisas> creado
  // previamente" spells the whole expected text.
  const std::string only = ") Operacion descartada. Nodo <";
  // Rows are grouped by complement. Raw rows build roots that the builders never produce, such as
  // a notary root without its property list or with only one party side, to reach the inner
  // checks. "accounting key without entity" sets INE with an empty entity key, so the root exists
  // but no entity does. The airline rows leave SetAerolineas10's second argument empty, which
  // leaves out OtrosCargos; then even an empty charge is refused. The coordinated-member message
  // names pfic10Set as it stands.
  return {
      {"second local taxes", {s("SetImpuestosLocales10")}, s("SetImpuestosLocales10"),
       "(SetImpuestosLocales10) Operacion descartada. Solo 1 complemento implocal:ImpuestosLocales es permitido"},
      {"withheld local tax first", {}, s("ImpLocal10AddRetencionesLocales"),
       "(ImpLocal10AddRetencionesLocales) Operacion descartada. Nodo <implocal:ImpuestosLocales> no existe. Tip: antes llamar SetImpuestosLocales10"},
      {"transferred local tax first", {s("SetDivisas10")}, s("ImpLocal10AddTrasladosLocales"),
       "(ImpLocal10AddTrasladosLocales) Operacion descartada. Nodo <implocal:ImpuestosLocales> no existe. Tip: antes llamar SetImpuestosLocales10"},

      {"second INE", {s("SetINE11")}, s("SetINE11"),
       "(SetINE11) Operacion descartada. Solo 1 complemento ine:INE es permitido"},
      {"entity first", {}, s("INE11AddEntidad"), "INE11AddEntidad descartado; no se ha llamado al metodo SetINE11"},
      {"accounting key first", {}, s("INE11AddEntidadContabilidad"),
       "INE11AddEntidadContabilidad descartado; no se ha llamado al metodo SetINE11"},
      {"accounting key without entity", {{"SetINE11", {"Ordinario", "", "", "", "Local", "9"}}},
       s("INE11AddEntidadContabilidad"),
       "INE11AddEntidadContabilidad descartado; no se ha agregado una Entidad usando INE11AddEntidad o SetINE11"},

      {"second notary", {notarios}, notarios,
       "(SetNotariosPublicos10" + only + "notariospublicos:NotariosPublicos> creado previamente"},
      {"property first", {}, s("NotariosPublicos10AddDescInmueble"),
       "(NotariosPublicos10AddDescInmueble" + only +
           "notariospublicos:NotariosPublicos> no existe. No se llamado a la funcion SetNotariosPublicos10"},
      {"property without list",
       {Raw("<notariospublicos:NotariosPublicos" + kNotariosNs + R"( Version="1.0"/>)")},
       s("NotariosPublicos10AddDescInmueble"),
       "(NotariosPublicos10AddDescInmueble" + only + "notariospublicos:DescInmuebles> no existe"},
      {"single seller first", {}, s("NotariosPublicos10AddDatosUnEnajenante"),
       "(NotariosPublicos10AddDatosUnEnajenante" + only + "notariospublicos:NotariosPublicos> no existe"},
      {"single seller without side",
       {Raw("<notariospublicos:NotariosPublicos" + kNotariosNs + R"(><notariospublicos:DatosAdquiriente/></notariospublicos:NotariosPublicos>)")},
       s("NotariosPublicos10AddDatosUnEnajenante"),
       "(NotariosPublicos10AddDatosUnEnajenante" + only + "notariospublicos:DatosEnajenante> no existe"},
      {"second single seller", {notarios, s("NotariosPublicos10AddDatosUnEnajenante")},
       s("NotariosPublicos10AddDatosUnEnajenante"),
       "(NotariosPublicos10AddDatosUnEnajenante" + only + "notariospublicos:DatosUnEnajenante> creado previamente"},
      {"co-owning seller first", {}, s("NotariosPublicos10AddDatosEnajenanteCopSC"),
       "(NotariosPublicos10AddDatosEnajenanteCopSC" + only + "notariospublicos:NotariosPublicos> no existe"},
      {"co-owning seller without side",
       {Raw("<notariospublicos:NotariosPublicos" + kNotariosNs + "/>")},
       s("NotariosPublicos10AddDatosEnajenanteCopSC"),
       "(NotariosPublicos10AddDatosEnajenanteCopSC" + only + "notariospublicos:DatosEnajenante> no existe"},
      {"single buyer first", {}, s("NotariosPublicos10AddDatosUnAdquiriente"),
       "(NotariosPublicos10AddDatosUnAdquiriente" + only + "notariospublicos:NotariosPublicos> no existe"},
      {"single buyer without side",
       {Raw("<notariospublicos:NotariosPublicos" + kNotariosNs + R"(><notariospublicos:DatosEnajenante/></notariospublicos:NotariosPublicos>)")},
       s("NotariosPublicos10AddDatosUnAdquiriente"),
       "(NotariosPublicos10AddDatosUnAdquiriente" + only + "notariospublicos:DatosAdquiriente> no existe"},
      {"second single buyer, seller side untouched",
       {notarios, s("NotariosPublicos10AddDatosUnEnajenante"), s("NotariosPublicos10AddDatosUnAdquiriente")},
       s("NotariosPublicos10AddDatosUnAdquiriente"),
       "(NotariosPublicos10AddDatosUnAdquiriente" + only + "notariospublicos:DatosUnAdquiriente> creado previamente"},
      {"co-owning buyer first", {}, s("NotariosPublicos10AddDatosAdquirienteCopSC"),
       "(NotariosPublicos10AddDatosAdquirienteCopSC" + only + "notariospublicos:NotariosPublicos> no existe"},
      {"co-owning buyer without side",
       {Raw("<notariospublicos:NotariosPublicos" + kNotariosNs + "/>")},
       s("NotariosPublicos10AddDatosAdquirienteCopSC"),
       "(NotariosPublicos10AddDatosAdquirienteCopSC" + only + "notariospublicos:DatosAdquiriente> no existe"},

      {"legends twice in full", {s("SetLeyendasFiscales10Full")}, s("SetLeyendasFiscales10Full"),
       "(SetLeyendasFiscales10Full) descartado. Nodo <leyendasFisc:LeyendasFiscales> creado previamente"},
      {"full legends after the single one", {s("SetleyendasFisc10")}, s("SetLeyendasFiscales10Full"),
       "(SetLeyendasFiscales10Full) descartado. Nodo <leyendasFisc:LeyendasFiscales> creado previamente"},
      {"single legend after the full ones", {s("SetLeyendasFiscales10Full")}, s("SetleyendasFisc10"),
       "(SetleyendasFisc10" + only + "leyendasFisc:LeyendasFiscales> creado previamente"},
      {"single legend twice", {s("SetleyendasFisc10")}, s("SetleyendasFisc10"),
       "(SetleyendasFisc10" + only + "leyendasFisc:LeyendasFiscales> creado previamente"},

      {"second work of art", {s("SetObrasArte10")}, s("SetObrasArte10"),
       "(SetObrasArte10" + only + "obrasarte:obrasarteantiguedades> creado previamente"},
      {"second payment in kind", {s("SetPagoEnEspecie10")}, s("SetPagoEnEspecie10"),
       "(SetPagoEnEspecie10" + only + "pagoenespecie:PagoEnEspecie> creado previamente"},
      {"second currency", {s("SetDivisas10")}, s("SetDivisas10"),
       "(SetDivisas10" + only + "divisas:Divisas> creado previamente"},
      {"second coordinated member", {s("SetPFintegranteCoordinado10")}, s("SetPFintegranteCoordinado10"),
       "(pfic10Set" + only + "pfic:PFintegranteCoordinado> creado previamente"},
      {"second fiscal registry", {s("SetRegistroFiscal10")}, s("SetRegistroFiscal10"),
       "(SetRegistroFiscal10" + only + "registrofiscal:CFDIRegistroFiscal> creado previamente"},
      {"second partial construction", {s("SetServicioParcial10")}, s("SetServicioParcial10"),
       "(SetServicioParcial10" + only + "servicioparcial:parcialesconstruccion> creado previamente"},
      {"second foreign tourist", {s("SetTuristaPasajeroExtranjero10")}, s("SetTuristaPasajeroExtranjero10"),
       "(SetTuristaPasajeroExtranjero10" + only + "tpe:TuristaPasajeroExtranjero> creado previamente"},

      {"second airline", {s("SetAerolineas10")}, s("SetAerolineas10"),
       "(SetAerolineas10" + only + "aerolineas:Aerolineas> creado previamente"},
      {"charge first", {}, s("Aerolineas10AddCargo"),
       "(Aerolineas10AddCargo" + only + "aerolineas:Aerolineas> no existe. No se ha llamado a la funcion SetAerolineas10"},
      {"charge without a total", {{"SetAerolineas10", {"10.00", "", "XA", "5.00"}}}, s("Aerolineas10AddCargo"),
       "(Aerolineas10AddCargo" + only + "aerolineas:OtrosCargos> no existe"},
      {"empty charge without a total", {{"SetAerolineas10", {"10.00", "", "", ""}}},
       {"Aerolineas10AddCargo", {"", ""}}, "(Aerolineas10AddCargo" + only + "aerolineas:OtrosCargos> no existe"},
      {"second vouchers", {s("SetValesDeDespensa10")}, s("SetValesDeDespensa10"),
       "(SetValesDeDespensa10" + only + "valesdedespensa:ValesDeDespensa> creado previamente"},
      {"voucher first", {}, s("ValesDeDespensa10AddConcepto"),
       "(ValesDeDespensa10AddConcepto" + only +
           "valesdedespensa:ValesDeDespensa> no existe. No se ha llamado a la funcion SetValesDeDespensa10"},
      {"second used vehicle", {s("SetVehiculoUsado10")}, s("SetVehiculoUsado10"),
       "(SetVehiculoUsado10" + only + "vehiculousado:VehiculoUsado> creado previamente"},
      {"customs entry first", {}, s("VehiculoUsado10AddInformacionAduanera"),
       "(VehiculoUsado10AddInformacionAduanera" + only +
           "vehiculousado:VehiculoUsado> no existe. No se ha llamado a la funcion SetVehiculoUsado10"},
  };
}

// For every row, the refused call aborts once with its message and logs only its trace and the
// abort line. It leaves the markup and the INE cursor as they were. Afterwards the whole sample
// set runs, and each call only adds its trace.
TEST(ComplementRefusals, EachAbortsOnceAndChangesNothing) {
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.what);
    // A new document per row, so one case's abort never reaches the next.
    auto doc = NewCfdi();
    Prepare(*doc, c.before);
    // If setup had already aborted, the checks below would test the wrong call; the abort text
    // shows which setup step failed.
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const std::string markup = Markup(*doc);
    // Snapshot of the INE cursor; a refusal that moved it would fail the comparison below.
    const xml::Node entidad = doc->CurrentIneEntidad;
    // Log length before the refused call, so LogLinesSince reads only the lines the call adds.
    const std::size_t mark = doc->Log.GetLogText().size();

    Perform(*doc, c.refused);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText.Text(), c.message);
    // Exactly two lines, trace first. A repeated message or a logged node operation would add
    // lines and fail here.
    EXPECT_EQ(LogLinesSince(*doc, mark), (Lines{TraceOf(c.refused), AbortLine(c.message)}));
    EXPECT_EQ(Markup(*doc), markup);
    EXPECT_EQ(doc->CurrentIneEntidad, entidad);

    // From now on every builder only records its call.
    const std::size_t after = doc->Log.GetLogText().size();
    Lines traces;
    // Sample() holds a call for each builder. After the abort each must log just its trace, which
    // shows that an aborted document reports its message once and then ignores all building.
    for (const Call& call : Sample()) {
      Perform(*doc, call);
      traces.push_back(TraceOf(call));
    }
    EXPECT_EQ(LogLinesSince(*doc, after), traces);
    // The tree is still the snapshot taken before the refused call.
    EXPECT_EQ(Markup(*doc), markup);
  }
}

// Adders given nothing, and INE without an entity: accepted, no message, nothing added but what
// the Part asks for.
TEST(ComplementRefusals, SilentCasesChangeOnlyWhatTheyMust) {
  // One accepted call that may change at most one complement. root is read only when expected is
  // non-empty, so nullptr marks rows that compare the whole document.
  struct Silent {
    const char* what;
    std::vector<Call> before;
    Call call;
    std::string expected;  // the changed complement's markup afterwards; empty: nothing changes
    const char* root;
  };
  // A valesdedespensa root without the Conceptos container that SetValesDeDespensa10 always makes;
  // it shows the adder creating the container even when it is given only empty values.
  const std::string vales = R"(<valesdedespensa:ValesDeDespensa xmlns:valesdedespensa="http://www.sat.gob.mx/valesdedespensa" version="1.0"/>)";
  // The first three rows build their root from sample calls, so an adder with all-empty arguments
  // must add nothing. The INE row gives no entity key, so the Ambito "Local" and key "9" meant for
  // the entity are dropped with it, and only TipoProceso remains.
  const std::vector<Silent> cases = {
      {"charge of nothing", {SampleOf("SetAerolineas10")}, {"Aerolineas10AddCargo", {"", ""}}, "", nullptr},
      {"customs entry of nothing", {SampleOf("SetVehiculoUsado10")},
       {"VehiculoUsado10AddInformacionAduanera", {"", "", ""}}, "", nullptr},
      {"voucher of nothing", {SampleOf("SetValesDeDespensa10")},
       {"ValesDeDespensa10AddConcepto", {"", "", "", "", "", "", ""}}, "", nullptr},
      {"voucher of nothing makes the Conceptos first", {Raw(vales)},
       {"ValesDeDespensa10AddConcepto", {"", "", "", "", "", "", ""}},
       R"(<valesdedespensa:ValesDeDespensa xmlns:valesdedespensa="http://www.sat.gob.mx/valesdedespensa" version="1.0">)"
       R"(<valesdedespensa:Conceptos/></valesdedespensa:ValesDeDespensa>)",
       "valesdedespensa:ValesDeDespensa"},
      {"INE without ClaveEntidad", {}, {"SetINE11", {"Ordinario", "", "", "", "Local", "9"}},
       R"(<ine:INE xmlns:ine="http://www.sat.gob.mx/ine" Version="1.1" TipoProceso="Ordinario"/>)", "ine:INE"},
  };
  for (const Silent& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh document per row; a setup abort would fail the check after the call.
    auto doc = NewCfdi();
    Prepare(*doc, c.before);
    const std::string markup = Markup(*doc);
    const std::size_t mark = doc->Log.GetLogText().size();
    Perform(*doc, c.call);
    EXPECT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    // No row leaves an INE cursor, not even SetINE11 without an entity key.
    EXPECT_FALSE(doc->CurrentIneEntidad);
    const Lines lines = LogLinesSince(*doc, mark);
    // The call must log at least its own trace; stopping here keeps lines[0] in range.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], TraceOf(c.call));
    // Any further line may only declare a namespace; a logged node operation would mean the call
    // changed more than the row allows.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with("|>|FLNX_AddNameSpace|")) << lines[i];
    // An empty expected means the whole document must match the snapshot; otherwise only the named
    // root's markup is compared.
    if (c.expected.empty())
      EXPECT_EQ(Markup(*doc), markup);
    else
      EXPECT_EQ(FindChildByName(doc->LiveComplemento, c.root).Xml(), c.expected);
  }
}

// A document asked for version 3.3 starts with ResultCode -1. Every sample builder then only logs
// its trace and leaves the code at -1.
TEST(ComplementRefusals, RefusedVersionOnlyRecordsTheCalls) {
  auto doc = NewCfdi("3.3");
  // The version was refused at creation; without that the loop would test ordinary building.
  ASSERT_EQ(doc->State.ResultCode, -1);
  const std::size_t mark = doc->Log.GetLogText().size();
  Lines traces;
  for (const Call& call : Sample()) {
    Perform(*doc, call);
    traces.push_back(TraceOf(call));
  }
  EXPECT_EQ(LogLinesSince(*doc, mark), traces);
  EXPECT_EQ(doc->State.ResultCode, -1);
}

// On a withholding document each builder logs its trace under the FLNXRET prefix and aborts, and
// the markup stays unchanged. Root builders give the cfdi40-only message; adders whose first check
// finds no root give their missing-root message instead.
TEST(ComplementRefusals, WithholdingDocumentIsRefused) {
  // Tail of the version messages, joined after "(" and the builder name, or pfic10Set for the
  // coordinated member.
  const std::string only40 = ") Operacion descartada. Metodo valido unicamente para version cfdi40";
  const std::vector<std::pair<Call, std::string>> cases = {
      {SampleOf("SetImpuestosLocales10"), "(SetImpuestosLocales10" + only40},
      {SampleOf("SetINE11"), "(SetINE11" + only40},
      {SampleOf("SetAerolineas10"), "(SetAerolineas10" + only40},
      {SampleOf("SetPFintegranteCoordinado10"), "(pfic10Set" + only40},
      {SampleOf("AddDonatarias11"), "(AddDonatarias11" + only40},
      {SampleOf("SetLeyendasFiscales10Full"), "(SetLeyendasFiscales10Full" + only40},
      // Adders whose first check finds no root answer with their own message.
      {SampleOf("INE11AddEntidadContabilidad"),
       "INE11AddEntidadContabilidad descartado; no se ha llamado al metodo SetINE11"},
      {SampleOf("NotariosPublicos10AddDatosAdquirienteCopSC"),
       "(NotariosPublicos10AddDatosAdquirienteCopSC) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe"},
      {SampleOf("ImpLocal10AddTrasladosLocales"),
       "(ImpLocal10AddTrasladosLocales) Operacion descartada. Nodo <implocal:ImpuestosLocales> no existe. Tip: antes llamar SetImpuestosLocales10"},
      {SampleOf("Aerolineas10AddCargo"),
       "(Aerolineas10AddCargo) Operacion descartada. Nodo <aerolineas:Aerolineas> no existe. No se ha llamado a la funcion SetAerolineas10"},
  };
  for (const auto& [call, message] : cases) {
    SCOPED_TRACE(call.name);
    // Declared inside the loop, so each call meets a new document that is released when the
    // iteration ends.
    Withholding ret;
    const std::string markup = Markup(ret.doc);
    const std::size_t mark = ret.doc.Log.GetLogText().size();
    Perform(ret.doc, call);
    EXPECT_TRUE(ret.doc.State.Aborted);
    // TraceOf's second argument gives the prefix under which withholding documents log.
    EXPECT_EQ(LogLinesSince(ret.doc, mark), (Lines{TraceOf(call, "FLNXRET"), AbortLine(message)}));
    EXPECT_EQ(Markup(ret.doc), markup);
  }
  // The older Donatarias entry traces as the newer one, with the standard legend.
  Withholding ret;
  const std::size_t mark = ret.doc.Log.GetLogText().size();
  complements::AddDonatarias(ret.doc, "2020-01-15", "55");
  const Lines lines = LogLinesSince(ret.doc, mark);
  // Trace and abort line only; the legend is checked by its opening words alone.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("|>|FLNXRET_AddDonatarias11|55|2020-01-15|Este comprobante ampara un donativo,"))
      << lines[0];
  EXPECT_EQ(lines[1], AbortLine("(AddDonatarias11" + only40));
}

// Replacing the whole document with its own markup must clear the INE cursor, which pointed into
// the old tree. It must also move LiveComplemento to the new tree's Complemento.
TEST(ComplementRefusals, AfterAWholeDocumentReplacementTheEntityIsForgotten) {
  auto doc = NewCfdi();
  Perform(*doc, SampleOf("SetINE11"));
  ASSERT_TRUE(doc->CurrentIneEntidad);
  // The markup fed back is the document's own, so the new tree holds the same INE with its entity.
  timbrado::SetCompleteXML(*doc, Markup(*doc));
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  // Cleared even though the new tree holds an ine:Entidad.
  EXPECT_FALSE(doc->CurrentIneEntidad);

  // A root goes to the new document's Complemento, after the INE it brought and the stamp's
  // placeholder the replacement adds.
  Perform(*doc, SampleOf("SetDivisas10"));
  // The new Complemento holds the INE carried over, then the stamp placeholder the replacement
  // adds, then the new root. On a fresh document the placeholder comes first instead, as the shape
  // tests show.
  EXPECT_EQ(ChildNames(FindElementByName("cfdi:Complemento", doc->Dom.get())),
            (Lines{"ine:INE", "tfd:TimbreFiscalDigital", "divisas:Divisas"}));
  // Builders must write into the new tree; a stale pointer would put roots into the discarded one.
  EXPECT_EQ(doc->LiveComplemento, FindElementByName("cfdi:Complemento", doc->Dom.get()));

  // The INE root is found, so the adder passes its first check and refuses for the empty cursor,
  // with the no-entity message.
  Perform(*doc, SampleOf("INE11AddEntidadContabilidad"));
  EXPECT_EQ(doc->State.AbortText.Text(),
            "INE11AddEntidadContabilidad descartado; no se ha agregado una Entidad usando INE11AddEntidad o SetINE11");
}

}  // namespace
}  // namespace flnx::test
