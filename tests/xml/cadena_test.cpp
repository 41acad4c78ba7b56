// The cadena original from the embedded stylesheets equals xsltproc's with the SAT's files, byte
// for byte, and the cadenas kept beside the samples.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/xml/stylesheet.h"
#include "support/test_support.h"
#include "xml/xml_test_support.h"

namespace flnx::xml {
namespace {

// One document family: the folder its samples sit in, the resource id its embedded stylesheet is
// loaded from, and the entry file's path under test::SatDir() that xsltproc is given.
struct Family {
  const char* folder;
  std::uint16_t resource;
  const char* stylesheet;  // the SAT's entry file, for xsltproc
};

const Family kFamilies[] = {
    {"cfdi40", 1025, "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"},
    {"ret20", 1026, "/www.sat.gob.mx/esquemas/retencionpago/2/retenciones.xslt"},
};

// Each sample is transformed by the embedded stylesheet and again by xsltproc. Both outputs must
// match byte for byte, and so must any .cadena.txt kept beside the sample.
TEST(Cadena, EverySampleMatchesXsltprocAndTheKeptCadena) {
  int compared = 0;
  int kept = 0;
  for (const Family& family : kFamilies) {
    std::string error;
    std::shared_ptr<const Stylesheet> sheet = Stylesheet::FromResource(family.resource, &error);
    ASSERT_NE(sheet, nullptr) << error;
    for (const std::string& path : test::SamplePaths(family.folder)) {
      Document doc;
      ASSERT_TRUE(doc.LoadBytes(test::ReadBytes(path))) << path;
      const std::optional<std::string> cadena = sheet->TransformToText(doc, &error);
      ASSERT_TRUE(cadena.has_value()) << path << ": " << error;
      // --nonet keeps xsltproc from fetching anything over the network. stderr is discarded so
      // that only the transformed text lands in oracle.out, and ShellQuote keeps each path one
      // argument even with spaces in it.
      const test::CommandResult oracle = test::Run("xsltproc --nonet " + test::ShellQuote(test::SatDir() + family.stylesheet) +
                                                   " " + test::ShellQuote(path) + " 2>/dev/null");
      ASSERT_EQ(oracle.exitCode, 0) << path;
      EXPECT_EQ(*cadena, oracle.out) << path;
      EXPECT_EQ(cadena->substr(0, 2), "||");
      ++compared;
      // Drops the last four characters, the sample's extension: "x/a.xml" becomes "x/a" and then
      // "x/a.cadena.txt". A sample name without a four-character extension would look for the
      // wrong file.
      const std::string keptPath = path.substr(0, path.size() - 4) + ".cadena.txt";
      if (test::PathExists(keptPath)) {
        EXPECT_EQ(*cadena, test::ReadBytes(keptPath)) << keptPath;
        ++kept;
      }
    }
  }
  // Fixed totals across both families, so a sample or kept cadena that goes missing fails here
  // instead of passing with fewer comparisons.
  EXPECT_EQ(compared, 12);
  EXPECT_EQ(kept, 10);
}

TEST(Cadena, AddendaDoesNotEnterIt) {
  std::shared_ptr<const Stylesheet> sheet = Stylesheet::FromResource(1025);
  ASSERT_NE(sheet, nullptr);
  const std::string path = test::SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml";
  Document doc;
  ASSERT_TRUE(doc.LoadBytes(test::ReadBytes(path)));
  const std::string before = sheet->TransformToText(doc).value();
  Node addenda = doc.CreateElement("cfdi:Addenda", "http://www.sat.gob.mx/cfd/4");
  // The text holds the pipe separators a cadena is built from, so any of it leaking into the
  // output would show as a changed string.
  addenda.SetText("| texto libre |");
  doc.DocumentElement().AppendChild(addenda);
  EXPECT_EQ(sheet->TransformToText(doc).value(), before);
  EXPECT_EQ(before, test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.cadena.txt"));
}

TEST(Cadena, ACompiledStylesheetIsSharedAndOnlyStylesheetsCompile) {
  // Equal shared_ptrs mean both calls handed back the same compiled object rather than compiling
  // twice.
  EXPECT_EQ(Stylesheet::FromResource(1026), Stylesheet::FromResource(1026));
  std::string error;
  EXPECT_EQ(Stylesheet::FromResource(513, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Stylesheet::FromResource(4242), nullptr);
  // The SAT's version="2.0" is reported, not fatal.
  const auto& notes = Stylesheet::FromResource(1025)->CompileMessages();
  EXPECT_NE(std::find(notes.begin(), notes.end(), "xsl:version: only 1.1 features are supported"), notes.end());
}

}  // namespace
}  // namespace flnx::xml
