// The thirteen withholding complements built through their exports, each in a full form (every
// group filled) and a minimal one (only what its schema requires): FLNX_SaveCadena's document
// validates against retencionpagov2.xsd with the complement's schema, its cadena is the one the
// SAT's retenciones.xslt makes, and the Complemento subtree is the golden one. Then two
// complements in one document, the refusals, and the group rules of the builders.
#include <fstream>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "flnx/cfdi40.h"
#include "retenciones/complementos.h"
#include "retenciones_complements_test.h"

namespace flnx::test {
namespace {

using Names = std::vector<std::string>;

// One complement under test: the export steps for its full and minimal forms, and the namespace
// and schema paths that must appear in xsi:schemaLocation and feed validation.
struct Family {
  std::string name;  // also the golden file's name
  // Paths below the SAT host, turned into URLs with SatUrl in the checks; for
  // plataformastecnologicas they differ from name, which only picks the golden file.
  std::string namespacePath, schemaPath;
  // Steps run in order on a document that already holds the body; plataformastecnologicas adds
  // DetallesDelServicio entries after its Set call.
  std::vector<Step> full, minimal;
};

// Common prefix of the version 1 complement paths, while the document body itself uses
// /esquemas/retencionpago/2.
const std::string kBase = "/esquemas/retencionpago/1/";

std::vector<Family> Families() {
  // Nine empty arguments: the minimal dividendos form leaves every attribute empty.
  const Args none9(9, "");
  return {
      {"arrendamientoenfideicomiso", kBase + "arrendamientoenfideicomiso",
       kBase + "arrendamientoenfideicomiso/arrendamientoenfideicomiso.xsd",
       {{Via<FLNXRET_SetComplementoArrendamientoenfideicomiso10>,
         {"1000.00", "200.00", "50.00", "10.00", "5.00", "3.00", "OTROS CONCEPTOS"}}},
       {{Via<FLNXRET_SetComplementoArrendamientoenfideicomiso10>, {"1000.00", "200.00", "50.00", "", "", "", ""}}}},
      {"dividendos", kBase + "dividendos", kBase + "dividendos/dividendos.xsd",
       {{Via<FLNXRET_SetComplementoDividendos10>,
         {"01", "10.00", "0.00", "0.50", "Sociedad Nacional", "0.10", "10.10", "10.20", "10.5"}}},
       {{Via<FLNXRET_SetComplementoDividendos10>, none9}}},
      {"enajenaciondeacciones", kBase + "enajenaciondeacciones",
       kBase + "enajenaciondeacciones/enajenaciondeacciones.xsd",
       {{Via<FLNXRET_SetComplementoEnajenaciondeAcciones10>, {"CONTRATO 7", "100.00", "0.00"}}},
       {{Via<FLNXRET_SetComplementoEnajenaciondeAcciones10>, {"C", "0", "0"}}}},
      {"fideicomisonoempresarial", kBase + "fideicomisonoempresarial",
       kBase + "fideicomisonoempresarial/fideicomisonoempresarial.xsd",
       {{Via<FLNXRET_SetComplementoFideicomisonoempresarial10>,
         {"100.00", "50.00", "20.815484", "RENTAS", "30.00", "15.00", "20.000000", "GASTOS", "5.00",
          "Retenci\xC3\xB3n"}}},
       {{Via<FLNXRET_SetComplementoFideicomisonoempresarial10>,
         {"0", "0", "0.0", "A", "0", "0", "0.0", "B", "0", "C"}}}},
      {"intereses", kBase + "intereses", kBase + "intereses/intereses.xsd",
       {{Via<FLNXRET_SetComplementoIntereses10>, {"SI", "NO", "NO", "1.000", "2.000", "3.000"}}},
       {{Via<FLNXRET_SetComplementoIntereses10>, {"NO", "NO", "NO", "0", "0", "0"}}}},
      {"intereseshipotecarios", kBase + "intereseshipotecarios",
       kBase + "intereseshipotecarios/intereseshipotecarios.xsd",
       {{Via<FLNXRET_SetComplementoIntereseshipotecarios10>,
         {"SI", "1000.00", "0.50", "10.00", "11.00", "12.00", "123456"}}},
       {{Via<FLNXRET_SetComplementoIntereseshipotecarios10>, {"NO", "0", "", "", "", "", ""}}}},
      {"operacionesconderivados", kBase + "operacionesconderivados",
       kBase + "operacionesconderivados/operacionesconderivados.xsd",
       {{Via<FLNXRET_SetComplementoOperacionesconderivados10>, {"1.50", "2.50"}}},
       {{Via<FLNXRET_SetComplementoOperacionesconderivados10>, {"0", "0"}}}},
      {"pagosaextranjeros", kBase + "pagosaextranjeros", kBase + "pagosaextranjeros/pagosaextranjeros.xsd",
       {{Via<FLNXRET_SetComplementoPagosaextranjeros10>,
         {"SI", "IT", "6", "NO BENEFICIARIO", "AAAA010101AA0", "AAAA010101HJCXXX01", "PERSONA DE PRUEBA", "1",
          "BENEFICIARIO"}}},
       {{Via<FLNXRET_SetComplementoPagosaextranjeros10>, {"NO", "", "", "", "", "", "", "", ""}}}},
      {"planesderetiro", kBase + "planesderetiro", kBase + "planesderetiro/planesderetiro.xsd",
       {{Via<FLNXRET_SetComplementoPlanesderetiro10>,
         {"NO", "1.00", "2.00", "NO", "3.00", "4.00", "5.00", "SI", "6.00"}}},
       {{Via<FLNXRET_SetComplementoPlanesderetiro10>, {"NO", "", "0", "NO", "", "", "", "NO", ""}}}},
      {"planesderetiro11", kBase + "planesderetiro11", kBase + "planesderetiro11/planesderetiro11.xsd",
       {{Via<FLNXRET_SetComplementoPlanesderetiro11>,
         {"NO", "1.00", "2.00", "NO", "3.00", "4.00", "5.00", "SI", "6.00", "REF-1", "a", "1000.00",
          "AAAA010101AA0", "b", "200.00", "", "c", "300.00", "BBBB010101BB0"}}},
       {{Via<FLNXRET_SetComplementoPlanesderetiro11>,
         {"NO", "", "0", "NO", "", "", "", "NO", "", "", "", "", "", "", "", "", "", "", ""}}}},
      {"plataformastecnologicas", kBase + "PlataformasTecnologicas10",
       kBase + "PlataformasTecnologicas10/ServiciosPlataformasTecnologicas10.xsd",
       {{Via<FLNXRET_SetComplementoPlataformasTecnologicas10>,
         {"01", "2", "1000.00", "160.00", "80.00", "10.00", "80.00", "100.00", "5.00"}},
        {Via<FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio>,
         {"03", "01", "01", "AAAA010101AA0", "2024-05-10", "500.00", "500.00", "02", "Tasa", "0.160000", "80.00",
          "5.00", "09", "100.00", "0.20", "20.00"}},
        {Via<FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio>,
         {"04", "02", "", "", "2024-05-11", "500.00", "", "", "", "", "", "", "", "", "", ""}}},
       {{Via<FLNXRET_SetComplementoPlataformasTecnologicas10>,
         {"05", "1", "0", "0", "0", "0", "0", "0", ""}},
        {Via<FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio>,
         {"01", "01", "", "", "2024-05-01", "0", "", "", "", "", "", "", "", "", "", ""}}}},
      {"premios", kBase + "premios", kBase + "premios/premios.xsd",
       {{Via<FLNXRET_SetComplementoPremios10>, {"18", "50000", "40000", "10000"}}},
       {{Via<FLNXRET_SetComplementoPremios10>, {"01", "0", "0", "0"}}}},
      {"sectorfinanciero", kBase + "sectorfinanciero", kBase + "sectorfinanciero/sectorfinanciero.xsd",
       {{Via<FLNXRET_SetComplementoSectorFinanciero10>, {"191216", "NOMBRE DEL FIDEICOMISO", "DESCRIPCION"}}},
       {{Via<FLNXRET_SetComplementoSectorFinanciero10>, {"1", "", "D"}}}},
  };
}

// Reads the golden file line by line; a missing file gives no lines, which the size assertion in
// the test reports.
std::vector<std::string> GoldenLines(const std::string& family) {
  std::ifstream in(TestsDir() + "/retenciones_complements/data/" + family + ".xml");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Saved by FLNX_SaveCadena and judged by the SAT's files; returns the canonical Complemento.
std::string SaveAndCheck(const RetDoc& doc, const TempDir& dir, const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& schemas) {
  // SaveCadena's .cadena and .error files are read from beside this same path.
  const std::string path = dir / (name + ".xml");
  SaveCadena(doc, path);
  // Code and message come from result slots 1 and 2; the .error file is shown only when the code
  // is not FLNX_OK.
  EXPECT_STREQ(FLNX_GetValue(doc, 1), "FLNX_OK") << FLNX_GetValue(doc, 2) << "\n" << ReadBytes(path + ".error");
  // Validates against a schema bundled from the given namespace/schema pairs; xmllint's exit code
  // 0 means valid.
  const CommandResult valid = Xmllint(BundleSchema(dir, schemas), path);
  EXPECT_EQ(valid.exitCode, 0) << valid.out << ReadBytes(path);
  // The library's cadena must match byte for byte the one made from the saved file with the SAT's
  // transform.
  EXPECT_EQ(ReadBytes(path + ".cadena"), SatCadena(path));
  return CanonicalComplemento(path);
}

// Every family is built twice, and each form is saved, validated, compared with the SAT cadena and
// with its golden line.
TEST(RetencionesComplements, EachFullAndMinimalValidatesGivesTheSatCadenaAndTheGoldenTree) {
  TempDir dir;
  for (const Family& f : Families()) {
    SCOPED_TRACE(f.name);
    const std::vector<std::string> golden = GoldenLines(f.name);
    ASSERT_EQ(golden.size(), 2u) << "data/" << f.name << ".xml: the full form, then the minimal one";
    int form = 0;
    // form is 0 for full and 1 for minimal, naming both the trace and the saved file, as in
    // premios0.xml and premios1.xml.
    for (const auto* steps : {&f.full, &f.minimal}) {
      SCOPED_TRACE(form == 0 ? "full" : "minimal");
      // A fresh document per form, so the minimal run does not inherit the full run's complement.
      RetDoc doc;
      FillBody(doc);
      doc.Run(*steps);
      // An abort ends the whole test here, before any file is saved.
      ASSERT_FALSE(doc.Head().State.Aborted) << doc.Head().State.AbortText.Text();
      // Each family is validated with only its own namespace/schema pair added.
      const std::string tree = SaveAndCheck(doc, dir, f.name + std::to_string(form), {{f.namespacePath, f.schemaPath}});
      EXPECT_EQ(tree, golden[form]);
      // The declaration and schema location stand on the document root only.
      const xml::Node root = FindElementByName("retenciones:Retenciones", doc.Head().Dom.get());
      // The leading space requires the complement's pair to follow an earlier entry, after the
      // body's own namespace and schema.
      EXPECT_NE(GetAttributeValue(root, "xsi:schemaLocation")
                    .find(" " + SatUrl(f.namespacePath) + " " + SatUrl(f.schemaPath)),
                std::string::npos);
      EXPECT_EQ(tree.find("xmlns"), std::string::npos);
      EXPECT_EQ(tree.find("schemaLocation"), std::string::npos);
      ++form;
    }
  }
}

TEST(RetencionesComplements, TwoComplementsDeclaredOnceOnTheRootInCallOrder) {
  TempDir dir;
  RetDoc doc;
  FillBody(doc);
  // Premios first, then Dividendos; both go into the one Complemento container.
  FLNXRET_SetComplementoPremios10(doc, "18", "50000", "40000", "10000");
  Retenciones_SetComplementoDividendos10(doc, "01", "10.00", "0.00", "", "Sociedad Nacional", "", "", "", "");
  // SaveAndCheck writes this same path from the name "two", so it is read back below.
  const std::string path = dir / "two.xml";
  SaveAndCheck(doc, dir, "two",
               {{kBase + "premios", kBase + "premios/premios.xsd"},
                {kBase + "dividendos", kBase + "dividendos/dividendos.xsd"}});
  const std::string saved = ReadBytes(path);
  // Each count is one: the second complement must not repeat the first one's declarations or add a
  // schemaLocation of its own.
  EXPECT_EQ(Occurrences(saved, "xmlns:premios="), 1u);
  EXPECT_EQ(Occurrences(saved, "xmlns:dividendos="), 1u);
  EXPECT_EQ(Occurrences(saved, "schemaLocation="), 1u) << saved;
  const xml::Node root = FindElementByName("retenciones:Retenciones", doc.Head().Dom.get());
  // Exact value: the body pair first, then premios, then dividendos, each URL separated by one
  // space, following the call order above.
  EXPECT_EQ(GetAttributeValue(root, "xsi:schemaLocation"),
            SatUrl("/esquemas/retencionpago/2") + " " + SatUrl("/esquemas/retencionpago/2/retencionpagov2.xsd") +
                " " + SatUrl(kBase + "premios") + " " + SatUrl(kBase + "premios/premios.xsd") + " " +
                SatUrl(kBase + "dividendos") + " " + SatUrl(kBase + "dividendos/dividendos.xsd"));
  const xml::Node complemento = FindChildByName(root, "retenciones:Complemento");
  Names children;
  // Collects element children only, in document order.
  for (xml::Node c = complemento.FirstChildElement(); c; c = c.NextSiblingElement()) children.push_back(c.Name());
  EXPECT_EQ(children, (Names{"premios:Premios", "dividendos:Dividendos"}));
  // Both versions of Planes de retiro have names of their own: one document holds both.
  FLNXRET_SetComplementoPlanesderetiro10(doc, "NO", "", "0", "NO", "", "", "", "NO", "");
  // Added after the save, so only the absence of an abort is checked, not validity.
  FLNXRET_SetComplementoPlanesderetiro11(doc, "NO", "", "0", "NO", "", "", "", "NO", "", "", "", "", "", "", "", "",
                                         "", "", "");
  // Neither the 1.0 nor the 1.1 builder aborts the document when the other's element is already
  // there.
  EXPECT_FALSE(doc.Head().State.Aborted) << doc.Head().State.AbortText.Text();
}

}  // namespace
}  // namespace flnx::test
