// The signing pieces: canonical escaping, the certificate's issuer and serial as openssl prints
// them, keys larger than the older fixed buffers allowed, and keys that cannot sign.
#include "masiva/signing.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "masiva/canonical_text.h"
#include "masiva/entry_points.h"
#include "masiva_fixture.h"
#include "stamping/certificate.h"
#include "stamping/private_key.h"

namespace flnx::test {
namespace {

// Each row holds a value, its canonical form as element text, and its canonical form as an
// attribute value. Text escapes &, < and >, and writes CR as &#xD;. Attributes also escape the
// double quote, tab and LF, but leave > alone, so "a<b>c" becomes "a&lt;b>c". Multibyte UTF-8 such
// as Ñ passes through unchanged, and an empty value stays empty.
TEST(CanonicalText, EscapesAsCanonicalXmlWrites) {
  const struct {
    std::string value, text, attribute;
  } rows[] = {
      {"H&E951128469", "H&amp;E951128469", "H&amp;E951128469"},
      {"a<b>c", "a&lt;b&gt;c", "a&lt;b>c"},
      {"say \"x\"", "say \"x\"", "say &quot;x&quot;"},
      {"t\tn\nr\r", "t\tn\nr&#xD;", "t&#x9;n&#xA;r&#xD;"},
      {"CA\xC3\x91" "F770131PA3", "CA\xC3\x91" "F770131PA3", "CA\xC3\x91" "F770131PA3"},
      {"", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(masiva::CanonicalText(row.value), row.text);
    EXPECT_EQ(masiva::CanonicalAttribute(row.value), row.attribute);
  }
  // AttributeText puts a space and the name before the value and wraps the attribute-escaped value
  // in double quotes, so "H&E" becomes ` RfcEmisor="H&amp;E"`.
  EXPECT_EQ(masiva::AttributeText("RfcEmisor", "H&E"), " RfcEmisor=\"H&amp;E\"");
}

// Reads a DER certificate through the same reader the entry points use. EXPECT_EQ is used rather
// than ASSERT so the helper can still return a value: a bad status is recorded with its message
// and the test goes on.
X509Ptr ReadCert(const std::string& path) {
  X509Ptr cert;
  CsdInfo info;
  std::int32_t status = 0;
  std::string message, log;
  EXPECT_EQ(ReadCsdCertificate(path, cert, info, status, message, false, {}, {}, log), kS_OK) << message;
  return cert;
}

TEST(Signing, IssuerSerialAndCertificateOfTheKeyInfo) {
  // X509_NAME_print's own rendering: ", " only before the upper-case keys of the one-line form.
  EXPECT_EQ(masiva::IssuerNameText(ReadCert(EkuFiel().cer).get()),
            "CN=AC UAT, O=SERVICIO DE ADMINISTRACION TRIBUTARIA, OU=SAT-IES Authority/emailAddress="
            "oscar.martinez@sat.gob.mx/street=3ra cerrada de caliz/postalCode=06370, C=MX, ST=CIUDAD DE MEXICO, "
            "L=COYOACAN/x500UniqueIdentifier=2.5.4.45/unstructuredName=responsable: ACDMA-SAT");
  // This runs for two certificates, the second one under a path with a UTF-8 "ñ". `openssl x509
  // -serial` prints "serial=" followed by the hex serial and a newline, so SerialNumberText must
  // give exactly that hex text. CertificateText must be the base64 of the file's DER bytes,
  // unchanged.
  for (const std::string& path : {EkuFiel().cer, Fiel2019("personas-fisicas/cañf770131pa3", "").cer}) {
    const X509Ptr cert = ReadCert(path);
    const CommandResult serial = test::Run("openssl x509 -inform der -noout -serial -in " + ShellQuote(path));
    EXPECT_EQ("serial=" + masiva::SerialNumberText(cert.get()) + "\n", serial.out);
    const std::string der = ReadBytes(path);
    EXPECT_EQ(masiva::CertificateText(cert.get()), Base64Encode(der.data(), der.size()));
  }
}

// Builds certificates at run time with the openssl command line, so key size, key type and
// certificate length can go beyond those of the fixed test e.firmas.
class LargeKeys : public SatSuite {
 protected:
  // A self-signed e.firma look-alike for RFC XAXX010101000 with the given key (and, for `names`,
  // that many subject alternative names), its key file as encrypted PKCS#8 DER with the password
  // "clave".
  Fiel Make(const std::string& keyAlgorithm, const std::string& keyOptions, int names = 0) {
    // The PEM key stays in dir. The EC test converts this same file into plain DER after the call.
    const std::string pem = dir / "key.pem";
    std::string san;
    // With names = 2 this builds "DNS:host0.example,DNS:host1.example": only the first entry has
    // no leading comma.
    for (int i = 0; i < names; ++i) san += (san.empty() ? "DNS:host" : ",DNS:host") + std::to_string(i) + ".example";
    // The commands are chained with &&, so the chain stops at the first failure. In order, it
    // generates the key, makes a self-signed certificate valid for two days, and writes the key as
    // PKCS#8 encrypted with AES-256. Inside the single quotes, `\\/` reaches openssl as `\/`,
    // which -subj reads as a literal slash in the x500UniqueIdentifier value.
    const std::string cmd =
        "openssl genpkey -algorithm " + keyAlgorithm + " " + keyOptions + " -out " + ShellQuote(pem) +
        " 2>/dev/null && openssl req -new -x509 -days 2 -key " + ShellQuote(pem) +
        (san.empty() ? "" : " -addext " + ShellQuote("subjectAltName=" + san)) +
        " -subj '/CN=PRUEBA/x500UniqueIdentifier=XAXX010101000 \\/ XAXX010101000' -outform DER -out " +
        ShellQuote(dir / "big.cer") + " && openssl pkcs8 -topk8 -v2 aes256 -in " + ShellQuote(pem) +
        " -outform DER -passout pass:clave -out " + ShellQuote(dir / "big.key");
    // A failed command only marks the test as failed. The returned paths then point at missing or
    // partial files, and the later checks fail on them.
    EXPECT_EQ(test::Run(cmd).exitCode, 0) << cmd;
    return {dir / "big.cer", dir / "big.key", "clave", "XAXX010101000"};
  }
};

TEST_F(LargeKeys, A3072BitKeyAndALongCertificateAreAccepted) {
  // A 3072-bit RSA key plus 200 alternative names pushes the DER certificate past 4096 bytes. The
  // next line checks this before any call, so the test covers certificates of that size.
  const Fiel fiel = Make("RSA", "-pkeyopt rsa_keygen_bits:3072", 200);
  ASSERT_GT(ReadBytes(fiel.cer).size(), 4096u);
  AnswerAutentica();
  Handle(kSolicitaPath, "sat_standin:solicita", R"({"result": {"IdSolicitud": "ID-4096"}})");
  EXPECT_EQ(masiva::entry::MasivaSolicitaRecibidoXML(2, "u", fiel.cer, fiel.key, fiel.password, "AAA010101AAA",
                                                     "2024-01-01T00:00:00", "2024-01-02T00:00:00", dir / "r.ini",
                                                     dir / "m.log", ""),
            0)
      << ReadBytes(dir / "m.log");
  // The signature is located in the last request the fixture's server recorded. That request is
  // the placement, since it comes after authentication.
  const std::string body = Sat().LastRequest().body;
  // Adding 16 skips the characters of "<SignatureValue>" itself, so `at` points at the first
  // base64 character.
  const std::size_t at = body.find("<SignatureValue>") + 16;
  // A 3072-bit RSA signature is 384 bytes long. 384 / 3 × 4 = 512 base64 characters, with no
  // padding.
  EXPECT_EQ(body.find("</SignatureValue>") - at, 512u);  // 384 bytes in base64
}

TEST_F(LargeKeys, AKeyThatIsNotRsaIsRefusedAsAnUnusableKey) {
  const Fiel fiel = Make("EC", "-pkeyopt ec_paramgen_curve:P-256");
  AnswerAutentica();
  EXPECT_EQ(masiva::entry::MasivaVerifica(2, "u", fiel.cer, fiel.key, fiel.password, "id", dir / "v.txt",
                                          dir / "m.log", ""),
            -3);
  EXPECT_NE(ReadBytes(dir / "m.log").find("|*|MasivaVerifica|KEY.Read|Failed|"), std::string::npos);
  EXPECT_TRUE(Sat().Requests().empty());

  // Nor can such a key sign when handed over directly.
  EvpPkeyPtr key;
  // Converts the unencrypted PEM key to DER. d2i_AutoPrivateKey works out the key type by itself.
  // The command's exit code is ignored; ASSERT_TRUE(key) catches a failed conversion.
  test::Run("openssl pkey -in " + ShellQuote(dir / "key.pem") + " -outform DER -out " + ShellQuote(dir / "plain.der"));
  const std::string der = ReadBytes(dir / "plain.der");
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  key.reset(d2i_AutoPrivateKey(nullptr, &p, long(der.size())));
  ASSERT_TRUE(key);
  // Handed the EC key directly, the signer gives a result that tests false, rather than a
  // signature.
  EXPECT_FALSE(masiva::RsaSha1SignBase64("text", key.get()));
}

}  // namespace
}  // namespace flnx::test
