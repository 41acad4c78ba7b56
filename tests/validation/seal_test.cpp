// Sealing: the certificate attributes in both documents, and a seal that openssl verifies over the
// cadena xsltproc makes of the sealed document.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "stamping/cadena.h"
#include "stamping/seal.h"
#include "stamping/validation.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

using timbrado::ComputeSello;
using timbrado::SetCertificado;
using timbrado::TransformCadenaOriginal;
using timbrado::ValidateDocument;

// What the stamping run does between reading the CSD and calling the PAC.
void Seal(TestDocument& doc) {
  // The steps follow the stamping run: the CSD must be in the head before SetCertificado writes
  // its number and certificate, and ComputeSello signs the cadena TransformCadenaOriginal built;
  // each step returns 0 on success, and its status text is printed on failure.
  doc.LoadSatCsd();
  ASSERT_EQ(ValidateDocument(doc), 0) << doc.State.StatusText.Text();
  ASSERT_EQ(SetCertificado(doc), 0);
  ASSERT_EQ(TransformCadenaOriginal(doc), 0) << doc.State.StatusText.Text();
  ASSERT_EQ(ComputeSello(doc), 0) << doc.State.StatusText.Text();
}

TEST(Seal, EverySampleSealedWithTheSatTestCsdVerifiesWithOpenssl) {
  TempDir dir;
  for (int kind : {1, 2}) {
    for (const std::string& sample : Samples(kind == 1 ? "cfdi40" : "ret20")) {
      SCOPED_TRACE(BaseName(sample));
      TestDocument doc(kind, RootXmlOfFile(sample));
      // This is read before sealing so the copy check below can show that the validated copy keeps
      // the seal the sample came with, while the working root gets the new one.
      const auto publishedSeal = doc.Root().GetAttribute("Sello");
      Seal(doc);
      const xml::Node root = doc.Root();
      EXPECT_EQ(root.GetAttribute("NoCertificado"), kSatNoCertificado);
      EXPECT_EQ(root.GetAttribute("Certificado"), doc.Csd.Certificado.Text());
      // SetCertificado writes both attributes into the validated copy as well as into the working
      // root.
      EXPECT_EQ(doc.CopyRoot().GetAttribute("NoCertificado"), kSatNoCertificado);
      EXPECT_EQ(doc.CopyRoot().GetAttribute("Certificado"), doc.Csd.Certificado.Text());
      EXPECT_EQ(doc.CopyRoot().GetAttribute("Sello"), publishedSeal) << "the copy keeps its seal";

      const std::string& sello = doc.State.Sello.Text();
      // A 256-byte signature gives 344 base64 characters: 256 = 85*3 + 1, so 86 groups of four,
      // the last padded with "=="; the seal must also be one unbroken line.
      EXPECT_EQ(sello.size(), 344u);
      EXPECT_EQ(sello.substr(342), "==");
      EXPECT_EQ(sello.find('\n'), std::string::npos);
      EXPECT_EQ(root.GetAttribute("Sello"), sello);

      // The sealed document as a file: xsltproc's cadena of it is the one that was signed.
      const std::string sealed = dir / "sealed.xml", cadena = dir / "cadena.txt";
      // The cadena kept in State must equal the SAT stylesheet's cadena of the sealed file, and it
      // must carry the certificate number, so SetCertificado has to run before the cadena is
      // built.
      WriteBytes(sealed, root.Xml());
      EXPECT_EQ(doc.State.CadenaOriginal, Xsltproc(kind, sealed));
      EXPECT_NE(doc.State.CadenaOriginal.Text().find("|" + kSatNoCertificado + "|"), std::string::npos);
      WriteBytes(cadena, doc.State.CadenaOriginal.Text());
      EXPECT_TRUE(OpensslVerifies(sello, cadena, dir.path()));
      // CadenaDigest holds the SHA-256 of the cadena bytes; its 32 bytes in lowercase hex must
      // match the first 64 characters that sha256sum prints.
      EXPECT_EQ(Hex(doc.State.CadenaDigest.data(), 32), Sha256Hex(cadena));
    }
  }
}

TEST(Seal, NonAsciiTextIsSignedAsUtf8) {
  TempDir dir;
  xml::Document d;
  ASSERT_TRUE(d.LoadBytes(ReadBytes(SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml")));
  // The ampersand checks that the cadena carries the raw character, not the markup's entity, and
  // that the escaped non-ASCII bytes are signed unchanged.
  FindElementByName("cfdi:Receptor", &d).SetAttribute("Nombre", "MU\xC3\x91OZ & HIJOS");
  TestDocument doc(1, d.DocumentElement().Xml());
  Seal(doc);
  const std::string& cadena = doc.State.CadenaOriginal.Text();
  EXPECT_NE(cadena.find("|MU\xC3\x91OZ & HIJOS|"), std::string::npos);
  WriteBytes(dir / "cadena.txt", cadena);
  EXPECT_TRUE(OpensslVerifies(doc.State.Sello.Text(), dir / "cadena.txt", dir.path()));
  EXPECT_EQ(Hex(doc.State.CadenaDigest.data(), 32), Sha256Hex(dir / "cadena.txt"));
}

TEST(Seal, TheDebugLogShowsTheDigestInTwoRows) {
  TempDir dir;
  for (bool debug : {true, false}) {
    TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()), dir / (debug ? "doc.debug" : "doc.log"));
    Seal(doc);
    std::string rows;
    // Expected rows are uppercase hex with a space after each byte and a line break before byte
    // 16, so a digest starting with 0x3A begins "3A ".
    for (std::size_t i = 0; i < 32; ++i) {
      static const char digits[] = "0123456789ABCDEF";
      if (i == 16) rows += "\n";
      rows += digits[doc.State.CadenaDigest[i] >> 4];
      rows += digits[doc.State.CadenaDigest[i] & 15];
      rows += " ";
    }
    // The test expects the Hash line only when the log path ends in ".debug".
    EXPECT_EQ(doc.LogText().find("|@|Hash|" + rows + "|@|\n") != std::string::npos, debug) << doc.LogText();
  }
}

TEST(Seal, CertificateIsNotWrittenOverAFailedRun) {
  TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
  ASSERT_EQ(ValidateDocument(doc), 0);
  doc.LoadSatCsd();
  doc.Csd.NoCertificado = "00001000000000000001";
  // A negative ResultCode left by an earlier step: SetCertificado must refuse, write no attribute
  // and keep -10 rather than replace it.
  doc.State.ResultCode = -10;
  const auto before = doc.Root().GetAttribute("NoCertificado");
  EXPECT_LT(SetCertificado(doc), 0);
  EXPECT_EQ(doc.Root().GetAttribute("NoCertificado"), before);
  EXPECT_EQ(doc.State.ResultCode, -10);
}

TEST(Seal, ValuesAreWrittenUnchanged) {
  TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
  ASSERT_EQ(ValidateDocument(doc), 0);
  // No CSD is loaded here; the values must be written as given, with spaces kept and an empty
  // certificate written as an empty attribute in both trees.
  doc.Csd.NoCertificado = " 123 ";
  doc.Csd.Certificado = "";
  ASSERT_EQ(SetCertificado(doc), 0);
  EXPECT_EQ(doc.Root().GetAttribute("NoCertificado"), " 123 ");
  EXPECT_EQ(doc.Root().GetAttribute("Certificado"), "");
  EXPECT_EQ(doc.CopyRoot().GetAttribute("Certificado"), "");
}

TEST(Seal, AKeyThatCannotSignLeavesNoSeal) {
  struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  for (bool withEcKey : {true, false}) {
    TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
    ASSERT_EQ(ValidateDocument(doc), 0);
    ASSERT_EQ(TransformCadenaOriginal(doc), 0);
    // Both an EC key and no key at all must fail with -21, a status text, no Sello value and the
    // root's Sello left as it was.
    if (withEcKey) doc.PrivateKey.reset(EVP_EC_gen("P-256"), KeyDeleter());
    const auto before = doc.Root().GetAttribute("Sello");
    EXPECT_LT(ComputeSello(doc), 0);
    EXPECT_EQ(doc.State.ResultCode, -21);
    EXPECT_FALSE(doc.State.StatusText.Text().empty());
    EXPECT_FALSE(doc.State.Sello.HasValue());
    EXPECT_EQ(doc.Root().GetAttribute("Sello"), before);
  }
}

}  // namespace
}  // namespace flnx::test
