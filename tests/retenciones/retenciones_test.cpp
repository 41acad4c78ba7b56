// The withholding document: creation (accepted and refused versions, its log, the live tree, the
// detached copies), release, and its seven node builders with the edge cases of each: the date
// keyword, removed attributes, the recipient's national/foreign rule, repeated calls, placement of
// the related documents, a CFDI document handed to them and a refused document.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "document/document_registry.h"
#include "document/results.h"
#include "foundation/dom_helpers.h"
#include "foundation/text_ops.h"
#include "retenciones/retenciones_builders.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_lifecycle.h"
#include "support/test_support.h"

namespace flnx::retenciones {
namespace {

using test::AttributeNames;
using test::ChildNames;
using test::LogLinesSince;
using Names = std::vector<std::string>;

// The deleter hands the document back to ReleaseRetencionesDocument, so every RetPtr that still
// owns its document releases it through the library at scope end.
struct Release {
  void operator()(RetencionesDocument* doc) const { ReleaseRetencionesDocument(*doc); }
};
using RetPtr = std::unique_ptr<RetencionesDocument, Release>;

// Defaults give an accepted version with no log file and brand 2; the created pointer is cast to
// the withholding type before ownership is taken.
RetPtr NewRet(const std::string& version = "2.0", const std::string& log = "", int brand = 2) {
  return RetPtr(static_cast<RetencionesDocument*>(CreateRetencionesDocument(brand, version, log)));
}

// Returns the first element of that name in the document's Dom, so the document needs a Dom;
// refused documents have none.
xml::Node El(const timbrado::TimbradoBase& doc, const std::string& name) {
  return FindElementByName(name, doc.Dom.get());
}

// A log's lines, memory text (LF) or file (CR LF).
std::vector<std::string> Lines(const std::string& text) {
  // Only newline-terminated lines are returned and a trailing CR is stripped, so "a\r\nb" gives
  // {"a"} and memory and file logs compare the same way.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(RetencionesCreation, LiveTreeLogAndDetachedCopies) {
  test::TempDir dir;
  const std::string log = dir / "r.log";
  // The old text must be gone from the file after creation, as checked below.
  test::WriteBytes(log, "old content");
  auto doc = NewRet("2.0", log);
  ASSERT_TRUE(doc);
  // The registry maps the pointer back to this same document.
  EXPECT_EQ(timbrado::FindDocument(doc.get()), doc.get());
  EXPECT_EQ(doc->DocumentKind, 2);
  EXPECT_EQ(doc->RootName, "retenciones:Retenciones");
  EXPECT_EQ(doc->NsPrefix, "retenciones:");
  xml::Node root = test::Root(*doc);
  EXPECT_EQ(AttributeNames(root), (Names{"xmlns:retenciones", "xmlns:xsi", "xsi:schemaLocation", "Version"}));
  EXPECT_EQ(ChildNames(root), (Names{"retenciones:Emisor", "retenciones:Receptor", "retenciones:Periodo",
                                     "retenciones:Totales"}));
  for (const char* inner : {"retenciones:Emisor", "retenciones:Receptor", "retenciones:Periodo", "retenciones:Totales"}) {
    EXPECT_EQ(El(*doc, inner).ChildCount(), 0u) << inner;
    EXPECT_TRUE(El(*doc, inner).Attributes().empty()) << inner;
  }
  // The head's copies are detached and bare; every prototype is the first template element of its
  // name without children, a complement root with its three template attributes.
  EXPECT_FALSE(doc->LiveComplemento.Parent());
  EXPECT_EQ(doc->LiveComplemento.Name(), "retenciones:Complemento");
  EXPECT_EQ(doc->LiveComplemento.ChildCount(), 0u);
  EXPECT_EQ(doc->AddendaElement.Name(), "retenciones:Addenda");
  EXPECT_EQ(GetAttributeValue(doc->TfdPrototype, "UUID"), "00000000-0000-0000-0000-000000000000");
  // Each prototype is named after its source, is childless, and carries Version as its last
  // attribute when it has any.
  for (std::size_t i = 0; i < kRetencionesPrototypeCount; ++i) {
    const xml::Node& p = doc->Prototypes[i];
    const auto which = static_cast<RetencionesPrototype>(i);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.Name(), RetencionesPrototypeSource(which));
    EXPECT_EQ(p.ChildCount(), 0u);
    if (!AttributeNames(p).empty()) {
      EXPECT_EQ(AttributeNames(p).back(), "Version") << p.Name();
    }
  }
  EXPECT_EQ(GetAttributeValue(doc->Prototype(RetencionesPrototype::planesderetiro11_Planesderetiro), "Version"), "1.1");

  const std::string file = test::ReadBytes(log);
  EXPECT_EQ(file.find("old content"), std::string::npos);
  const auto lines = Lines(file);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "|*|Instance|Base|*|");
  EXPECT_EQ(lines[1].rfind("|*|FLNXRET|", 0), 0u);
  EXPECT_EQ(lines[7], "|*|Instance|Workflow|*|");
  EXPECT_EQ(lines[8], "|>|FLNXRET_NewWithLog|2.0|" + log + "|<|");
}

TEST(RetencionesCreation, RefusedVersionsGiveAGatedDocumentThatOnlyTraces) {
  // Only the exact text "2.0" is accepted: padded, empty, "2.00" and other versions are all
  // refused.
  for (const char* version : {"2.0 ", " 2.0", "", "2.00", "1.0", "4.0"}) {
    SCOPED_TRACE(std::string("version '") + version + "'");
    auto doc = NewRet(version);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->State.ResultCode, -1);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_FALSE(doc->Dom);
    EXPECT_EQ(timbrado::GetValue(*doc, 1), "FLNX_ERROR_UNKVER");
    EXPECT_EQ(doc->State.StatusText, "Version no soportada en esta libreria");
    const std::string message =
        std::string("(FLNXRETNew) Operacion descartada. Version de Retenciones no soportada en esta libreria: ") + version;
    EXPECT_EQ(doc->State.AbortText, message);
    const auto lines = Lines(doc->Log.GetLogText());
    // A refused document logs exactly ten lines: eight of setup, the call trace and the abort
    // line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[8], "|>|FLNXRET_New|" + std::string(version) + "|<|");
    EXPECT_EQ(lines[9], "|*|Error.Abort|" + message + "|*|");
    for (const auto& p : doc->Prototypes) EXPECT_FALSE(p);
    // Builders on a refused document still log their trace line, but the first abort text stays.
    SetRetencionesEmisor_ret20(*doc, "A", "B", "C");
    SetRetencionesReceptor_ret20(*doc, "Nacional", "R", "", "", "", "", "");
    EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNXRET_SetRetencionesReceptor|Nacional|R||||||<|");
    EXPECT_EQ(doc->State.AbortText, message);
  }
}

TEST(RetencionesCreation, BrandsDifferOnlyInCodeAndTag) {
  auto legacy = NewRet("2.0", "", 1);
  auto current = NewRet("2.0", "", 2);
  EXPECT_EQ(legacy->BrandCode, 1);
  EXPECT_EQ(legacy->BrandTag, "Selvanix");
  EXPECT_EQ(current->BrandTag, "FLNX");
  // Both brands produce identical markup, and the brand does not change the creation trace label.
  EXPECT_EQ(test::Markup(*legacy), test::Markup(*current));
  EXPECT_EQ(Lines(legacy->Log.GetLogText())[8], "|>|FLNXRET_New|2.0|<|");
}

TEST(RetencionesRelease, WritesTheWorkflowLineAndTheResults) {
  test::TempDir dir;
  auto doc = NewRet("2.0", dir / "f.log");
  // Ownership is taken from the RetPtr so its deleter does not release the document a second time.
  RetencionesDocument* raw = doc.release();
  ReleaseRetencionesDocument(*raw);
  EXPECT_EQ(timbrado::FindDocument(raw), nullptr);
  const std::string log = test::ReadBytes(dir / "f.log");
  const auto free = log.find("|*|Free|Workflow|*|");
  ASSERT_NE(free, std::string::npos);
  // The workflow part is freed before the base part, and the results block closes the log.
  EXPECT_LT(free, log.find("|*|Free|Base|*|"));
  EXPECT_NE(log.find("|*|RESULTADOS|END|*|"), std::string::npos);
}

// Builders -----------------------------------------------------------------------------------

TEST(RetencionesInfo, AttributesInOrderPlaceholdersAndTheDateKeyword) {
  auto doc = NewRet();
  // The folio is trimmed, the exact lowercase date keyword is replaced by a 19-character timestamp
  // also kept in State.Fecha, and Sello and NoCertificado get placeholder values; the trace logs
  // the raw arguments and is followed by a date line.
  SetRetencionesInfo_ret20(*doc, " F-1 ", "%zt_date", "91778", "14", "");
  xml::Node root = test::Root(*doc);
  EXPECT_EQ(AttributeNames(root),
            (Names{"xmlns:retenciones", "xmlns:xsi", "xsi:schemaLocation", "Version", "FolioInt", "Sello",
                   "NoCertificado", "Certificado", "FechaExp", "LugarExpRetenc", "CveRetenc"}));
  EXPECT_EQ(GetAttributeValue(root, "FolioInt"), "F-1");
  EXPECT_EQ(GetAttributeValue(root, "NoCertificado"), "12345678901234567890");
  const std::string fecha = GetAttributeValue(root, "FechaExp");
  EXPECT_EQ(fecha.size(), 19u);
  EXPECT_EQ(doc->State.Fecha, fecha);
  const auto lines = Lines(doc->Log.GetLogText());
  EXPECT_EQ(lines[lines.size() - 2], "|>|FLNXRET_SetRetencionesInfo_ret20| F-1 |%zt_date|91778|14||<|");
  EXPECT_EQ(lines.back(), "|>|FLNXRET_SetComprobanteFecha|" + fecha + "|<|");

  // The keyword in capitals is a date like any other; a second call overwrites, empty removes.
  SetRetencionesInfo_ret20(*doc, "", " %ZT_DATE ", "", "", "Desc");
  EXPECT_EQ(GetAttributeValue(root, "FechaExp"), "%ZT_DATE");
  EXPECT_EQ(doc->State.Fecha, " %ZT_DATE ");
  EXPECT_FALSE(root.HasAttribute("FolioInt"));
  EXPECT_FALSE(root.HasAttribute("LugarExpRetenc"));
  EXPECT_EQ(GetAttributeValue(root, "Sello"), ".");
  EXPECT_EQ(GetAttributeValue(root, "DescRetenc"), "Desc");
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNXRET_SetRetencionesInfo_ret20|| %ZT_DATE |||Desc|<|");
}

TEST(RetencionesBody, EmisorPeriodoTotalesFilledInPlaceAndRepeatable) {
  auto doc = NewRet();
  SetRetencionesEmisor_ret20(*doc, "EKU9003173C9", "ESCUELA", "601");
  // The second Emisor call overwrites in place: the empty name removes NomDenRazSocE and " 603 "
  // is stored trimmed.
  SetRetencionesEmisor_ret20(*doc, "EKU9003173C9", "", " 603 ");
  SetRetencionesPeriodo_ret20(*doc, "1", "12", "2024");
  AddRetencionesTotalesImpRetenidos_ret20(*doc, "10", "001", "1", "01");
  AddRetencionesTotalesImpRetenidos_ret20(*doc, "20", "002", "2", "02");
  AddRetencionesTotalesImpRetenidos_ret20(*doc, "30", "003", "3", "03");
  // The two empty arguments add no attributes, leaving four on Totales; the three ImpRetenidos
  // children stay in call order.
  SetRetencionesTotales_ret20(*doc, "100", "0", "100", "6", "", "");
  EXPECT_EQ(El(*doc, "retenciones:Emisor").Xml().find("NomDenRazSocE"), std::string::npos);
  EXPECT_EQ(GetAttributeValue(El(*doc, "retenciones:Emisor"), "RegimenFiscalE"), "603");
  EXPECT_EQ(AttributeNames(El(*doc, "retenciones:Periodo")), (Names{"MesIni", "MesFin", "Ejercicio"}));
  xml::Node totales = El(*doc, "retenciones:Totales");
  EXPECT_EQ(AttributeNames(totales), (Names{"MontoTotOperacion", "MontoTotGrav", "MontoTotExent", "MontoTotRet"}));
  std::vector<std::string> bases;
  for (xml::Node c = totales.FirstChildElement(); c; c = c.NextSiblingElement()) bases.push_back(GetAttributeValue(c, "BaseRet"));
  EXPECT_EQ(bases, (Names{"10", "20", "30"}));
  EXPECT_EQ(AttributeNames(totales.FirstChildElement()), (Names{"BaseRet", "ImpuestoRet", "MontoRet", "TipoPagoRet"}));
  const auto lines = Lines(doc->Log.GetLogText());
  EXPECT_EQ(lines[9], "|>|FLNXRET_SetRetencionesEmisor|EKU9003173C9|ESCUELA|601|<|");
  EXPECT_FALSE(doc->State.Aborted);
}

const std::string kNotBoth =
    "(SetRetencionesReceptor_ret20) Operacion descartada. El Receptor solo puede ser Nacional o Extranjero, no ambos";
const std::string kAgain = "(SetRetencionesReceptor_ret20) Operacion descartada. Llamada previa a metodo SetRetencionesReceptor";

TEST(RetencionesReceptor, NationalForeignBothAndBlanks) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string refusal;   // empty: accepted
    std::string receptor;  // the Receptor's markup afterwards, without namespace declarations
  };
  const Case cases[] = {
      {"national", {"Nacional", "XAXX010101000", "PUBLICO", "", "52000", "", ""}, "",
       R"(<retenciones:Receptor NacionalidadR="Nacional"><retenciones:Nacional RfcR="XAXX010101000" NomDenRazSocR="PUBLICO" DomicilioFiscalR="52000"/></retenciones:Receptor>)"},
      {"foreign", {"Extranjero", "", "", "", "", "998877", "WORLD"}, "",
       R"(<retenciones:Receptor NacionalidadR="Extranjero"><retenciones:Extranjero NumRegIdTribR="998877" NomDenRazSocR="WORLD"/></retenciones:Receptor>)"},
      {"only the nationality: an empty Nacional", {"Nacional", "", "", "", "", "", ""}, "",
       R"(<retenciones:Receptor NacionalidadR="Nacional"><retenciones:Nacional/></retenciones:Receptor>)"},
      {"a foreign name of blanks counts", {"Extranjero", "", "", "", "", "", "   "}, "",
       R"(<retenciones:Receptor NacionalidadR="Extranjero"><retenciones:Extranjero NomDenRazSocR=""/></retenciones:Receptor>)"},
      {"both: refused, the nationality stays", {"Nacional", "XAXX010101000", "", "", "", "998877", ""}, kNotBoth,
       R"(<retenciones:Receptor NacionalidadR="Nacional"/>)"},
      {"a national blank and a foreign one", {"", " ", "", "", "", "", " "}, kNotBoth,
       R"(<retenciones:Receptor/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = NewRet();
    const auto& a = c.args;
    SetRetencionesReceptor_ret20(*doc, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    EXPECT_EQ(doc->State.Aborted, !c.refusal.empty());
    if (!c.refusal.empty()) EXPECT_EQ(doc->State.AbortText, c.refusal);
    std::string markup = El(*doc, "retenciones:Receptor").Xml();
    // The namespace declaration that Xml() adds to an element serialised alone is removed so the
    // markup compares short.
    ReplaceFirst(markup, " xmlns:retenciones=\"http://www.sat.gob.mx/esquemas/retencionpago/2\"", "");
    EXPECT_EQ(markup, c.receptor);
  }
}

TEST(RetencionesReceptor, ASecondCallIsRefusedWhateverItAsksFor) {
  auto doc = NewRet();
  SetRetencionesReceptor_ret20(*doc, "Nacional", "XAXX010101000", "", "", "", "", "");
  const std::string before = test::Markup(*doc);
  // A second call is refused even for a different nationality, leaving the markup unchanged and
  // the abort line last in the log.
  SetRetencionesReceptor_ret20(*doc, "Extranjero", "", "", "", "", "998877", "WORLD");
  EXPECT_EQ(doc->State.AbortText, kAgain);
  EXPECT_EQ(test::Markup(*doc), before);
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|*|Error.Abort|" + kAgain + "|*|");
}

TEST(RetencionesRelacionados, BeforeTheEmisorAndOnce) {
  auto doc = NewRet();
  SetRetencionesEmisor_ret20(*doc, "EKU9003173C9", "ESCUELA", "601");
  SetRetencionesCfdiRetenRelacionados_ret20(*doc, "01", "5FB2822E-396D-4725-8521-CDC4BDD20CCF");
  // The related documents become the root's first child even when the Emisor was set before them,
  // and a second call is refused so only one element exists.
  EXPECT_EQ(ChildNames(test::Root(*doc)).front(), "retenciones:CfdiRetenRelacionados");
  EXPECT_EQ(AttributeNames(test::Root(*doc).FirstChildElement()), (Names{"TipoRelacion", "UUID"}));
  SetRetencionesCfdiRetenRelacionados_ret20(*doc, "02", "x");
  EXPECT_EQ(doc->State.AbortText,
            "(SetRetencionesCfdiRetenRelacionados_ret20) Operacion descartada. Llamada previa a metodo "
            "SetRetencionesCfdiRetenRelacionados");
  EXPECT_EQ(test::Occurrences(test::Markup(*doc), "<retenciones:CfdiRetenRelacionados"), 1u);
}

// Every builder with its arguments and trace line, to run on documents of every state.
struct Call {
  std::string trace;    // after "|>|" + prefix + "_"
  std::string refusal;  // the version refusal's message
  // Runs one builder with fixed arguments on any document type.
  std::function<void(timbrado::TimbradoBase&)> run;
};

std::vector<Call> EveryBuilder() {
  // Emisor and Receptor trace under names without _ret20; the other five trace under their full
  // names.
  const std::string v = ") Operacion descartada. Metodo valido unicamente para version Retenciones20";
  return {
      {"SetRetencionesInfo_ret20|F|2024-01-01T00:00:00|91778|14||<|", "(SetRetencionesInfo_ret20" + v,
       [](auto& d) { SetRetencionesInfo_ret20(d, "F", "2024-01-01T00:00:00", "91778", "14", ""); }},
      {"SetRetencionesEmisor|R|N|601|<|", "(SetRetencionesEmisor_ret20" + v,
       [](auto& d) { SetRetencionesEmisor_ret20(d, "R", "N", "601"); }},
      {"SetRetencionesReceptor|Nacional|R||||||<|", "(SetRetencionesReceptor_ret20" + v,
       [](auto& d) { SetRetencionesReceptor_ret20(d, "Nacional", "R", "", "", "", "", ""); }},
      {"SetRetencionesPeriodo_ret20|1|12|2024|<|", "(SetRetencionesPeriodo_ret20" + v,
       [](auto& d) { SetRetencionesPeriodo_ret20(d, "1", "12", "2024"); }},
      {"SetRetencionesTotales_ret20|1|0|1|0|||<|", "(SetRetencionesTotales_ret20" + v,
       [](auto& d) { SetRetencionesTotales_ret20(d, "1", "0", "1", "0", "", ""); }},
      {"AddRetencionesTotalesImpRetenidos_ret20|1|001|0|01|<|", "(AddRetencionesTotalesImpRetenidos_ret20" + v,
       [](auto& d) { AddRetencionesTotalesImpRetenidos_ret20(d, "1", "001", "0", "01"); }},
      {"SetRetencionesCfdiRetenRelacionados_ret20|01|U|<|", "(SetRetencionesCfdiRetenRelacionados_ret20" + v,
       [](auto& d) { SetRetencionesCfdiRetenRelacionados_ret20(d, "01", "U"); }},
  };
}

TEST(RetencionesBuilders, ACfdiDocumentIsTracedAsFlnxAndRefusedByVersion) {
  for (const Call& c : EveryBuilder()) {
    SCOPED_TRACE(c.trace);
    auto cfdi = test::NewCfdi();
    const std::string before = test::Markup(*cfdi);
    const std::size_t mark = cfdi->Log.GetLogText().size();
    c.run(*cfdi);
    // A CFDI document traces under the FLNX_ prefix, then refuses by version, leaving the markup
    // unchanged.
    EXPECT_EQ(LogLinesSince(*cfdi, mark), (Names{"|>|FLNX_" + c.trace, "|*|Error.Abort|" + c.refusal + "|*|"}));
    EXPECT_EQ(test::Markup(*cfdi), before);
  }
}

TEST(RetencionesBuilders, AnAbortedDocumentOnlyTraces) {
  auto doc = NewRet();
  SetRetencionesCfdiRetenRelacionados_ret20(*doc, "01", "U");
  // The second related-documents call aborts the document before the loop.
  SetRetencionesCfdiRetenRelacionados_ret20(*doc, "01", "U");
  ASSERT_TRUE(doc->State.Aborted);
  const std::string before = test::Markup(*doc);
  for (const Call& c : EveryBuilder()) {
    const std::size_t mark = doc->Log.GetLogText().size();
    c.run(*doc);
    // Once aborted, every builder logs only its trace line, with no further abort line and no
    // change to the markup.
    EXPECT_EQ(LogLinesSince(*doc, mark), (Names{"|>|FLNXRET_" + c.trace}));
  }
  EXPECT_EQ(test::Markup(*doc), before);
}

}  // namespace
}  // namespace flnx::retenciones
