// Autentica: the envelope against an independent assembly and xmlsec1, the stand-in's verification
// of it for several taxpayers, and the token taken from the reply.
#include "masiva/authentication.h"

#include <gtest/gtest.h>

#include "masiva/signing.h"
#include "masiva_fixture.h"
#include "platform/system_info.h"
#include "platform/uuid.h"
#include "stamping/certificate.h"
#include "stamping/private_key.h"

namespace flnx::test {
namespace {

using masiva::Authentication;

// One FIEL read into memory: certificate, private key and the information parsed from the
// certificate.
struct Credentials {
  X509Ptr cert;
  EvpPkeyPtr key;
  CsdInfo info;
};

// The EXPECTs report a failed read with its message but do not stop the test, so the members may
// come back empty.
Credentials Read(const Fiel& fiel) {
  Credentials c;
  std::int32_t status = 0;
  std::string message, log;
  EXPECT_EQ(ReadCsdCertificate(fiel.cer, c.cert, c.info, status, message, false, {}, {}, log), kS_OK) << message;
  EXPECT_EQ(ReadKeyFile(fiel.key, fiel.password, c.key, status, message, log), kS_OK) << message;
  return c;
}

constexpr std::time_t kNoon = 1717243200;  // 2024-06-01T12:00:00Z
// A fixed UUID makes the envelope repeatable, so it can be compared byte for byte with the
// independent assembly.
constexpr std::string_view kUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

class AutenticaTest : public SatSuite {};

// Created and Expires come from one reading of the clock: a second passing between two readings
// would make the window a second longer than the 86,460 the SAT checks.
TEST_F(AutenticaTest, TheTimestampWindowComesFromOneReadingOfTheClock) {
  const Credentials c = Read(EkuFiel());
  // The second argument makes the clock move between readings. Expires is still exactly kNoon plus
  // one day, and Created one minute before kNoon, a window of 86,400 + 60 = 86,460 seconds.
  SetClockForTests(kNoon, 1);
  Logger log;
  const std::string body = Authentication(log).BuildRequest(c.cert.get(), c.key.get());
  // The real clock is restored before asserting, so a failed check does not leave it fixed for
  // later tests.
  SetClockForTests(std::nullopt);
  EXPECT_NE(body.find("<u:Created>2024-06-01T11:59:00.000Z</u:Created><u:Expires>2024-06-02T12:00:00.000Z</u:Expires>"),
            std::string::npos)
      << body;
}

TEST_F(AutenticaTest, EnvelopeEqualsTheIndependentAssemblyAndXmlsecVerifiesIt) {
  SetClockForTests(kNoon);
  SetUuidForTests(std::string(kUuid));
  const Fiel fiel = EkuFiel();
  const Credentials c = Read(fiel);
  Logger log;
  Authentication request(log);
  const std::string body = request.BuildRequest(c.cert.get(), c.key.get());
  // BuildRequest returns the same body it keeps for Body().
  EXPECT_EQ(body, request.Body());

  // golden_autentica.py builds the envelope separately from the same files, times and UUID; the
  // output must match byte for byte.
  const CommandResult golden =
      test::Run("/usr/bin/python3 " + ShellQuote(TestsDir() + "/masiva/golden_autentica.py") + " " + ShellQuote(fiel.cer) +
          " " + ShellQuote(fiel.key) + " " + ShellQuote(fiel.password) +
          " 2024-06-01T11:59:00.000Z 2024-06-02T12:00:00.000Z " + std::string(kUuid));
  ASSERT_EQ(golden.exitCode, 0);
  EXPECT_EQ(body, golden.out);

  // The token identifier appears twice: the token's u:Id and the reference to it.
  const std::string id = "uuid-" + std::string(kUuid) + "-1";
  std::size_t count = 0;
  // Each search starts one past the previous hit, so every occurrence is counted once.
  for (std::size_t at = body.find(id); at != std::string::npos; at = body.find(id, at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_NE(body.find("u:Id=\"" + id + "\""), std::string::npos);
  EXPECT_NE(body.find("URI=\"#" + id + "\""), std::string::npos);

  WriteBytes(dir / "autentica.xml", body);
  // xmlsec1 is given the key as a PEM certificate, so the DER .cer is converted first.
  ASSERT_EQ(test::Run("openssl x509 -inform der -in " + ShellQuote(fiel.cer) + " -out " + ShellQuote(dir / "cert.pem")).exitCode, 0);
  // --id-attr makes xmlsec1 treat the Id attribute of wsu Timestamp elements as an ID, so the
  // reference's URI resolves.
  const CommandResult verify = test::Run(
      "xmlsec1 --verify --id-attr:Id "
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd:Timestamp "
      "--pubkey-cert-pem " + ShellQuote(dir / "cert.pem") + " " + ShellQuote(dir / "autentica.xml") + " 2>&1");
  EXPECT_EQ(verify.exitCode, 0) << verify.out;

  // Tampering with the signed Timestamp breaks it.
  std::string tampered = body;
  // Nineteen characters cover the date and time up to the seconds; only one second of Expires
  // changes.
  tampered.replace(tampered.find("2024-06-02T12:00:00"), 19, "2024-06-02T12:00:01");
  WriteBytes(dir / "tampered.xml", tampered);
  EXPECT_NE(test::Run("xmlsec1 --verify --id-attr:Id "
                "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd:Timestamp "
                "--pubkey-cert-pem " + ShellQuote(dir / "cert.pem") + " " + ShellQuote(dir / "tampered.xml") + " 2>&1")
                .exitCode,
            0);
}

TEST_F(AutenticaTest, TimesAreOneMinuteBackAndOneDayAheadAndChangeTheDigest) {
  const Credentials c = Read(EkuFiel());
  SetUuidForTests(std::string(kUuid));
  Logger log;
  SetClockForTests(kNoon);
  const std::string first = Authentication(log).BuildRequest(c.cert.get(), c.key.get());
  EXPECT_NE(first.find("<u:Created>2024-06-01T11:59:00.000Z</u:Created><u:Expires>2024-06-02T12:00:00.000Z"),
            std::string::npos);
  // One second later both times shift, and because the Timestamp is signed by digest, DigestValue
  // changes too.
  SetClockForTests(kNoon + 1);
  const std::string second = Authentication(log).BuildRequest(c.cert.get(), c.key.get());
  const auto digest = [](const std::string& body) {
    const std::size_t at = body.find("<DigestValue>");
    // The digest is taken from the opening tag up to the closing tag.
    return body.substr(at, body.find("</DigestValue>") - at);
  };
  EXPECT_NE(digest(first), digest(second));
}

TEST_F(AutenticaTest, NoUuidLeavesTheBodyEmptyAndNothingIsSent) {
  const Credentials c = Read(EkuFiel());
  // With UUID generation failing, BuildRequest returns the error text instead of a body, Body
  // stays empty, and Send refuses to send and logs Body.Empty.
  SetUuidFailureForTests(true);
  Logger log;
  Authentication request(log);
  EXPECT_EQ(request.BuildRequest(c.cert.get(), c.key.get()), "GeneraUUID.Failed");
  EXPECT_EQ(request.Body(), "");
  EXPECT_EQ(request.Send({}), "");
  EXPECT_NE(log.GetLogText().find("|*|SoapRequestBase|Body.Empty|*|\n"), std::string::npos);
  EXPECT_TRUE(Sat().Requests().empty());
}

TEST_F(AutenticaTest, StandInAcceptsTheTaxpayersAndTheTokenIsUnescaped) {
  // The second and third taxpayers have an & and a non-ASCII letter in their RFCs.
  const Fiel fiels[] = {EkuFiel(), Fiel2019("personas-morales/h&e951128469", "H&E951128469"),
                        Fiel2019("personas-fisicas/cañf770131pa3", "CAÑF770131PA3")};
  for (const Fiel& fiel : fiels) {
    SCOPED_TRACE(fiel.rfc);
    Sat().Clear();
    // The token holds = and &, and the authorization must carry them unescaped.
    AnswerAutentica(R"({"token": "a=b&c"})");
    const Credentials c = Read(fiel);
    EXPECT_EQ(c.info.Rfc, fiel.rfc);
    Logger log;
    Authentication request(log);
    request.BuildRequest(c.cert.get(), c.key.get());
    const std::string authorization = request.Send({});
    ASSERT_EQ(authorization.rfind("WRAP access_token=\"a=b&c-", 0), 0u) << log.GetLogText();
    EXPECT_EQ(authorization.back(), '"');
    // "WRAP access_token=\"" is 19 characters; skipping them and the closing quote leaves the
    // token, which must not appear in the log.
    const std::string token = authorization.substr(19, authorization.size() - 20);
    EXPECT_EQ(log.GetLogText().find(token), std::string::npos);
    EXPECT_NE(log.GetLogText().find("|*|Authentication|GetResult|Found|*|\n|*|Authentication|GetResult|Value|*****|*|\n"),
              std::string::npos);
    const RecordedRequest sent = Sat().LastRequest();
    // Autentica is the call that obtains the token, so its own request carries no Authorization
    // header.
    EXPECT_FALSE(sent.Header("Authorization"));
    EXPECT_EQ(sent.Header("SOAPAction"), "http://DescargaMasivaTerceros.gob.mx/IAutenticacion/Autentica");
  }
}

TEST_F(AutenticaTest, StandInRefusesAWrongSignature) {
  AnswerAutentica();
  const Credentials c = Read(EkuFiel());
  Logger log;
  Authentication request(log);
  std::string body = request.BuildRequest(c.cert.get(), c.key.get());
  // Another taxpayer's certificate in the token: the signature no longer matches it.
  const Credentials other = Read(Fiel2019("personas-morales/h&e951128469", "H&E951128469"));
  // start falls just past the > that closes the BinarySecurityToken start tag; everything up to
  // the closing tag is replaced with the other certificate.
  const std::size_t start = body.find("\">", body.find("<o:BinarySecurityToken")) + 2;
  body.replace(start, body.find("</o:BinarySecurityToken>") - start, masiva::CertificateText(other.cert.get()));
  // The subclass sets body_ directly, so the altered envelope is sent without BuildRequest signing
  // it again.
  struct Tampered : Authentication {
    using Authentication::Authentication;
    void Set(std::string b) { body_ = std::move(b); }
  } tampered(log);
  tampered.Set(body);
  EXPECT_EQ(tampered.Send({}), "");
  EXPECT_NE(log.GetLogText().find("|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|\n"), std::string::npos);
  EXPECT_NE(log.GetLogText().find("Sello mal formado: SignatureValue"), std::string::npos);
}

TEST_F(AutenticaTest, ReplyWithoutAutenticaResultGivesNoToken) {
  // A well-formed SOAP envelope with an empty Body, so parsing succeeds but there is no
  // AutenticaResult to read.
  Sat().Add({.match = {.path = std::string(kAuthPath)},
             .answer = {.body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/></s:Envelope>"}});
  const Credentials c = Read(EkuFiel());
  Logger log;
  Authentication request(log);
  request.BuildRequest(c.cert.get(), c.key.get());
  EXPECT_EQ(request.Send({}), "");
  EXPECT_NE(log.GetLogText().find("|*|Authentication.GetResult|Result.NotFound|*|\n"), std::string::npos);
}

}  // namespace
}  // namespace flnx::test
