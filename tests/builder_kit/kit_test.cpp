// The builder kit's engine, one table per kind of row field: every check kind refusing and
// passing, both placements, element text, optional and nested child groups, complement roots
// (namespace on the document root, none on the inserted root, also after a whole-document
// replacement), a held container the document lacks, update mode, cursors, the date keyword,
// hooks, a document of the other kind and a failure inside the call.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "builders/builders_test_util.h"
#include "document/builder_kit.h"
#include "document/complete_xml.h"
#include "document/concepto_builders.h"
#include "foundation/dom_helpers.h"
#include "foundation/text_ops.h"

namespace flnx {
namespace {

using namespace timbrado;
using namespace timbrado::kit;
using test::AttributeNames;
using test::ChildNames;
using test::LogLinesSince;
using Names = std::vector<std::string>;

// Every row in these tests makes a cfdi:CuentaPredial from this prototype, so the assertions look
// for that name.
constexpr auto kPredial = Proto<CfdiPrototype::CuentaPredial>;
constexpr Attr kNumero[] = {FromArg("Numero", 0)};

// Custom predicate for RefuseIf: it refuses only when argument 0 is exactly "no".
bool FirstArgIsNo(TimbradoBase&, Args args) { return args[0] == "no"; }

// A row adding a cfdi:CuentaPredial to the root, after one check.
Builder CheckedRow(const Check* check) {
  // .checks is a one-element span over the caller's check, so the check must outlive the Build
  // call.
  return Builder{.name = "Probe", .checks = {check, 1}, .prototype = kPredial, .parent = Root,
                 .attributes = kNumero};
}

// Each check kind is run with a condition that holds and, except the custom kind, with one that
// does not. A refusal must abort with the check's own message and leave the markup exactly as
// before.
TEST(KitChecks, EachKindRefusesWithItsMessageAndPassesOtherwise) {
  struct Case {
    const char* what;
    Check check;
    bool refuses;
  };
  // The conditions rely on the fresh document: cfdi:Emisor, cfdi:Receptor, cfdi:Conceptos and
  // cfdi:Complemento under the root, a set Conceptos reference and no current concept.
  const Case cases[] = {
      {"unset cursor", RefuseIfUnset(At<&CfdiDocument::CurrentConcepto>, "(Probe) m1"), true},
      {"set reference", RefuseIfUnset(At<&CfdiDocument::Conceptos>, "(Probe) m1"), false},
      {"child present", RefuseIfChild(Root, "cfdi:Emisor", "(Probe) m2"), true},
      {"child absent", RefuseIfChild(Root, "cfdi:Nada", "(Probe) m2"), false},
      {"child lacking", RefuseIfNoChild(Root, "cfdi:Nada", "(Probe) m3"), true},
      {"child there", RefuseIfNoChild(Root, "cfdi:Receptor", "(Probe) m3"), false},
      {"name exists", RefuseIfExists("cfdi:Conceptos", "(Probe) m4"), true},
      {"name new", RefuseIfExists("cfdi:Nada", "(Probe) m4"), false},
      {"name missing", RefuseIfMissing("cfdi:Nada", "(Probe) m5"), true},
      {"name found", RefuseIfMissing("cfdi:Emisor", "(Probe) m5"), false},
      {"predicate true", RefuseIf(FirstArgIsNo, "(Probe) m6"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = test::NewCfdi();
    const std::string before = test::Markup(*doc);
    // The refusing custom case needs "no" for its predicate. Every other case passes "7", which a
    // passing row must write as Numero.
    Build(*doc, CheckedRow(&c.check), {c.refuses && c.check.kind == Check::Kind::kCustom ? "no" : "7"});
    EXPECT_EQ(doc->State.Aborted, c.refuses);
    if (c.refuses) {
      EXPECT_EQ(doc->State.AbortText.Text(), c.check.message);
      EXPECT_EQ(test::Markup(*doc), before);
    } else {
      EXPECT_EQ(GetAttributeValue(FindChildByName(test::Root(*doc), "cfdi:CuentaPredial"), "Numero"), "7");
    }
  }
}

// The first listed sibling that is present wins, even when a later-listed one comes earlier in the
// document. Here cfdi:Receptor is chosen although cfdi:Emisor precedes it.
TEST(KitPlacement, BeforeTheFirstListedSiblingElseAppendedOrLeftOut) {
  constexpr std::string_view kBeforeReceptor[] = {"cfdi:Nada", "cfdi:Receptor", "cfdi:Emisor"};
  constexpr std::string_view kBeforeNothing[] = {"cfdi:Nada"};
  struct Case {
    std::span<const std::string_view> before;
    Placement placement;
    Names expected;  // the root's children afterwards
  };
  // With no listed sibling present, kBeforeElseAppend appends the element, while kBeforeOnly
  // leaves it out and the root keeps its four children.
  const Case cases[] = {
      {kBeforeReceptor, Placement::kBeforeElseAppend,
       {"cfdi:Emisor", "cfdi:CuentaPredial", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento"}},
      {kBeforeNothing, Placement::kBeforeElseAppend,
       {"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento", "cfdi:CuentaPredial"}},
      {kBeforeReceptor, Placement::kBeforeOnly,
       {"cfdi:Emisor", "cfdi:CuentaPredial", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento"}},
      {kBeforeNothing, Placement::kBeforeOnly,
       {"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento"}},
  };
  for (const Case& c : cases) {
    auto doc = test::NewCfdi();
    const Builder row{.name = "Probe", .prototype = kPredial, .parent = Root, .attributes = kNumero,
                      .before = c.before, .placement = c.placement,
                      .cursor = Ref<&CfdiDocument::CurrentComplementoConcepto>};
    Build(*doc, row, {"1"});
    EXPECT_EQ(ChildNames(test::Root(*doc)), c.expected);
    EXPECT_FALSE(doc->State.Aborted);
    // A row left out moves no cursor.
    EXPECT_EQ(static_cast<bool>(doc->CurrentComplementoConcepto), c.expected.size() == 5);
  }
}

TEST(KitWhen, ARowWithoutAGivenValueAddsNothingAndMovesNoCursor) {
  const Builder row{.name = "Probe", .prototype = kPredial, .parent = Root, .attributes = kNumero,
                    .cursor = Ref<&CfdiDocument::CurrentIneEntidad>, .when = AnyOf(0, 2)};
  // AnyOf(0, 2) covers arguments 0 and 1, as the third case shows. A single space counts as given,
  // so only two empty values skip the row.
  for (const auto& [a, b, made] : {std::tuple{"", "", false}, {" ", "", true}, {"", "x", true}}) {
    auto doc = test::NewCfdi();
    Build(*doc, row, {a, b});
    EXPECT_EQ(static_cast<bool>(FindChildByName(test::Root(*doc), "cfdi:CuentaPredial")), made);
    EXPECT_EQ(static_cast<bool>(doc->CurrentIneEntidad), made);
    EXPECT_FALSE(doc->State.Aborted);
  }
}

TEST(KitText, VerbatimOrTrimmedAndAnEmptyTextKeepsTheElement) {
  struct Case {
    Text text;
    std::string value;
    std::string expected;
  };
  // Trimming to nothing, or an empty value, still makes the element, just with empty text.
  const Case cases[] = {{Verbatim(0), "  a b ", "  a b "},
                        {TrimmedText(0), "  a b ", "a b"},
                        {Verbatim(0), "", ""},
                        {TrimmedText(0), "   ", ""}};
  for (const Case& c : cases) {
    auto doc = test::NewCfdi();
    const Builder row{.name = "Probe", .prototype = kPredial, .parent = Root, .text = c.text};
    Build(*doc, row, {c.value});
    xml::Node made = FindChildByName(test::Root(*doc), "cfdi:CuentaPredial");
    ASSERT_TRUE(made);
    EXPECT_EQ(made.Text(), c.expected);
  }
}

// cfdi:Parte > cfdi:InformacionAduanera (group of args 1-2) > cfdi:CuentaPredial (arg 2),
// and an always-made cfdi:InformacionAduanera.
constexpr Attr kPedimento1[] = {FromArg("NumeroPedimento", 1)};
// Parent index 0 hangs the CuentaPredial under the first child (the first InformacionAduanera)
// instead of under the Parte.
constexpr Attr kNumero2[] = {FromArg("Numero", 2)};
constexpr Attr kPedimentoFixed[] = {Fixed("NumeroPedimento", "fijo")};
// AnyOf(1, 2) makes the group when argument 1 or 2 is given, and AnyOf(2, 1) looks at argument 2
// alone. The third child has no condition and is always made.
constexpr Child kParteChildren[] = {
    {.prototype = Proto<CfdiPrototype::InformacionAduanera>, .attributes = kPedimento1, .when = AnyOf(1, 2)},
    {.prototype = kPredial, .parent = 0, .attributes = kNumero2, .when = AnyOf(2, 1)},
    {.prototype = Proto<CfdiPrototype::InformacionAduanera>, .attributes = kPedimentoFixed},
};
constexpr Attr kParteAttrs[] = {FromArg("ClaveProdServ", 0)};
constexpr Builder kParteRow{.name = "Probe", .prototype = Proto<CfdiPrototype::Parte>, .parent = Root,
                            .attributes = kParteAttrs, .children = kParteChildren};

TEST(KitChildren, GroupsAreMadeWhenAnyValueIsGivenBeforeTrimming) {
  struct Case {
    std::string a1, a2;
    std::string expected;  // the Parte's markup
  };
  // A one-space a1 makes the group and writes NumeroPedimento empty. An empty a1 with a2 "9" makes
  // the group without NumeroPedimento, holding the CuentaPredial.
  const Case cases[] = {
      {"", "", R"(<cfdi:Parte ClaveProdServ="X"><cfdi:InformacionAduanera NumeroPedimento="fijo"/></cfdi:Parte>)"},
      {" ", "", R"(<cfdi:Parte ClaveProdServ="X"><cfdi:InformacionAduanera NumeroPedimento=""/>)"
                R"(<cfdi:InformacionAduanera NumeroPedimento="fijo"/></cfdi:Parte>)"},
      {"", "9", R"(<cfdi:Parte ClaveProdServ="X"><cfdi:InformacionAduanera><cfdi:CuentaPredial Numero="9"/>)"
                R"(</cfdi:InformacionAduanera><cfdi:InformacionAduanera NumeroPedimento="fijo"/></cfdi:Parte>)"},
  };
  for (const Case& c : cases) {
    auto doc = test::NewCfdi();
    Build(*doc, kParteRow, {"X", c.a1, c.a2});
    std::string made = FindChildByName(test::Root(*doc), "cfdi:Parte").Xml();
    ReplaceFirst(made, " xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"", "");  // in scope from the root
    EXPECT_EQ(made, c.expected);
  }
}

TEST(KitChildren, ARowMakesAFortyDeepChainOfChildren) {
  constexpr std::size_t kDepth = 40;
  // Parent i - 1 links each child to the one before it, and -1 links the first to the row's own
  // element, giving a chain 40 deep below the CuentaPredial.
  constexpr auto kChain = [] {
    std::array<Child, kDepth> out{};
    for (std::size_t i = 0; i < kDepth; ++i)
      out[i] = {.prototype = Proto<CfdiPrototype::InformacionAduanera>, .parent = static_cast<int>(i) - 1};
    return out;
  }();
  const Builder row{.name = "Probe", .prototype = kPredial, .parent = Root, .children = kChain};
  auto doc = test::NewCfdi();
  Build(*doc, row, {});
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  std::size_t depth = 0;
  // Follows the first child element at each level, so the count equals the chain's depth.
  for (xml::Node n = FindChildByName(test::Root(*doc), "cfdi:CuentaPredial").FirstChildElement(); n;
       n = n.FirstChildElement())
    ++depth;
  EXPECT_EQ(depth, kDepth);
}

constexpr Attr kDivisasAttrs[] = {FromArg("tipoOperacion", 0)};
constexpr Builder kDivisasRoot{
    .name = "ProbeDivisas",
    .checks = {},
    .prototype = Proto<CfdiPrototype::divisas_Divisas>,
    .parent = LiveComplemento,
    .declares = {"divisas", "/divisas", "/sitio_internet/cfd/divisas/divisas.xsd"},
    .attributes = kDivisasAttrs};

TEST(KitComplementRoot, DeclaresOnTheDocumentRootAndNotOnTheComplement) {
  auto doc = test::NewCfdi();
  // The log length before the call, so LogLinesSince returns only this Build's lines: the call
  // trace with its arguments, then the AddNameSpace line.
  const std::size_t mark = doc->Log.GetLogText().size();
  Build(*doc, kDivisasRoot, {"venta"});
  xml::Node root = test::Root(*doc);
  EXPECT_EQ(GetAttributeValue(root, "xmlns:divisas"), "http://www.sat.gob.mx/divisas");
  EXPECT_NE(GetAttributeValue(root, "xsi:schemaLocation")
                .find(" http://www.sat.gob.mx/divisas http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd"),
            std::string::npos);
  xml::Node made = FindChildByName(doc->LiveComplemento, "divisas:Divisas");
  ASSERT_TRUE(made);
  // version comes from the prototype and precedes the attribute taken from the arguments.
  EXPECT_EQ(AttributeNames(made), (Names{"version", "tipoOperacion"}));
  EXPECT_EQ(made.NamespaceUri(), "http://www.sat.gob.mx/divisas");
  EXPECT_EQ(LogLinesSince(*doc, mark),
            (Names{"|>|FLNX_ProbeDivisas|venta|<|",
                   "|>|FLNX_AddNameSpace|xmlns:divisas|http://www.sat.gob.mx/divisas|"
                   "http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd|<|"}));
  // Saved and read again, the complement keeps its namespace through the root's declaration.
  const std::string saved = doc->Dom->Xml();
  // The serialized element carries no xmlns attribute, so its namespace comes from the root's
  // declaration alone.
  EXPECT_NE(saved.find(R"(<divisas:Divisas version="1.0" tipoOperacion="venta"/>)"), std::string::npos);
  xml::Document reread;
  ASSERT_TRUE(reread.LoadXml(saved));
  xml::Node again = FindElementByName("divisas:Divisas", &reread);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.NamespaceUri(), "http://www.sat.gob.mx/divisas");
}

TEST(KitComplementRoot, AfterAWholeDocumentReplacementLandsInTheNewComplemento) {
  auto doc = test::NewCfdi();
  AddConcepto_cfdi40(*doc, "1", "", "1", "H87", "", "x", "1", "1", "", "01");
  // Rebuilding the DOM from markup means LiveComplemento must be taken from the new tree, and
  // CurrentComplementoConcepto is expected unset afterwards.
  SetCompleteXML(*doc, test::Markup(*doc));
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  EXPECT_FALSE(doc->CurrentComplementoConcepto);
  Build(*doc, kDivisasRoot, {"compra"});
  xml::Node live = FindElementByName("cfdi:Complemento", doc->Dom.get());
  EXPECT_EQ(live, doc->LiveComplemento);
  EXPECT_EQ(ChildNames(live).back(), "divisas:Divisas");
}

// A container the document holds by reference but lacks (as after a replacement) is named in the
// refusal, before anything is made or declared; present, it is the parent as the field is.
TEST(KitHeld, AContainerTheDocumentLacksIsNamedAndNothingIsMade) {
  // Held gives both the document field and the element name that the refusal quotes when the field
  // is empty.
  const Builder row{.name = "Probe", .operation = "ProbeOwn", .prototype = kPredial,
                    .parent = Held<&CfdiDocument::Conceptos, "cfdi:Conceptos">, .attributes = kNumero};
  auto present = test::NewCfdi();
  Build(*present, row, {"1"});
  EXPECT_FALSE(present->State.Aborted) << present->State.AbortText.Text();
  EXPECT_EQ(ChildNames(present->Conceptos), Names{"cfdi:CuentaPredial"});

  const std::tuple<const Builder&, xml::Node CfdiDocument::*, const char*> cases[] = {
      {row, &CfdiDocument::Conceptos, "(ProbeOwn) Operacion descartada. Nodo <cfdi:Conceptos> no existe"},
      {kDivisasRoot, &CfdiDocument::LiveComplemento,
       "(ProbeDivisas) Operacion descartada. Nodo <cfdi:Complemento> no existe"}};
  for (const auto& [builder, container, refusal] : cases) {
    auto doc = test::NewCfdi();
    (*doc).*container = {};
    const std::string before = doc->Dom->Xml();
    Build(*doc, builder, {"1"});
    EXPECT_EQ(doc->State.AbortText, refusal);
    EXPECT_EQ(doc->Dom->Xml(), before) << "nothing made, no namespace declared";
  }
}

TEST(KitUpdate, FillsTheFirstElementOfANameAChildOrACursorInPlace) {
  constexpr Attr kRfc[] = {FromArg("Rfc", 0)};
  // Rows without a prototype make nothing. They fill the first element of a name, a named child of
  // the root, or the cursor's element.
  const Builder rows[] = {
      {.name = "Probe", .parent = First<"cfdi:Emisor">, .attributes = kRfc},
      {.name = "Probe", .parent = Root, .child = "cfdi:Emisor", .attributes = kRfc},
      {.name = "Probe", .parent = At<&CfdiDocument::CurrentConcepto>, .attributes = kRfc},
  };
  const char* targets[] = {"cfdi:Emisor", "cfdi:Emisor", "cfdi:Concepto"};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    auto doc = test::NewCfdi();
    AddConcepto_cfdi40(*doc, "1", "", "1", "H87", "", "x", "1", "1", "", "01");
    Build(*doc, rows[i], {" ABC "});
    EXPECT_EQ(GetAttributeValue(FindElementByName(targets[i], doc->Dom.get()), "Rfc"), "ABC");
    // " ABC " was written as "ABC"; an empty value then removes the attribute instead of writing
    // it empty.
    Build(*doc, rows[i], {""});
    EXPECT_FALSE(FindElementByName(targets[i], doc->Dom.get()).HasAttribute("Rfc"));
  }
}

TEST(KitCursors, SetAndClearedAfterTheElement) {
  constexpr NodeRef kClears[] = {Ref<&CfdiDocument::CurrentConcepto>};
  // Once the element is made, the cursor points at it and each reference in clear is reset. Here
  // that resets the CurrentConcepto set by AddConcepto_cfdi40.
  const Builder row{.name = "Probe", .prototype = kPredial, .parent = Root, .attributes = kNumero,
                    .cursor = Ref<&CfdiDocument::CurrentIneEntidad>, .clear = kClears};
  auto doc = test::NewCfdi();
  AddConcepto_cfdi40(*doc, "1", "", "1", "H87", "", "x", "1", "1", "", "01");
  ASSERT_TRUE(doc->CurrentConcepto);
  Build(*doc, row, {"5"});
  EXPECT_EQ(doc->CurrentIneEntidad, FindChildByName(test::Root(*doc), "cfdi:CuentaPredial"));
  EXPECT_FALSE(doc->CurrentConcepto);
}

TEST(KitDate, TheKeywordBecomesNowIsTracedAndBecomesTheFecha) {
  constexpr Attr kFecha[] = {FromArg("Fecha", 1)};
  const Builder row{.name = "Probe", .dateArg = 1, .parent = Root, .attributes = kFecha};
  // Only the lower-case keyword is replaced. It gives a 19-character timestamp, a second log line
  // and State.Fecha. The upper-case form and a real date are written trimmed, with State.Fecha
  // left untrimmed.
  for (const std::string value : {"%zt_date", "%ZT_DATE", " 2024-01-01T00:00:00 "}) {
    auto doc = test::NewCfdi();
    const std::size_t mark = doc->Log.GetLogText().size();
    Build(*doc, row, {"x", value});
    const std::string fecha = GetAttributeValue(test::Root(*doc), "Fecha");
    const Names lines = LogLinesSince(*doc, mark);
    if (value == "%zt_date") {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], "|>|FLNX_SetComprobanteFecha|" + fecha + "|<|");
      EXPECT_EQ(fecha.size(), 19u);
      EXPECT_EQ(doc->State.Fecha.Text(), fecha);
    } else {
      EXPECT_EQ(lines.size(), 1u);
      EXPECT_EQ(fecha, flnx::Trimmed(value));
      EXPECT_EQ(doc->State.Fecha.Text(), value);  // untrimmed, as given
    }
  }
}

// Used as the hook in place of the element step: two Apply calls give two CuentaPredial elements
// from one Build.
void AddTwoPredials(TimbradoBase& doc, const Builder& row, Args args) {
  Apply(doc, row, args);
  Apply(doc, row, args);
}

TEST(KitHook, RunsInPlaceOfTheElementStepAfterTheChecks) {
  constexpr Check kChecks[] = {RefuseIf(FirstArgIsNo, "(Probe) no")};
  const Builder row{.name = "Probe", .checks = kChecks, .prototype = kPredial, .parent = Root,
                    .attributes = kNumero, .hook = AddTwoPredials};
  auto doc = test::NewCfdi();
  Build(*doc, row, {"1"});
  EXPECT_EQ(test::Occurrences(test::Markup(*doc), "<cfdi:CuentaPredial"), 2u);
  // The checks run before the hook, so a refused call adds nothing and the count stays at two.
  Build(*doc, row, {"no"});
  EXPECT_EQ(test::Occurrences(test::Markup(*doc), "<cfdi:CuentaPredial"), 2u);
  EXPECT_TRUE(doc->State.Aborted);
}

TEST(KitOtherKind, ChecksByNameSpeakFirstThenTheVersionMessage) {
  test::WithholdingHead ret;
  // A withholding document. Name-based checks still refuse with their own message, while a check
  // on a CfdiDocument field, or no check at all, ends in the version message. The trace uses the
  // FLNXRET_ prefix.
  ret.head.Dom = std::make_unique<xml::Document>();
  ASSERT_TRUE(ret.head.Dom->LoadXml(
      "<TemplateRoot><retenciones:Retenciones xmlns:retenciones=\"http://www.sat.gob.mx/esquemas/"
      "retencionpago/2\" Version=\"2.0\"><retenciones:Emisor/></retenciones:Retenciones></TemplateRoot>"));
  constexpr Check kByName[] = {RefuseIfMissing("cartaporte31:CartaPorte", "(Probe) no root")};
  constexpr Check kByField[] = {RefuseIfUnset(At<&CfdiDocument::CurrentConcepto>, "(Probe) no concept")};
  struct Case {
    std::span<const Check> checks;
    std::string message;
  };
  const Case cases[] = {
      {kByName, "(Probe) no root"},
      {kByField, "(ProbeOwn) Operacion descartada. Metodo valido unicamente para version cfdi40"},
      {{}, "(ProbeOwn) Operacion descartada. Metodo valido unicamente para version cfdi40"},
  };
  for (const Case& c : cases) {
    // The one head is reused across cases, so its abort flag is cleared before each.
    ret.head.State.Aborted = false;
    const std::string before = ret.head.Dom->Xml();
    const std::size_t mark = ret.head.Log.GetLogText().size();
    const Builder row{.name = "Probe", .operation = "ProbeOwn", .checks = c.checks,
                      .prototype = kPredial, .parent = Root, .attributes = kNumero};
    Build(ret.head, row, {"1"});
    EXPECT_TRUE(ret.head.State.Aborted);
    EXPECT_EQ(ret.head.State.AbortText.Text(), c.message);
    EXPECT_EQ(ret.head.Dom->Xml(), before);
    EXPECT_EQ(LogLinesSince(ret.head, mark)[0], "|>|FLNXRET_Probe|1|<|");
  }
}

TEST(KitFailure, AFailureInsideTheCallRefusesItInsteadOfEscaping) {
  // Only one argument is given, so argument 3 does not exist. The failure becomes a refusal with
  // the operation name and "Error interno" instead of an exception.
  constexpr Attr kBadArg[] = {FromArg("Numero", 3)};
  const Builder row{.name = "Probe", .operation = "ProbeOwn", .prototype = kPredial, .parent = Root,
                    .attributes = kBadArg};
  auto doc = test::NewCfdi();
  EXPECT_NO_THROW(Build(*doc, row, {"1"}));
  EXPECT_TRUE(doc->State.Aborted);
  EXPECT_EQ(doc->State.AbortText.Text().rfind("(ProbeOwn) Operacion descartada. Error interno: ", 0), 0u);
  // A parent that does not exist is a failure of the XML layer too.
  auto other = test::NewCfdi();
  // Without .operation the refusal is prefixed with .name, hence "(Probe)".
  const Builder orphan{.name = "Probe", .prototype = kPredial, .parent = First<"cfdi:Nada">,
                       .attributes = kNumero};
  EXPECT_NO_THROW(Build(*other, orphan, {"1"}));
  EXPECT_TRUE(other->State.Aborted);
  EXPECT_EQ(other->State.AbortText.Text().rfind("(Probe) Operacion descartada. Error interno: ", 0), 0u);
}

}  // namespace
}  // namespace flnx
