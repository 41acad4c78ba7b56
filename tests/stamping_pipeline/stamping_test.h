// What the stamping tests share: the PAC services' stand-ins over HTTPS and plain HTTP for the
// whole suite (FLNX_SERVICE_HOST names the one a test chose), both stamping with a "SAT"
// certificate made at test time; the SAT's test CSD (a test taxpayer: demo) and a CSD of an ordinary taxpayer
// (production); a CFDI 4.0 with "&", "Ñ", "]]>" and an Addenda made by the builders; and the outside oracles (xmllint, xsltproc, openssl, zbarimg).
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "foundation/dom_helpers.h"
#include "pac_services/pac_test.h"
#include "platform/text.h"
#include "platform/xml/document.h"
#include "standins/pac/pac_standin.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {

inline const std::string kProdRfc = "XYZ010101AB1";
inline const std::string kSatRfc = "EKU9003173C9";  // in the SAT's list of test taxpayers
inline const std::string kStampRfc = "SAT970701NN3";
inline const std::string kStampSerial = "00001000000509999999";
// A PAC user that needs escaping in the request.
inline const std::string kPacUser = "us&er<\xC3\x91>";

// Builder arguments are Windows-1252; the tests write UTF-8.
inline std::string A(const std::string& utf8) { return Utf8ToAnsi(utf8); }

// The CFDI 4.0 the tests stamp, made by the builders: Emisor `rfc`, dated `fecha`, with "&", "Ñ"
// and "]]>" in its texts and an Addenda. `usoCfdi` empty leaves out a required attribute.
inline void BuildComprobante(FLNX_HANDLE h, const std::string& rfc, const std::string& fecha,
                             const std::string& usoCfdi = "G03") {
  FLNX_SetComprobanteInfo_cfdi40(h, "A&B", "17", A(fecha).c_str(), "01", "", "100.00", "", "MXN", "", "116.00", "I",
                                 "PUE", "52000", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, A(rfc).c_str(), "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "COSC8001137NA", A("MU\xC3\x91OZ & HIJOS").c_str(), "", "", A(usoCfdi).c_str(),
                              "52000", "612");
  FLNX_AddConcepto_cfdi40(h, "01010101", "", "1", "H87", "", A("Pi\xC3\xB1" "a & pera ]]> fin").c_str(), "100.00",
                          "100.00", "", "02");
  FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
  FLNX_SetImpuestosInfo_cfdi40(h, "16.00", "");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "16.00", "100.00");
  FLNX_SetAddendaXml(h, "<pedido:Pedido xmlns:pedido=\"urn:pedidos\" Numero=\"7 &amp; 8\"/>");
}

// Tomorrow, local time: inside the validity of the SAT's test CSD and of a CSD made today.
inline std::string Tomorrow() {
  const std::time_t t = std::time(nullptr) + 24 * 3600;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// One way of calling the export: brand 1 (Folionix_) or 2 (FLNX_), narrow or wide, plain or SSL.
struct Call {
  int brand = 2;
  bool wide = false;
  bool ssl = false;
};

inline std::int32_t Procesa(FLNX_HANDLE h, const Call& c, const std::string& cer, const std::string& key,
                            const std::string& password, const std::string& out) {
  if (c.wide) {
    const auto w = [](const std::string& s) { return Utf8ToUtf16(s); };
    const std::u16string a = w(cer), b = w(key), p = w(password), o = w(out);
    if (c.brand == 1)
      return c.ssl ? Folionix_ProcesaDocumentoSSLW(h, a.c_str(), b.c_str(), p.c_str(), o.c_str())
                   : Folionix_ProcesaDocumentoW(h, a.c_str(), b.c_str(), p.c_str(), o.c_str());
    return c.ssl ? FLNX_ProcesaDocumentoSSLW(h, a.c_str(), b.c_str(), p.c_str(), o.c_str())
                 : FLNX_ProcesaDocumentoW(h, a.c_str(), b.c_str(), p.c_str(), o.c_str());
  }
  const std::string a = Utf8ToAnsi(cer), b = Utf8ToAnsi(key), p = Utf8ToAnsi(password), o = Utf8ToAnsi(out);
  if (c.brand == 1)
    return c.ssl ? Folionix_ProcesaDocumentoSSL(h, a.c_str(), b.c_str(), p.c_str(), o.c_str())
                 : Folionix_ProcesaDocumento(h, a.c_str(), b.c_str(), p.c_str(), o.c_str());
  return c.ssl ? FLNX_ProcesaDocumentoSSL(h, a.c_str(), b.c_str(), p.c_str(), o.c_str())
               : FLNX_ProcesaDocumento(h, a.c_str(), b.c_str(), p.c_str(), o.c_str());
}

inline std::string Value(FLNX_HANDLE h, int index) {
  const char* v = FLNX_GetValue(h, index);
  return v == nullptr ? std::string() : AnsiToUtf8(v);
}

// A document handle released at the end of the scope.
class Doc {
 public:
  Doc(int brand, const std::string& log, const std::string& version = "4.0")
      : h_(brand == 1 ? Folionix_NewWithLog(version.c_str(), Utf8ToAnsi(log).c_str())
                      : FLNX_NewWithLog(version.c_str(), Utf8ToAnsi(log).c_str())) {}
  ~Doc() { FLNX_Free(h_); }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  operator FLNX_HANDLE() const { return h_; }  // NOLINT: a handle where the exports want one
  timbrado::TimbradoBase& Head() const { return *timbrado::FindDocument(h_); }

 private:
  FLNX_HANDLE h_;
};

inline void SetUser(FLNX_HANDLE h, const std::string& user, const std::string& server) {
  FLNX_SetUserInfo(h, Utf8ToAnsi(user).c_str(), Utf8ToAnsi(server).c_str());
}

// The PAC services' fixture (its two stand-ins, production CSD and pinned clock), with both
// stand-ins stamping.
class StampingTest : public PacTest {
 protected:
  static void SetUpTestSuite() {
    PacTest::SetUpTestSuite();
    stampCsd_ = std::make_unique<TestCsd>(CachedCsd("stamp", kStampRfc, kStampSerial, "unused"));
  }
  static void TearDownTestSuite() {
    stampCsd_.reset();
    PacTest::TearDownTestSuite();
  }
  void SetUp() override {
    PacTest::SetUp();
    Answer({});
    UsePac(false);
  }

  // Both stand-ins forget what they received and answer stamping requests with these answers.
  static void Answer(const std::map<std::string, PacAnswer>& answers) {
    const PacStamping stamping{stampCsd_->cer, stampCsd_->keyPem, SatDir()};
    for (StandIn* s : {&HttpsPac(), &HttpPac()}) {
      s->Clear();
      AnswerPac(*s, answers, stamping);
    }
  }
  StandIn& UsePac(bool https) {
    otherHost_.reset();
    return PacTest::UsePac(https);
  }
  // FLNX_SERVICE_HOST names another host until the next UsePac.
  void UseHost(const std::string& hostPort) { otherHost_.emplace("FLNX_SERVICE_HOST", hostPort); }
  static StandIn& Pac(bool https) { return https ? HttpsPac() : HttpPac(); }

  // The SAT's test CSD (demo) or the ordinary taxpayer's (production).
  static TestCsd CsdFor(bool demo) { return demo ? SatTestCsd() : Csd(); }
  static const TestCsd& StampCsd() { return *stampCsd_; }

  // The test comprobante of the CSD's RFC, and the PAC user.
  void Fill(FLNX_HANDLE h, const TestCsd& csd, const std::string& server = "") {
    BuildComprobante(h, csd.rfc, Tomorrow());
    SetUser(h, kPacUser, server);
  }
  std::int32_t Stamp(FLNX_HANDLE h, const TestCsd& csd, const std::string& out, const Call& call = {}) {
    return Procesa(h, call, csd.cer, csd.key, csd.password, out);
  }

 private:
  std::optional<ScopedEnv> otherHost_;
  static inline std::unique_ptr<TestCsd> stampCsd_;
};

// The attribute of the first element of that name in an XML file.
inline std::string AttributeIn(const std::string& path, const std::string& element, const std::string& name) {
  xml::Document d;
  EXPECT_TRUE(d.LoadBytes(ReadBytes(path))) << path;
  const xml::Node e = FindElementByName(element, &d);
  return e ? GetAttributeValue(e, name) : std::string();
}

// Whether the base64 signature verifies as RSA/SHA-256 over the bytes with the DER certificate's key.
inline bool VerifiesWith(const std::string& certificateDer, const std::string& signatureBase64,
                         const std::string& data, const std::string& dir) {
  WriteBytes(dir + "/v.data", data);
  WriteBytes(dir + "/v.b64", signatureBase64 + "\n");
  const CommandResult r = Run("openssl x509 -inform DER -in " + ShellQuote(certificateDer) + " -pubkey -noout > " +
                              ShellQuote(dir + "/v.pub") + " && openssl base64 -d -A -in " +
                              ShellQuote(dir + "/v.b64") + " -out " + ShellQuote(dir + "/v.sig") +
                              " && openssl dgst -sha256 -verify " + ShellQuote(dir + "/v.pub") + " -signature " +
                              ShellQuote(dir + "/v.sig") + " " + ShellQuote(dir + "/v.data") + " 2>&1");
  return r.exitCode == 0 && r.out.find("Verified OK") != std::string::npos;
}

// The XML's canonical form (C14N) by xmllint.
inline std::string Canonical(const std::string& xmlText, const std::string& dir) {
  WriteBytes(dir + "/c14n.xml", xmlText);
  return Run("xmllint --nonet --c14n " + ShellQuote(dir + "/c14n.xml")).out;
}

}  // namespace flnx::test
