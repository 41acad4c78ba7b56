// The exports of these operations: one entry point under every name, narrow and wide forms giving
// the same document, errors inside an operation contained as an abort, the issue date, and core
// builder calls after a whole-document replacement landing in the new document.
#include <gtest/gtest.h>

#include <string>

#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "ops_test_util.h"

namespace flnx::timbrado {
namespace {

using test::ChildNames;
using test::Fixture;
using test::LastLogLine;
using test::RootOf;
using test::TempDir;

// Owns one document made through FLNX_NewWithLog and frees it on scope exit. doc() finds the
// handle in the registry and casts the result to CfdiDocument, so it fits only handles of that
// kind. The default empty log name is passed through unchanged.
struct Handle {
  explicit Handle(const char* version = "4.0", const char* log = "") : h(FLNX_NewWithLog(version, log)) {}
  ~Handle() { FLNX_Free(h); }
  CfdiDocument& doc() const { return *static_cast<CfdiDocument*>(FindDocument(h)); }
  FLNX_HANDLE h;
};

// The trace line keeps the argument with its spaces. The Fecha attribute is trimmed. Value 16
// returns the date exactly as it was passed in.
TEST(IssueDateExport, SetsTrimmedAttributeAndKeepsTheDateAsGiven) {
  Handle d;
  FLNX_SetComprobanteFecha(d.h, " 2024-05-02T10:11:12 ");
  EXPECT_EQ(LastLogLine(d.doc()), "|>|FLNX_SetComprobanteFecha| 2024-05-02T10:11:12 |<|");
  EXPECT_EQ(GetAttributeValue(RootOf(d.doc()), "Fecha"), "2024-05-02T10:11:12");
  EXPECT_STREQ(FLNX_GetValue(d.h, 16), " 2024-05-02T10:11:12 ");

  // Sent through the cfdi40 alias, the keyword is stored literally. An empty string through the
  // _sc alias removes the attribute and also empties value 16.
  Folionix_SetComprobanteFecha_cfdi40(d.h, "%zt_date");
  EXPECT_EQ(GetAttributeValue(RootOf(d.doc()), "Fecha"), "%zt_date") << "the keyword is not interpreted here";
  FLNX_SetComprobanteFecha_sc(d.h, "");
  EXPECT_FALSE(RootOf(d.doc()).HasAttribute("Fecha"));
  EXPECT_STREQ(FLNX_GetValue(d.h, 16), "");
}

// The two refusals differ. A document that is already aborted gets no new log text at all. A
// version mismatch writes an Error.Abort line and leaves Fecha unset.
TEST(IssueDateExport, RefusedWithoutATraceLine) {
  Handle aborted;
  aborted.doc().SetErrorAbort("before");
  const std::string log = aborted.doc().Log.GetLogText();
  FLNX_SetComprobanteFecha(aborted.h, "2024-01-01T00:00:00");
  EXPECT_EQ(aborted.doc().Log.GetLogText(), log) << "nothing at all on a gated document";

  Handle other;
  // The version is changed after creation, so the document was built normally and only this
  // operation's version check fails.
  other.doc().State.Version = "2.0";
  FLNX_SetComprobanteFecha(other.h, "2024-01-01T00:00:00");
  EXPECT_EQ(LastLogLine(other.doc()),
            "|*|Error.Abort|(SetComprobanteFecha) Operacion descartada. Metodo valido unicamente para version "
            "cfdi40|*|");
  EXPECT_FALSE(RootOf(other.doc()).HasAttribute("Fecha"));
}

// Every name of the Addenda operations reaches the same operation; the wide twins with the same
// text give the same document as the narrow ones with Windows-1252 bytes.
TEST(AddendaExports, AllNamesAndBothWidths) {
  using Narrow = void (*)(FLNX_HANDLE, const char*);
  // Eight export names, each called once with "<n/>". The Addenda ends with eight n children,
  // which shows that each call appends and does not replace.
  const Narrow xmlNames[] = {FLNX_SetAddendaXml, FLNX_SetAddenda, FLNX_SetAddenda_cfdi40, FLNX_SetAddendaXml_cfdi40,
                             Folionix_SetAddenda_sc, FLNXRET_SetAddendaXml, FLNXRET_SetAddendaXML,
                             Retenciones_SetAddendaXML_sc};
  Handle viaNames;
  for (Narrow f : xmlNames) f(viaNames.h, "<n/>");
  EXPECT_EQ(ChildNames(viaNames.doc().AddendaElement), std::vector<std::string>(std::size(xmlNames), "n"));

  Handle narrow;
  Handle wide;
  // The narrow calls pass Windows-1252 bytes and the wide calls pass UTF-16. Both DOMs must
  // serialize the same, and Text() returns the content as UTF-8.
  FLNX_SetAddendaText(narrow.h, "\xD1" "and\xFA \x80");
  FLNX_SetAddendaXml(narrow.h, "<a t=\"\xE1\"/>");
  FLNX_SetAddendaTextW(wide.h, u"Ñandú €");
  FLNX_SetAddendaXmlW(wide.h, u"<a t=\"á\"/>");
  EXPECT_EQ(wide.doc().Dom->Xml(), narrow.doc().Dom->Xml());
  EXPECT_EQ(narrow.doc().AddendaElement.Text(), "Ñandú €");
  // The text setter under its retenciones and cfdi40 names still keeps the two documents equal.
  FLNXRET_SetAddendaText_ret20(narrow.h, "t");
  FLNX_SetAddendaText_cfdi40W(wide.h, u"t");
  EXPECT_EQ(wide.doc().Dom->Xml(), narrow.doc().Dom->Xml());
}

TEST(DocumentOperationExports, AnErrorInsideAbortsTheDocument) {
  Handle d;
  // A qualified name whose prefix is not xmlns fails inside the operation. The document becomes
  // aborted with text starting "(AddNameSpace) Operacion descartada.", checked through rfind at
  // position 0.
  FLNX_AddNameSpace(d.h, "undeclared:name", "urn:x", "x.xsd");
  EXPECT_TRUE(d.doc().State.Aborted);
  EXPECT_EQ(d.doc().State.AbortText.Text().rfind("(AddNameSpace) Operacion descartada. ", 0), 0u)
      << d.doc().State.AbortText.Text();

  FLNX_AddNameSpace(nullptr, "xmlns:a", "urn:a", "a.xsd");  // a null handle is a no-op
  // Even on the aborted document, the wide retenciones-named call writes its trace line under
  // FLNX_AddNameSpace, with its arguments shown as narrow text.
  FLNXRET_AddNameSpaceW(d.h, u"xmlns:a", u"urn:a", u"a.xsd");
  EXPECT_EQ(LastLogLine(d.doc()), "|>|FLNX_AddNameSpace|xmlns:a|urn:a|a.xsd|<|");
}

// After a replacement the core builders edit the new document.
TEST(BuildersAfterReplacement, LandInTheNewDocument) {
  Handle d;
  // The fixture replaces the whole document. The first AddConceptoTraslado must land on the
  // Concepto that the fixture brought, which is the current one.
  FLNX_SetCompleteXML_cfdi40(d.h, Fixture("complete_cfdi40.xml").c_str());
  FLNX_AddConceptoTraslado(d.h, "10.00", "002", "Tasa", "0.160000", "1.60");
  // The new Concepto becomes current, so the next Traslado goes under it, and the document-level
  // Retencion and Traslado go to Impuestos.
  FLNX_AddConcepto_cfdi40(d.h, "01010101", "", "2", "H87", "", "Tornillo", "5.00", "10.00", "", "02");
  FLNX_AddConceptoTraslado(d.h, "10.00", "002", "Tasa", "0.160000", "1.60");
  FLNX_AddRetencion_cfdi40(d.h, "001", "1.00");
  FLNX_AddTraslado_cfdi40(d.h, "002", "Tasa", "0.160000", "1.60", "10.00");
  FLNX_SetImpuestosInfo_cfdi40(d.h, "161.60", "1.00");
  FLNX_SetAddendaXml(d.h, "<fin/>");
  ASSERT_FALSE(d.doc().State.Aborted) << d.doc().State.AbortText.Text();

  const xml::Node root = RootOf(d.doc());
  // Impuestos is placed before Complemento, and the Addenda stays last, even though they were
  // added after the replacement.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos",
                                                        "cfdi:Impuestos", "cfdi:Complemento", "cfdi:Addenda"}));
  const xml::Node conceptos = FindChildByName(root, "cfdi:Conceptos");
  ASSERT_EQ(conceptos.ChildCount(), 2u);
  const xml::Node first = conceptos.FirstChild();
  // Five Traslado elements in all: two under the first Concepto, one under the new Concepto, and
  // two under the document's Impuestos.
  EXPECT_EQ(CountElements("cfdi:Traslado", d.doc().Dom.get()), 5);
  EXPECT_EQ(FindChildByName(FindChildByName(first, "cfdi:Impuestos"), "cfdi:Traslados").ChildCount(), 2u)
      << "the Concepto the replacement brought was the current one";
  EXPECT_EQ(GetAttributeValue(conceptos.LastChild(), "Descripcion"), "Tornillo");
  const xml::Node impuestos = FindChildByName(root, "cfdi:Impuestos");
  EXPECT_EQ(ChildNames(impuestos), (std::vector<std::string>{"cfdi:Retenciones", "cfdi:Traslados"}));
  EXPECT_EQ(FindChildByName(impuestos, "cfdi:Traslados").ChildCount(), 2u);
  EXPECT_EQ(GetAttributeValue(impuestos, "TotalImpuestosTrasladados"), "161.60");
}

}  // namespace
}  // namespace flnx::timbrado
