// The withholding complement builders' refusals (each message exact, the document aborted and
// its tree unchanged) and the rules by which their arguments make groups and attributes.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "document/namespaces.h"
#include "flnx/cfdi40.h"
#include "retenciones_complements_test.h"

namespace flnx::test {
namespace {

using Names = std::vector<std::string>;

// The long name the detail builder uses in its abort messages and trace lines. It differs from the
// export's own name, which lacks the "Servicios" parts.
const std::string kDetail = "AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio";
// Sixteen arguments, matching the detail export's arity, which Invoke asserts. The trace lines
// expected below show them as "|03|01|||2024-05-10|1.00|" followed by ten empty fields.
const Args kDetailArgs{"03", "01", "", "", "2024-05-10", "1.00", "", "", "", "", "", "", "", "", "", ""};

// Looks the handle up in the registry and searches its whole DOM for the first element with this
// qualified name. The returned node is read again after later builder calls.
xml::Node El(FLNX_HANDLE h, const std::string& name) {
  return FindElementByName(name, timbrado::FindDocument(h)->Dom.get());
}

Names Children(xml::Node element) { return ChildNames(element); }

// The last `count` lines of the document's log.
Names LogTail(FLNX_HANDLE h, std::size_t count) {
  const Names all = LogLinesSince(*timbrado::FindDocument(h), 0);
  return Names(all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
}

// Each case starts on a fresh document with the body. `before` prepares the refusal, the markup is
// snapshotted, and then one step runs. The test expects the exact abort text, the same markup, and
// two closing log lines: the call's trace, then its Error.Abort line.
TEST(RetencionesComplementRefusals, MessagesAbortAndAnUnchangedTree) {
  struct Case {
    std::string what;
    std::function<void(FLNX_HANDLE)> before;  // on a fresh withholding document
    Step call;
    std::string message;
  };
  const Args premios{"18", "1", "1", "0"};
  const std::vector<Case> cases = {
      {"second call", [](FLNX_HANDLE h) { FLNXRET_SetComplementoPremios10(h, "18", "5", "5", "0"); },
       {Via<FLNXRET_SetComplementoPremios10>, premios},
       "(SetComplementoPremios10) Operacion descartada. Previamente ya se llamo al metodo SetComplementoPremios10"},
      {"second call with children",
       [](FLNX_HANDLE h) {
         // A first Planes de retiro call that fills one group, so the root already has children.
         // The refused second call then goes through the Retenciones_ export with nineteen
         // placeholder arguments. Its message still names SetComplementoPlanesderetiro11.
         FLNXRET_SetComplementoPlanesderetiro11(h, "NO", "", "0", "NO", "", "", "", "NO", "", "", "a", "1", "", "", "",
                                                "", "", "", "");
       },
       {Via<Retenciones_SetComplementoPlanesderetiro11>, Args(19, "x")},
       "(SetComplementoPlanesderetiro11) Operacion descartada. Previamente ya se llamo al metodo "
       "SetComplementoPlanesderetiro11"},
      {"detail before the root", [](FLNX_HANDLE) {},
       {Via<FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio>, kDetailArgs},
       "(" + kDetail + ") Operacion descartada. Tip: Llamar antes SetComplementoPlataformasTecnologicas10"},
      {"root of another version",
       [](FLNX_HANDLE h) { timbrado::FindDocument(h)->State.Version = "2.1"; },
       {Via<FLNXRET_SetComplementoSectorFinanciero10>, {"1", "", "D"}},
       "(SetComplementoSectorFinanciero10) Operacion descartada. Metodo valido unicamente para version Retenciones20"},
      {"detail of another version",
       [](FLNX_HANDLE h) {
         // The PlataformasTecnologicas root exists before the version is blanked. The detail is
         // therefore refused for the version, not for a missing root.
         FLNXRET_SetComplementoPlataformasTecnologicas10(h, "05", "1", "0", "0", "0", "0", "0", "0", "");
         timbrado::FindDocument(h)->State.Version = "";
       },
       {Via<FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio>, kDetailArgs},
       "(" + kDetail + ") Operacion descartada. Metodo valido unicamente para version Retenciones20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetDoc doc;
    FillBody(doc);
    c.before(doc);
    // Guards the setup: if `before` had already aborted, the abort checked after the step would
    // prove nothing.
    ASSERT_FALSE(doc.Head().State.Aborted);
    const std::string before = Markup(doc.Head());
    doc.Run({c.call});
    EXPECT_TRUE(doc.Head().State.Aborted);
    EXPECT_EQ(doc.Head().State.AbortText.Text(), c.message);
    EXPECT_EQ(Markup(doc.Head()), before);
    const Names tail = LogTail(doc, 2);
    // rfind at position 0 tests for a prefix. The Retenciones_ export in the second case is also
    // expected to trace under FLNXRET_.
    EXPECT_EQ(tail[0].rfind("|>|FLNXRET_", 0), 0u) << tail[0];
    EXPECT_EQ(tail[1], "|*|Error.Abort|" + c.message + "|*|");
    // Aborted, the document takes no more complements: a later call only records itself.
    FLNXRET_SetComplementoOperacionesconderivados10(doc, "1", "2");
    // Once aborted, a builder call only writes its trace line with its arguments. No Error line
    // follows it, and the tree stays as it was.
    EXPECT_EQ(LogTail(doc, 1), Names{"|>|FLNXRET_SetComplementoOperacionesconderivados10|1|2|<|"});
    EXPECT_EQ(Markup(doc.Head()), before);
  }
}

TEST(RetencionesComplementRefusals, ACfdiHandleAndARefusedDocument) {
  // A CFDI document: the trace line under FLNX_, then the refusal by the builder's own name.
  FLNX_HANDLE cfdi = FLNX_NewWithLog("4.0", "");
  const std::string before = Markup(*timbrado::FindDocument(cfdi));
  // A CFDI 4.0 handle is passed to the withholding detail builder. The refusal uses the version
  // message, and the trace line carries the FLNX_ prefix with the builder's long name.
  Invoke(FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio, cfdi, kDetailArgs);
  EXPECT_EQ(timbrado::FindDocument(cfdi)->State.AbortText.Text(),
            "(" + kDetail + ") Operacion descartada. Metodo valido unicamente para version Retenciones20");
  EXPECT_EQ(LogTail(cfdi, 2)[0], "|>|FLNX_" + kDetail + "|03|01|||2024-05-10|1.00|||||||||||<|");
  EXPECT_EQ(Markup(*timbrado::FindDocument(cfdi)), before);
  FLNX_Free(cfdi);

  FLNX_HANDLE other = FLNX_NewWithLog("4.0", "");
  // Even with every argument empty, a root builder on a CFDI handle is refused with the same
  // version message.
  FLNXRET_SetComplementoDividendos10(other, "", "", "", "", "", "", "", "", "");
  EXPECT_EQ(timbrado::FindDocument(other)->State.AbortText.Text(),
            "(SetComplementoDividendos10) Operacion descartada. Metodo valido unicamente para version Retenciones20");
  FLNX_Free(other);

  // A withholding document whose version was refused only records the calls.
  RetDoc refused("", "1.0");
  const std::string abort = refused.Head().State.AbortText.Text();
  FLNXRET_SetComplementoPremios10(refused, "18", "1", "1", "0");
  Invoke(FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio, refused, kDetailArgs);
  EXPECT_EQ(LogTail(refused, 2), (Names{"|>|FLNXRET_SetComplementoPremios10|18|1|1|0|<|",
                                        "|>|FLNXRET_" + kDetail + "|03|01|||2024-05-10|1.00|||||||||||<|"}));
  // Later calls on an already aborted document leave the first abort text in place.
  EXPECT_EQ(refused.Head().State.AbortText.Text(), abort);
}

TEST(RetencionesComplementRules, RootsDeclareLogAndPlaceTheComplemento) {
  RetDoc doc;
  FillBody(doc);
  // The Addenda exists before any complement. The checks below show that the Complemento is
  // inserted ahead of it, so the Addenda stays the last child.
  FLNXRET_SetAddendaXml(doc, "<a/>");
  FLNXRET_SetComplementoEnajenaciondeAcciones10(doc, "", "", "");
  // The first complement's Complemento goes before the Addenda; an empty call makes the root with
  // its Version alone; two trace lines: the builder's, then its namespace declaration.
  const xml::Node root = El(doc, "retenciones:Retenciones");
  EXPECT_EQ(Children(root).back(), "retenciones:Addenda");
  EXPECT_EQ(Children(root)[Children(root).size() - 2], "retenciones:Complemento");
  EXPECT_EQ(AttributeNames(El(doc, "enajenaciondeacciones:EnajenaciondeAcciones")), (Names{"Version"}));
  // The first complement root logs two lines: the builder's trace, then an AddNameSpace trace with
  // prefix, namespace and schema location.
  EXPECT_EQ(LogTail(doc, 2),
            (Names{"|>|FLNXRET_SetComplementoEnajenaciondeAcciones10||||<|",
                   "|>|FLNXRET_AddNameSpace|xmlns:enajenaciondeacciones|"
                   "http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones|"
                   "http://www.sat.gob.mx/esquemas/retencionpago/1/enajenaciondeacciones/enajenaciondeacciones.xsd|<|"}));
  // A root that already declares the prefix keeps its declaration and schema location.
  timbrado::AddNameSpace(doc.Head(), "xmlns:premios", "urn:other", "urn:other o.xsd");
  // Snapshot of the schema location, so it can be checked unchanged after a builder whose prefix
  // is already declared.
  const std::string location = GetAttributeValue(root, "xsi:schemaLocation");
  // " 18 " is trimmed to "18", the all-blank second argument gives MontTotPago as an empty
  // attribute, and the empty third argument gives no attribute. "0" fills MontTotPagoExent.
  FLNXRET_SetComplementoPremios10(doc, " 18 ", "  ", "", "0");
  EXPECT_EQ(GetAttributeValue(root, "xmlns:premios"), "urn:other");
  EXPECT_EQ(GetAttributeValue(root, "xsi:schemaLocation"), location);
  // Trimmed values; blanks give an empty attribute, an empty argument none.
  const xml::Node premios = El(doc, "premios:Premios");
  EXPECT_EQ(AttributeNames(premios), (Names{"Version", "EntidadFederativa", "MontTotPago", "MontTotPagoExent"}));
  EXPECT_EQ(GetAttributeValue(premios, "EntidadFederativa"), "18");
  EXPECT_EQ(GetAttributeValue(premios, "MontTotPago"), "");
  // Both roots share one Complemento, in the order they were built.
  EXPECT_EQ(Children(El(doc, "retenciones:Complemento")),
            (Names{"enajenaciondeacciones:EnajenaciondeAcciones", "premios:Premios"}));
}

TEST(RetencionesComplementRules, GroupsOfTheComplementsWithChildren) {
  RetDoc doc;
  FillBody(doc);
  // Dividendos: argument 9 alone makes a single Remanente.
  FLNXRET_SetComplementoDividendos10(doc, "", "", "", "", "", "", "", "", "0.5");
  EXPECT_EQ(Children(El(doc, "dividendos:Dividendos")), (Names{"dividendos:Remanente"}));
  // Fideicomiso: every argument empty still gives the whole tree, without attributes.
  FLNXRET_SetComplementoFideicomisonoempresarial10(doc, "", "", "", "", "", "", "", "", "", "");
  const xml::Node fideicomiso = El(doc, "fideicomisonoempresarial:Fideicomisonoempresarial");
  EXPECT_EQ(Children(fideicomiso),
            (Names{"fideicomisonoempresarial:IngresosOEntradas", "fideicomisonoempresarial:DeduccOSalidas",
                   "fideicomisonoempresarial:RetEfectFideicomiso"}));
  EXPECT_EQ(Children(El(doc, "fideicomisonoempresarial:IngresosOEntradas")),
            (Names{"fideicomisonoempresarial:IntegracIngresos"}));
  EXPECT_EQ(Children(El(doc, "fideicomisonoempresarial:DeduccOSalidas")),
            (Names{"fideicomisonoempresarial:IntegracEgresos"}));
  EXPECT_EQ(AttributeNames(fideicomiso), (Names{"Version"}));
  for (const char* name : {"IngresosOEntradas", "IntegracIngresos", "DeduccOSalidas", "IntegracEgresos",
                           "RetEfectFideicomiso"})
    EXPECT_TRUE(AttributeNames(El(doc, std::string("fideicomisonoempresarial:") + name)).empty()) << name;
  // Pagos a extranjeros: the Beneficiario's ConceptoPago and DescripcionConcepto from arguments 8
  // and 9, a group of blanks made with empty values.
  FLNXRET_SetComplementoPagosaextranjeros10(doc, "SI", " ", "NB-CONCEPTO", "NB-DESC", "", "", "", "B-CONCEPTO",
                                            "B-DESC");
  const xml::Node no = El(doc, "pagosaextranjeros:NoBeneficiario");
  const xml::Node si = El(doc, "pagosaextranjeros:Beneficiario");
  EXPECT_EQ(Children(El(doc, "pagosaextranjeros:Pagosaextranjeros")),
            (Names{"pagosaextranjeros:NoBeneficiario", "pagosaextranjeros:Beneficiario"}));
  EXPECT_EQ(GetAttributeValue(no, "PaisDeResidParaEfecFisc"), "");
  EXPECT_EQ(GetAttributeValue(no, "ConceptoPago"), "NB-CONCEPTO");
  EXPECT_EQ(AttributeNames(si), (Names{"ConceptoPago", "DescripcionConcepto"}));
  EXPECT_EQ(GetAttributeValue(si, "ConceptoPago"), "B-CONCEPTO");
  EXPECT_EQ(GetAttributeValue(si, "DescripcionConcepto"), "B-DESC");
  // Planes de retiro 1.1: empty triples are skipped, each triple tested on its own.
  FLNXRET_SetComplementoPlanesderetiro11(doc, "NO", "", "0", "NO", "", "", "", "NO", "", "", "", "", "", "", "", "",
                                         "c", "3.00", "RFC3");
  const xml::Node planes = El(doc, "planesderetiro11:Planesderetiro");
  ASSERT_EQ(Children(planes), (Names{"planesderetiro11:AportacionesODepositos"}));
  EXPECT_EQ(GetAttributeValue(planes.FirstChildElement(), "TipoAportacionODeposito"), "c");
  EXPECT_EQ(GetAttributeValue(planes.FirstChildElement(), "RFCFiduciaria"), "RFC3");
  EXPECT_FALSE(doc.Head().State.Aborted);
}

TEST(RetencionesComplementRules, ServiceDetailsShareOneContainerAndEachChildStandsAlone) {
  RetDoc doc;
  FillBody(doc);
  // With every argument empty the root carries only Version, and no Servicios container exists
  // yet.
  FLNXRET_SetComplementoPlataformasTecnologicas10(doc, "", "", "", "", "", "", "", "", "");
  const xml::Node root = El(doc, "plataformasTecnologicas:ServiciosPlataformasTecnologicas");
  EXPECT_EQ(AttributeNames(root), (Names{"Version"}));
  EXPECT_TRUE(Children(root).empty());

  // Arguments 7 to 11 fill the transferred tax and arguments 14 and 16 the commission, so this
  // detail gets both children with those Base and Importe values.
  FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio(
      doc, "01", "", "", "", "", "", "B-IMP", "02", "Tasa", "0.160000", "I-IMP", "", "", "B-COM", "", "I-COM");
  // Through the Retenciones_ export, only argument 13 is filled. The resulting
  // ContribucionGubernamental carries that single attribute.
  Retenciones_AddComplementoPlataformasTecnologicas10DetallesDelServicio(doc, "02", "", "", "", "", "", "", "", "", "",
                                                                         "", "", "09", "", "", "");
  // An all-empty detail is still added, as a bare element with no attributes or children.
  FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio(doc, "", "", "", "", "", "", "", "", "", "", "",
                                                                     "", "", "", "", "");
  // All three details sit in the one Servicios container, which the first detail created.
  EXPECT_EQ(Children(root), (Names{"plataformasTecnologicas:Servicios"}));
  const xml::Node servicios = root.FirstChildElement();
  ASSERT_EQ(Children(servicios).size(), 3u);
  const xml::Node first = servicios.FirstChildElement();
  const xml::Node second = first.NextSiblingElement();
  const xml::Node third = second.NextSiblingElement();
  EXPECT_EQ(GetAttributeValue(first, "FormaPagoServ"), "01");
  EXPECT_EQ(Children(first), (Names{"plataformasTecnologicas:ImpuestosTrasladadosdelServicio",
                                    "plataformasTecnologicas:ComisionDelServicio"}));
  const xml::Node impuestos = first.FirstChildElement();
  const xml::Node comision = impuestos.NextSiblingElement();
  EXPECT_EQ(GetAttributeValue(impuestos, "Base"), "B-IMP");
  EXPECT_EQ(GetAttributeValue(impuestos, "Importe"), "I-IMP");
  EXPECT_EQ(GetAttributeValue(comision, "Base"), "B-COM");
  EXPECT_EQ(GetAttributeValue(comision, "Importe"), "I-COM");
  EXPECT_EQ(Children(second), (Names{"plataformasTecnologicas:ContribucionGubernamental"}));
  EXPECT_EQ(AttributeNames(second.FirstChildElement()), (Names{"EntidadDondePagaLaContribucion"}));
  EXPECT_TRUE(Children(third).empty());
  EXPECT_TRUE(AttributeNames(third).empty());
  // The detail traces its own long name and declares nothing.
  EXPECT_EQ(LogTail(doc, 1), Names{"|>|FLNXRET_" + kDetail + "|||||||||||||||||<|"});
  EXPECT_FALSE(doc.Head().State.Aborted);
}

}  // namespace
}  // namespace flnx::test
