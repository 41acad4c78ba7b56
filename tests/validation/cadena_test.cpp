// The cadena original: byte for byte what xsltproc makes with the SAT's own stylesheets, and the
// published cadenas of the samples whose issuer seal verifies.
#include <gtest/gtest.h>

#include "stamping/cadena.h"
#include "stamping/validation.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

using timbrado::TransformCadenaOriginal;
using timbrado::ValidateDocument;

// Kind 1 covers the CFDI 4.0 samples and kind 2 the Retenciones 2.0 samples. Each cadena must
// match xsltproc's output and be wrapped in "||". A sample X.xml that has an X.cadena.txt beside
// it (the path less its last four characters) must also match that file.
TEST(Cadena, SamplesGiveWhatTheSatStylesheetGives) {
  TempDir dir;
  int published = 0;
  for (int kind : {1, 2}) {
    for (const std::string& sample : Samples(kind == 1 ? "cfdi40" : "ret20")) {
      SCOPED_TRACE(BaseName(sample));
      TestDocument doc(kind, RootXmlOfFile(sample));
      ASSERT_EQ(ValidateDocument(doc), 0) << doc.State.StatusText.Text();
      ASSERT_EQ(TransformCadenaOriginal(doc), 0) << doc.State.StatusText.Text();
      const std::string& cadena = doc.State.CadenaOriginal.Text();
      EXPECT_EQ(cadena, Xsltproc(kind, sample));
      EXPECT_EQ(cadena.substr(0, 2), "||");
      EXPECT_EQ(cadena.substr(cadena.size() - 2), "||");
      const std::string publishedPath = sample.substr(0, sample.size() - 4) + ".cadena.txt";
      if (PathExists(publishedPath)) {
        EXPECT_EQ(cadena, ReadBytes(publishedPath));
        ++published;
      }
      EXPECT_EQ(doc.State.ResultCode, 0);
      const std::string id = kind == 1 ? "401" : "402";
      // The log line's id tells the kinds apart: 401 for a CFDI and 402 for Retenciones.
      EXPECT_TRUE(HasLine(doc.LogText(), "|*|FLNX|Transformation|" + id + "|Resx.Instanciated|*|"));
    }
  }
  // Exactly ten samples come with a published cadena. Adding or removing one changes this count.
  EXPECT_EQ(published, 10);
}

TEST(Cadena, RetencionesBeginWithTheirVersion) {
  TestDocument doc(2, RootXmlOfFile(Samples("ret20").front()));
  ASSERT_EQ(ValidateDocument(doc), 0);
  ASSERT_EQ(TransformCadenaOriginal(doc), 0);
  EXPECT_EQ(doc.State.CadenaOriginal.Text().substr(0, 6), "||2.0|");
}

// An Addenda whose attribute holds pipes is added to the sample. The cadena must stay equal to the
// one from the plain sample, so nothing in the Addenda reaches it.
TEST(Cadena, AnAddendaDoesNotChangeIt) {
  const std::string sample = Samples("cfdi40").front();
  TestDocument plain(1, RootXmlOfFile(sample));
  ASSERT_EQ(ValidateDocument(plain), 0);
  ASSERT_EQ(TransformCadenaOriginal(plain), 0);

  xml::Document withAddenda;
  ASSERT_TRUE(withAddenda.LoadBytes(ReadBytes(sample)));
  xml::Node root = withAddenda.DocumentElement();
  root.AppendChild(withAddenda.CreateElement("cfdi:Addenda", "http://www.sat.gob.mx/cfd/4"))
      .AppendChild(withAddenda.CreateElement("Nota"))
      .SetAttribute("Texto", "|otro valor|");
  TestDocument doc(1, root.Xml());
  ASSERT_EQ(ValidateDocument(doc), 0);
  ASSERT_EQ(TransformCadenaOriginal(doc), 0);
  EXPECT_EQ(doc.State.CadenaOriginal, plain.State.CadenaOriginal.Text());
}

// A ResultCode of -1 set after validation stops the transform. It returns a negative value and
// leaves the code, the earlier cadena and the log exactly as they were.
TEST(Cadena, RefusedDocumentIsLeftAlone) {
  TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
  ASSERT_EQ(ValidateDocument(doc), 0);
  doc.State.ResultCode = -1;
  doc.State.CadenaOriginal = "earlier";
  const std::string before = doc.LogText();
  EXPECT_LT(TransformCadenaOriginal(doc), 0);
  EXPECT_EQ(doc.State.ResultCode, -1);
  EXPECT_EQ(doc.State.CadenaOriginal, "earlier");
  EXPECT_EQ(doc.LogText(), before);
}

// ValidateDocument is not called here, so there is no validated copy. The transform fails with
// code -2 and a status text, and it clears the earlier cadena instead of keeping it.
TEST(Cadena, WithoutAValidatedCopyThereIsNoCadena) {
  TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
  doc.State.CadenaOriginal = "earlier";
  EXPECT_LT(TransformCadenaOriginal(doc), 0);
  EXPECT_EQ(doc.State.ResultCode, -2);
  EXPECT_EQ(doc.State.StatusText, "Unable to transform xml");
  EXPECT_EQ(doc.State.CadenaOriginal, "");
}

}  // namespace
}  // namespace flnx::test
