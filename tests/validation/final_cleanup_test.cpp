// The final clean-up: payroll levels left empty are taken out of every Nómina before validation;
// nothing else is touched.
#include <gtest/gtest.h>

#include "stamping/final_cleanup.h"
#include "stamping/validation.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

using timbrado::FinalCleanup;
using timbrado::RemoveEmptyChild;

// A Comprobante whose Complemento holds the given Nómina elements.
std::string WithNominas(const std::string& nominas) {
  // The nomina12 namespace is declared on the root. The empty cfdi:Emisor sits outside the
  // Complemento, and the given markup becomes the Complemento's only children.
  return "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
         "xmlns:nomina12=\"http://www.sat.gob.mx/nomina12\" Version=\"4.0\">"
         "<cfdi:Emisor/><cfdi:Complemento>" +
         nominas + "</cfdi:Complemento></cfdi:Comprobante>";
}

const std::string kFilledEmisor = "<nomina12:Emisor RegistroPatronal=\"B5510768108\"/>";
const std::string kReceptor = "<nomina12:Receptor Curp=\"XEXX010101HNEXXXA4\"/>";
const std::string kFilledPercepciones =
    "<nomina12:Percepciones TotalGravado=\"1\"><nomina12:Percepcion Clave=\"001\"/></nomina12:Percepciones>";

// The filter matches "inalCleanup", so both the "FinalCleanup" lines and the
// "finalCleanup.Nomina12" lines are kept.
std::vector<std::string> CleanupLines(const std::string& log) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(log))
    if (line.find("inalCleanup") != std::string::npos) out.push_back(line);
  return out;
}

TEST(FinalCleanup, RemovesOnlyEmptyPayrollLevels) {
  const std::string start = "|*|FinalCleanup|Start|*|", finished = "|*|FinalCleanup|Finished|*|";
  // Two cases show the rules behind the expected lines. Two Nominas that each have an empty Emisor
  // give a single Eliminado line, because that line is logged per element name. With three
  // Incapacidades, two of them empty, only one empty element is removed, so the expectation is not
  // "all empty ones go".
  struct Case {
    std::string name, nominas;
    std::vector<std::string> lines;
    std::string after;  // the Complemento's children after the clean-up
  } cases[] = {
      {"a Nomina just created loses all but its Receptor",
       "<nomina12:Nomina><nomina12:Emisor/><nomina12:Receptor/><nomina12:Percepciones/><nomina12:Deducciones/>"
       "<nomina12:OtrosPagos/><nomina12:Incapacidades/></nomina12:Nomina>",
       {start, "|*|finalCleanup.Nomina12|Nodo.Emisor.Eliminado|*|",
        "|*|finalCleanup.Nomina12|Nodo.Percepciones.Eliminado|*|",
        "|*|finalCleanup.Nomina12|Nodo.Deducciones.Eliminado|*|", "|*|finalCleanup.Nomina12|Nodo.OtrosPagos.Eliminado|*|",
        "|*|finalCleanup.Nomina12|Nodo.Incapacidades.Eliminado|*|", finished},
       "<nomina12:Nomina><nomina12:Receptor/></nomina12:Nomina>"},
      {"only Percepciones still empty",
       "<nomina12:Nomina>" + kFilledEmisor + kReceptor + "<nomina12:Percepciones/></nomina12:Nomina>",
       {start, "|*|finalCleanup.Nomina12|Nodo.Percepciones.Eliminado|*|", finished},
       "<nomina12:Nomina>" + kFilledEmisor + kReceptor + "</nomina12:Nomina>"},
      {"two Nominas with an empty Emisor each: one line",
       "<nomina12:Nomina><nomina12:Emisor/>" + kReceptor + "</nomina12:Nomina><nomina12:Nomina><nomina12:Emisor/>" +
           kReceptor + "</nomina12:Nomina>",
       {start, "|*|finalCleanup.Nomina12|Nodo.Emisor.Eliminado|*|", finished},
       "<nomina12:Nomina>" + kReceptor + "</nomina12:Nomina><nomina12:Nomina>" + kReceptor + "</nomina12:Nomina>"},
      {"an attribute, a child element, a text or a comment keeps an element",
       "<nomina12:Nomina><nomina12:Emisor Curp=\"\"/>" + kFilledPercepciones +
           "<nomina12:Deducciones>x</nomina12:Deducciones><nomina12:OtrosPagos><!--c--></nomina12:OtrosPagos>"
           "</nomina12:Nomina>",
       {start, finished},
       "<nomina12:Nomina><nomina12:Emisor Curp=\"\"/>" + kFilledPercepciones +
           "<nomina12:Deducciones>x</nomina12:Deducciones><nomina12:OtrosPagos><!--c--></nomina12:OtrosPagos>"
           "</nomina12:Nomina>"},
      {"of two empty ones the last goes",
       "<nomina12:Nomina><nomina12:Incapacidades/><nomina12:Incapacidades/><nomina12:Incapacidades N=\"1\"/>"
       "</nomina12:Nomina>",
       {start, "|*|finalCleanup.Nomina12|Nodo.Incapacidades.Eliminado|*|", finished},
       "<nomina12:Nomina><nomina12:Incapacidades/><nomina12:Incapacidades N=\"1\"/></nomina12:Nomina>"},
      {"no payroll", "", {start, finished}, ""},
      {"an empty element of that name elsewhere stays",
       "<nomina12:Nomina>" + kReceptor + "</nomina12:Nomina><nomina12:Emisor/>", {start, finished},
       "<nomina12:Nomina>" + kReceptor + "</nomina12:Nomina><nomina12:Emisor/>"},
  };
  // The expected lines are compared as a whole list, so both their order and their count are
  // checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocument doc(1, WithNominas(c.nominas));
    FinalCleanup(doc);
    EXPECT_EQ(CleanupLines(doc.LogText()), c.lines);
    std::string children;
    xml::Node complemento = FindElementByName("cfdi:Complemento", doc.Dom.get());
    // The Complemento's children are serialized one after another. Each child may repeat the
    // nomina12 declaration in its own markup, and those copies are stripped so that "after" can be
    // written without them.
    for (xml::Node n = complemento.FirstChild(); n; n = n.NextSibling()) {
      std::string markup = n.Xml();
      const std::string decl = " xmlns:nomina12=\"http://www.sat.gob.mx/nomina12\"";
      for (std::size_t p; (p = markup.find(decl)) != std::string::npos;) markup.erase(p, decl.size());
      children += markup;
    }
    EXPECT_EQ(children, c.after);
  }
}

// Two kinds of gate are tried: a ResultCode of -1, and an abort set through SetErrorAbort. In both
// cases the clean-up logs only its Start line and leaves the empty Emisor where it is.
TEST(FinalCleanup, GatedDocumentOnlyLogsItsStart) {
  for (bool refused : {false, true}) {
    TestDocument doc(1, WithNominas("<nomina12:Nomina><nomina12:Emisor/></nomina12:Nomina>"));
    if (refused)
      doc.State.ResultCode = -1;
    else
      doc.SetErrorAbort("(SetNomina12) Operacion descartada. prueba");
    FinalCleanup(doc);
    EXPECT_EQ(CleanupLines(doc.LogText()), std::vector<std::string>{"|*|FinalCleanup|Start|*|"});
    EXPECT_TRUE(ElementExists("nomina12:Emisor", doc.Dom.get()));
  }
}

// The arguments are the child name, then the parent name, then the document. The return value is 1
// when something was removed and 0 when nothing was. Of the two c elements in the first p, only
// the one with neither attribute nor content goes. The c in the second p has text, so it stays.
TEST(FinalCleanup, RemoveEmptyChildTellsWhetherItRemovedAnything) {
  xml::Document d;
  ASSERT_TRUE(d.LoadXml("<r><p><c/><c a=\"1\"/></p><p><c>t</c></p><q><c/></q></r>"));
  EXPECT_EQ(RemoveEmptyChild("c", "p", d), 1);
  EXPECT_EQ(d.DocumentElement().Xml(), "<r><p><c a=\"1\"/></p><p><c>t</c></p><q><c/></q></r>");
  EXPECT_EQ(RemoveEmptyChild("c", "p", d), 0);
  EXPECT_EQ(RemoveEmptyChild("C", "q", d), 0) << "names are compared with their letter case";
  EXPECT_EQ(RemoveEmptyChild("c", "q", d), 1);
  EXPECT_EQ(RemoveEmptyChild("q", "r", d), 1) << "an element emptied by an earlier call counts as empty";
}

// The empty Emisor is removed, but the empty Receptor is kept, as in the first clean-up case. It
// then fails schema validation, and the status text names its element path.
TEST(FinalCleanup, AnEmptyNominaReceptorReachesTheSchemas) {
  xml::Document d;
  ASSERT_TRUE(d.LoadBytes(ReadBytes(SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml")));
  const std::string ns = "http://www.sat.gob.mx/nomina12";
  xml::Node nomina = FindElementByName("cfdi:Complemento", &d).AppendChild(d.CreateElement("nomina12:Nomina", ns));
  nomina.AppendChild(d.CreateElement("nomina12:Emisor", ns));
  nomina.AppendChild(d.CreateElement("nomina12:Receptor", ns));
  TestDocument doc(1, d.DocumentElement().Xml());
  FinalCleanup(doc);
  EXPECT_FALSE(ElementExists("nomina12:Emisor", doc.Dom.get()));
  ASSERT_LT(timbrado::ValidateDocument(doc), 0);
  EXPECT_NE(doc.State.StatusText.Text().find("<root->cfdi:Comprobante->cfdi:Complemento->nomina12:Nomina->"
                                             "nomina12:Receptor>Invalid"),
            std::string::npos)
      << doc.State.StatusText.Text();
}

}  // namespace
}  // namespace flnx::test
