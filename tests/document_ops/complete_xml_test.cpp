// Whole-document replacement: the fixtures a caller brings (complete, stamped, with an Addenda and
// no Complemento, another version, no comprobante, empty), the encodings of files, and the
// references the document keeps, which follow the new root, and the builders' refusal when the
// new root lacks a container they append to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/addenda.h"
#include "document/complemento.h"
#include "document/complete_xml.h"
#include "exports/script_names.h"
#include "ops_test_util.h"
#include "platform/text.h"

namespace flnx::timbrado {
namespace {

using test::ChildNames;
using test::Fixture;
using test::LastLogLine;
using test::LogHas;
using test::NewDocument;
using test::ReadBytes;
using test::RootOf;
using test::TempDir;
using test::WriteBytes;

// Root children expected after a successful load of the complete or the stamped fixture, in schema
// order with the Complemento last.
const std::vector<std::string> kCompleteChildren{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Impuestos",
                                                 "cfdi:Complemento"};

// The placeholder stamp is the Complemento's last child, exactly once in the document.
void ExpectPlaceholderStamp(const CfdiDocument& doc) {
  // Exactly one stamp, whose parent is the Complemento and which has no next sibling, so it is
  // that container's last child.
  EXPECT_EQ(CountElements("tfd:TimbreFiscalDigital", doc.Dom.get()), 1);
  const xml::Node stamp = FindElementByName("tfd:TimbreFiscalDigital", doc.Dom.get());
  EXPECT_EQ(stamp.Parent(), FindElementByName("cfdi:Complemento", doc.Dom.get()));
  EXPECT_EQ(stamp.NextSibling(), xml::Node());
  EXPECT_EQ(stamp.GetAttribute("UUID"), "00000000-0000-0000-0000-000000000000");
}

TEST(SetCompleteXML, CompleteComprobanteFromFileOrText) {
  const std::string path = Fixture("complete_cfdi40.xml");
  auto fromFile = NewDocument("4.0", "");
  SetCompleteXML(*fromFile, path);
  ASSERT_FALSE(fromFile->State.Aborted) << fromFile->State.AbortText.Text();
  EXPECT_EQ(ChildNames(RootOf(*fromFile)), kCompleteChildren) << "a Complemento is added at the end";
  ExpectPlaceholderStamp(*fromFile);
  EXPECT_EQ(GetAttributeValue(RootOf(*fromFile), "Folio"), "17");

  const std::string content = ReadBytes(path);
  const std::string& log = fromFile->Log.GetLogText();
  // The log's tail: the trace, the overwrite warning, the file size and the allocated text size
  // (both equal to the file's bytes here), the whole content verbatim, then the version and
  // replacement notes.
  const std::string expected = "|>|FLNX_SetCompleteXML|" + path + "|<|\n" +
      "|*|SetCompleteXML.Warning|SetCompleteXML sobreescribira todo el trabajo previo con este comprobante|*|\n" +
      "|*|ReadFileContents|Found|File.Size|" + std::to_string(content.size()) + " bytes|*|\n" +
      "|*|ReadFileContents|Found|Text.Allocated|" + std::to_string(content.size()) + " bytes|*|\n" +
      "|*|SetCompleteXML.Contenido|" + content + "|*|\n" +
      "|*|SetCompleteXML.Info|CFDI v4.0 encontrado|*|\n" +
      "|*|SetCompleteXML.Info|Nodo Comprobante reemplazado correctamente|*|\n";
  // Guards the substr below, which would throw std::out_of_range if the log were shorter than the
  // expected tail.
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);

  auto fromText = NewDocument("4.0", "");
  // Passing the XML itself instead of a path: no such file exists, so the argument is taken as raw
  // content.
  SetCompleteXML(*fromText, content);
  EXPECT_TRUE(LogHas(*fromText, "|*|ReadFileContents|File not found. Considering RAW content [" +
                                    std::to_string(Utf8ToAnsi(content).size()) + " bytes]|*|"));
  // Both routes give the same tree.
  EXPECT_EQ(fromText->Dom->Xml(), fromFile->Dom->Xml());
}

TEST(SetCompleteXML, StampedComprobanteGetsThePlaceholder) {
  auto doc = NewDocument("4.0", "");
  SetCompleteXML(*doc, Fixture("stamped_cfdi40.xml"));
  // The stamp already in the file is removed and the placeholder put in its place, leaving a
  // single stamp as the Complemento's only child.
  EXPECT_TRUE(LogHas(*doc, "|*|SetCompleteXML.Info|Existing TFD removed|*|"));
  EXPECT_EQ(ChildNames(RootOf(*doc)), kCompleteChildren);
  EXPECT_EQ(ChildNames(doc->LiveComplemento), std::vector<std::string>{"tfd:TimbreFiscalDigital"});
  ExpectPlaceholderStamp(*doc);
}

TEST(SetCompleteXML, MissingComplementoGoesBeforeTheAddenda) {
  auto doc = NewDocument("4.0", "");
  // This fixture has an Addenda but no Complemento, so the Complemento goes before the Addenda and
  // the Addenda stays last.
  SetCompleteXML(*doc, Fixture("addenda_no_complemento.xml"));
  auto expected = kCompleteChildren;
  expected.push_back("cfdi:Addenda");
  EXPECT_EQ(ChildNames(RootOf(*doc)), expected);
  ExpectPlaceholderStamp(*doc);
  EXPECT_EQ(doc->AddendaElement, RootOf(*doc).LastChild());
  // AddendaElement now points at the loaded Addenda, so new content follows its existing pedido
  // element.
  SetAddendaXml(*doc, "<recibo/>");
  EXPECT_EQ(ChildNames(doc->AddendaElement), (std::vector<std::string>{"pedido", "recibo"}));
}

// One failing argument for SetCompleteXML, with the abort text it must leave.
struct Failure {
  const char* name;
  std::string argument;
  std::string message;
  bool logged;  // also a "SetCompleteXML.Error" line
};

TEST(SetCompleteXML, EveryFailureAbortsAndKeepsTheFormerRoot) {
  TempDir dir;
  WriteBytes(dir / "empty.xml", "");
  // A file holding only a UTF-8 byte-order mark reads as empty, giving the same message as an
  // empty file.
  WriteBytes(dir / "bom.xml", "\xEF\xBB\xBF");
  // A path that names no file is taken as raw text, as the fromText case logs, so it fails as XML
  // with the same message as "not XML".
  const Failure cases[] = {
      {"version 3.3", Fixture("cfdi33.xml"), "(SetCompleteXML) Operacion Descartada. Comprobante no es version 4.0", false},
      {"no cfdi:Comprobante", Fixture("no_comprobante.xml"), "Nodo principal no es un comprobante", true},
      {"empty file", dir / "empty.xml", "Operacion SetCompleteXML descartada. Error al leer el archivo de entrada", true},
      {"file of a byte-order mark", dir / "bom.xml",
       "Operacion SetCompleteXML descartada. Error al leer el archivo de entrada", true},
      {"empty argument", "", "Operacion SetCompleteXML descartada. Error al leer el archivo de entrada", true},
      {"not XML", "<cfdi:Comprobante", "(SetCompleteXML) XML invalido. No fue posible interpretar el comprobante", false},
      {"missing file", dir / "missing.xml", "(SetCompleteXML) XML invalido. No fue posible interpretar el comprobante",
       false},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument("4.0", "");
    const xml::Node former = RootOf(*doc);
    const std::string before = doc->Dom->Xml();
    SetCompleteXML(*doc, c.argument);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText, c.message);
    // Only some failures also write a SetCompleteXML.Error line; the rest leave only the abort
    // line.
    EXPECT_EQ(LogHas(*doc, "|*|SetCompleteXML.Error|" + c.message + "|*|"), c.logged);
    // On failure the former root node, its serialized tree and LiveComplemento's place under that
    // root all stay as they were.
    EXPECT_EQ(RootOf(*doc), former);
    EXPECT_EQ(doc->Dom->Xml(), before);
    EXPECT_EQ(doc->LiveComplemento.Parent(), former);
  }
}

TEST(SetCompleteXML, GateAndVersion) {
  auto aborted = NewDocument("4.0", "");
  aborted->SetErrorAbort("first");
  SetCompleteXML(*aborted, Fixture("complete_cfdi40.xml"));
  // An aborted document only traces the call and keeps its first abort text.
  EXPECT_EQ(LastLogLine(*aborted), "|>|FLNX_SetCompleteXML|" + Fixture("complete_cfdi40.xml") + "|<|");
  EXPECT_EQ(aborted->State.AbortText, "first");

  auto withholding = NewDocument("4.0", "");
  withholding->State.Version = "2.0";
  SetCompleteXML(*withholding, Fixture("complete_cfdi40.xml"));
  // A document carrying version 2.0 is refused, with the version in the message.
  EXPECT_EQ(withholding->State.AbortText, "(SetCompleteXML) Operacion descartada. Metodo invalido para version cfdi2.0");
}

TEST(SetCompleteXML, FilesAreDecodedByTheirDeclaredEncoding) {
  TempDir dir;
  const std::string base = ReadBytes(Fixture("complete_cfdi40.xml"));
  std::string utf8 = base;
  // 21 is the length of the replaced name; the new name is UTF-8, and the literal is split after
  // \xA1 so that the "d" is not read as part of the hex escape.
  utf8.replace(utf8.find("ESCUELA KEMPER URGATE"), 21, "Caf\xC3\xA9 \xE2\x82\xAC y Ny\xC5\x91gr\xC3\xA1" "d");
  WriteBytes(dir / "utf8.xml", utf8);
  std::string latin1 = base;
  // 16 is the length of encoding="UTF-8"; the file now declares ISO-8859-1.
  latin1.replace(latin1.find("encoding=\"UTF-8\""), 16, "encoding=\"ISO-8859-1\"");
  // 7 is the byte length of the replaced word, whose accented letter takes two UTF-8 bytes; the
  // replacement uses one Latin-1 byte, split from "a" so the hex escape does not take it in.
  latin1.replace(latin1.find("L\xC3\xA1mina"), 7, "Pi\xF1" "a");

  WriteBytes(dir / "latin1.xml", latin1);

  auto doc = NewDocument("4.0", "");
  SetCompleteXML(*doc, dir / "utf8.xml");
  // Read as UTF-8 per its declaration, the name comes back byte for byte as written.
  EXPECT_EQ(GetAttributeValue(FindElementByName("cfdi:Emisor", doc->Dom.get()), "Nombre"),
            "Caf\xC3\xA9 \xE2\x82\xAC y Ny\xC5\x91gr\xC3\xA1" "d");
  // File.Size is the file's raw byte count.
  EXPECT_TRUE(LogHas(*doc, "|*|ReadFileContents|Found|File.Size|" + std::to_string(utf8.size()) + " bytes|*|"));

  SetCompleteXML(*doc, dir / "latin1.xml");
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  // The Latin-1 byte is decoded by the declared encoding and comes back in its two-byte UTF-8
  // form.
  EXPECT_EQ(GetAttributeValue(FindElementByName("cfdi:Concepto", doc->Dom.get()), "Descripcion"),
            "Pi\xC3\xB1" "a de acero");
  EXPECT_NE(doc->Log.GetLogText().find("Pi\xC3\xB1" "a de acero"), std::string::npos) << "logged as text";
}

TEST(SetCompleteXML, EnvelopeUserAttributesAndASecondReplacement) {
  auto doc = NewDocument("4.0", "");
  // The user and server are stored as usuario and servidor attributes on the document element,
  // which later replacements keep.
  SetUserInfo(*doc, "usuario1", "demo");
  SetCompleteXML(*doc, Fixture("envelope.xml"));
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  // The comprobante inside the envelope is the one loaded, and the document element stays the
  // parent of the root.
  EXPECT_EQ(GetAttributeValue(RootOf(*doc), "Total"), "5.00");
  EXPECT_EQ(ChildNames(RootOf(*doc)),
            (std::vector<std::string>{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Complemento"}));
  EXPECT_EQ(RootOf(*doc).Parent(), doc->Dom->DocumentElement());
  EXPECT_EQ(RootOf(*doc).NamespaceUri(), "http://www.sat.gob.mx/cfd/4") << "the envelope's declaration moves along";

  SetCompleteXML(*doc, Fixture("complete_cfdi40.xml"));
  EXPECT_EQ(GetAttributeValue(RootOf(*doc), "Total"), "1160.00");
  // A second replacement swaps the root in place: the document element still holds one
  // cfdi:Comprobante, and its usuario and servidor remain.
  EXPECT_EQ(ChildNames(doc->Dom->DocumentElement()), std::vector<std::string>{"cfdi:Comprobante"});
  EXPECT_EQ(GetAttributeValue(doc->Dom->DocumentElement(), "usuario"), "usuario1");
  EXPECT_EQ(GetAttributeValue(doc->Dom->DocumentElement(), "servidor"), "demo");
}

// What the document holds on to follows the new root, so later calls edit the new document.
TEST(SetCompleteXML, ReferencesAndCursorsFollowTheNewRoot) {
  auto doc = NewDocument("4.0", "");
  SetAddendaText(*doc, "old addenda");
  // Complement cursors set before the replacement, to show that the replacement clears them.
  doc->CurrentNomina12 = doc->Prototype(CfdiPrototype::nomina12_Nomina).Clone(false);
  doc->CurrentCfdiRelacionados = doc->Prototype(CfdiPrototype::CfdiRelacionados).Clone(false);
  SetCompleteXML(*doc, Fixture("complete_cfdi40.xml"));
  const xml::Node root = RootOf(*doc);
  const xml::Node concepto = FindElementByName("cfdi:Concepto", doc->Dom.get());

  // Each container reference is looked up again in the new root; the loaded Concepto becomes
  // current and its Impuestos the current tax node.
  EXPECT_EQ(doc->Conceptos, FindChildByName(root, "cfdi:Conceptos"));
  EXPECT_EQ(doc->CurrentConcepto, concepto);
  EXPECT_EQ(doc->CurrentConceptoImpuestos, FindChildByName(concepto, "cfdi:Impuestos"));
  EXPECT_FALSE(doc->CurrentComplementoConcepto);
  EXPECT_FALSE(doc->CurrentCfdiRelacionados);
  EXPECT_FALSE(doc->CurrentNomina12) << "complement levels start over";
  EXPECT_EQ(doc->LiveComplemento, FindChildByName(root, "cfdi:Complemento"));
  EXPECT_EQ(doc->DocumentImpuestos, FindChildByName(root, "cfdi:Impuestos"));
  EXPECT_EQ(doc->DocumentTraslados, FindChildByName(doc->DocumentImpuestos, "cfdi:Traslados"));
  // With no cfdi:Retenciones in the new root, DocumentRetenciones is a fresh, detached and empty
  // element rather than a node of the former tree.
  EXPECT_FALSE(doc->DocumentRetenciones.Parent());
  EXPECT_EQ(doc->DocumentRetenciones.Name(), "cfdi:Retenciones");
  EXPECT_EQ(doc->DocumentRetenciones.ChildCount(), 0u);
  // The Addenda source is likewise detached, and a later SetAddendaText puts it in the new tree,
  // as checked below.
  EXPECT_FALSE(doc->AddendaElement.Parent());
  EXPECT_EQ(doc->AddendaElement.ChildCount(), 0u) << "the former Addenda's text stays behind";

  // These calls must land in the new tree: the ComplementoConcepto after the loaded Concepto's
  // Impuestos, the complement after the stamp, the text in a new Addenda.
  AddComplementoConcepto(*doc, R"(<x:c xmlns:x="urn:x"/>)");
  AddComplemento(*doc, R"(<y:c xmlns:y="urn:y"/>)");
  SetAddendaText(*doc, "new addenda");
  EXPECT_EQ(ChildNames(concepto), (std::vector<std::string>{"cfdi:Impuestos", "cfdi:ComplementoConcepto"}));
  EXPECT_EQ(ChildNames(FindChildByName(root, "cfdi:Complemento")),
            (std::vector<std::string>{"tfd:TimbreFiscalDigital", "y:c"}));
  EXPECT_EQ(FindChildByName(root, "cfdi:Addenda").Text(), "new addenda");
  EXPECT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();

  // A root without taxes leaves fresh, detached tax sources behind: nothing of the former taxes.
  SetCompleteXML(*doc, Fixture("envelope.xml"));
  EXPECT_FALSE(doc->DocumentImpuestos.Parent());
  EXPECT_TRUE(doc->DocumentImpuestos.Attributes().empty());
  EXPECT_FALSE(doc->DocumentTraslados.Parent());
  EXPECT_EQ(doc->DocumentTraslados.ChildCount(), 0u);
  // No Concepto is current after this load, so its tax cursor is empty as well.
  EXPECT_FALSE(doc->CurrentConcepto);
  EXPECT_FALSE(doc->CurrentConceptoImpuestos);
  EXPECT_EQ(doc->Conceptos, FindChildByName(RootOf(*doc), "cfdi:Conceptos"));
}

// A builder that appends to a container the new root lacks names it: the document is aborted
// with the builder's refusal and nothing of the call reaches the tree (no namespace declared).
TEST(SetCompleteXML, BuildersNameAContainerTheNewRootLacks) {
  // No cfdi:Conceptos at all; and a cfdi:Complemento only inside the Addenda, where the placeholder
  // stamp goes but no complement may.
  const std::string noConceptos =
      R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0"><cfdi:Emisor/><cfdi:Receptor/>)"
      R"(</cfdi:Comprobante>)";
  const std::string nestedComplemento =
      R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0"><cfdi:Emisor/><cfdi:Receptor/>)"
      R"(<cfdi:Conceptos/><cfdi:Addenda><cfdi:Complemento/></cfdi:Addenda></cfdi:Comprobante>)";
  struct Case {
    const char* statement;
    const char* operation;  // as the builder's messages name it
    const char* container;
    const std::string& replacement;
  };
  // The operation may differ from the statement name, as for FLNX_SetDonatarias11 and
  // FLNX_SetPFintegranteCoordinado10, so the refusal is matched by operation.
  const Case cases[] = {
      {"FLNX_AddConcepto_cfdi40", "AddConcepto_cfdi40", "cfdi:Conceptos", noConceptos},
      {"FLNX_SetDivisas10", "SetDivisas10", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetDonatarias11", "AddDonatarias11", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetPFintegranteCoordinado10", "pfic10Set", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetPagos20", "SetPagos20", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetNomina12", "SetNomina12", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetCartaPorte31", "SetCartaPorte31", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetComercioExterior20", "SetComercioExterior20", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetDetallista10", "SetDetallista10", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetGastosHidrocarburos10", "SetGastosHidrocarburos10", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetINE11", "SetINE11", "cfdi:Complemento", nestedComplemento},
      {"FLNX_SetLeyendasFiscales10Full", "SetLeyendasFiscales10Full", "cfdi:Complemento", nestedComplemento},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Finds the row for the statement among the exported script names; if several share a name the
    // last wins, and the case stops if none does.
    const exports::ScriptName* row = nullptr;
    for (const auto& r : exports::ScriptNamesShort())
      if (std::string_view(r.name) == c.statement) row = &r;
    ASSERT_NE(row, nullptr);
    auto doc = NewDocument("4.0", "");
    SetCompleteXML(*doc, c.replacement);
    // The replacement itself must succeed, so the abort checked below comes from the builder.
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const std::string before = doc->Dom->Xml();

    // One "1" for each value the row takes, passed as an array of C strings through the row's call
    // pointer.
    const std::vector<const char*> values(row->valueCount, "1");
    row->call(doc.get(), values.data());
    const std::string refusal =
        "(" + std::string(c.operation) + ") Operacion descartada. Nodo <" + c.container + "> no existe";
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText, refusal);
    EXPECT_TRUE(LogHas(*doc, "|*|Error.Abort|" + refusal + "|*|"));
    // The serialized tree is unchanged, so the refused call declared no namespace either.
    EXPECT_EQ(doc->Dom->Xml(), before);
  }
}

}  // namespace
}  // namespace flnx::timbrado
