// The session and its SOAP transport: endpoints, headers, the opening line, and every failure the
// transport reports (all answered with an empty text and log lines).
#include <gtest/gtest.h>

#include "masiva/session.h"
#include "masiva_fixture.h"

namespace flnx::test {
namespace {

using masiva::MasivaSession;
using masiva::Verifica;

// A request whose Body a test sets directly.
struct Probe : Verifica {
  using Verifica::Verifica;
  // Replaces the body that Send posts, so a test chooses the exact bytes without building a real
  // verification request.
  void Set(std::string body) { body_ = std::move(body); }
};

// The Sent helpers post through a Verifica-derived probe. Every request therefore goes to the
// verification path and carries the verification SOAPAction.
class TransportTest : public SatSuite {
 protected:
  // Builds a fresh probe on the fixture's Logger for each call, sets the body, and returns
  // whatever text Send gives back.
  std::string Sent(std::string_view authorization, std::string body = "<x/>") {
    Probe probe(log);
    probe.Set(std::move(body));
    return probe.Send(authorization);
  }
  // A plain substring search over the whole log, so an expected string may span several
  // consecutive lines and also checks their order.
  bool Logged(std::string_view line) { return log.GetLogText().find(line) != std::string::npos; }
  // One Logger is shared by every probe in a test. The failure table swaps in a new one for each
  // row.
  Logger log;
};

TEST_F(TransportTest, SessionOpensWithTheBrandWordAndTheEndpoints) {
  // Brand 2 logs "FLNX", while brands 1 and 0 both log "Legacy". In memory the two opening lines
  // end in "\n"; the file form in the next test ends them in "\r\n".
  for (const auto& [brand, word] : {std::pair{2, "FLNX"}, std::pair{1, "Legacy"}, std::pair{0, "Legacy"}}) {
    MasivaSession session(brand, "", false);
    EXPECT_EQ(session.log.GetLogText(),
              "|*|Authentication|Initialized|*|\n|*|Request.Base|Initialize|" + std::string(word) + "|*|\n");
  }
  // With both host variables unset, each request reports the SAT's real endpoints instead of the
  // fixture's server. The download request is the only one on a different host.
  ScopedEnv request("FLNX_MASIVA_REQUEST_HOST", std::nullopt);
  ScopedEnv package("FLNX_MASIVA_PACKAGE_HOST", std::nullopt);
  MasivaSession session(2, "", false);
  const struct {
    const masiva::SoapRequestBase& request;
    const char* name;
    const char* endpoint;
    const char* action;
  } rows[] = {
      {session.authentication, "SatAuth",
       "https://cfdidescargamasivasolicitud.clouda.sat.gob.mx/Autenticacion/Autenticacion.svc",
       "http://DescargaMasivaTerceros.gob.mx/IAutenticacion/Autentica"},
      {session.solicitud, "Solicita", "https://cfdidescargamasivasolicitud.clouda.sat.gob.mx/SolicitaDescargaService.svc",
       "http://DescargaMasivaTerceros.sat.gob.mx/ISolicitaDescargaService/SolicitaDescarga"},
      {session.verifica, "Verifica",
       "https://cfdidescargamasivasolicitud.clouda.sat.gob.mx/VerificaSolicitudDescargaService.svc",
       "http://DescargaMasivaTerceros.sat.gob.mx/IVerificaSolicitudDescargaService/VerificaSolicitudDescarga"},
      {session.descarga, "Descarga", "https://cfdidescargamasiva.clouda.sat.gob.mx/DescargaMasivaService.svc",
       "http://DescargaMasivaTerceros.sat.gob.mx/IDescargaMasivaTercerosService/Descargar"},
  };
  // Before any call, each request already reports its name, endpoint, SOAPAction and a status of
  // 0.
  for (const auto& row : rows) {
    EXPECT_EQ(row.request.Name(), row.name);
    EXPECT_EQ(row.request.Endpoint(), row.endpoint);
    EXPECT_EQ(row.request.SoapAction(), row.action);
    EXPECT_EQ(row.request.Status(), 0);
  }
}

TEST_F(TransportTest, SessionLogReplacesAnExistingFileAndAnEmptyPathStaysInMemory) {
  const std::string path = dir / "call.log";
  WriteBytes(path, "old text\r\n");
  { MasivaSession session(1, path, false); }
  EXPECT_EQ(ReadBytes(path), "|*|Authentication|Initialized|*|\r\n|*|Request.Base|Initialize|Legacy|*|\r\n");
  const std::string before = ReadBytes(path);
  { MasivaSession session(2, "", true); }
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(TransportTest, PostsTheBodyWithExactlyTheStatedHeaders) {
  Sat().Always({.body = "<r/>"});
  // The Authorization value is forwarded as given. The ñ takes two bytes, so Content-Length counts
  // 3 + 2 + 4 = 9.
  EXPECT_EQ(Sent("WRAP access_token=\"t\"", "<a>\xC3\xB1</a>"), "");  // the base reads no result
  RecordedRequest r = Sat().LastRequest();
  EXPECT_TRUE(r.tls);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/VerificaSolicitudDescargaService.svc");
  EXPECT_EQ(r.body, "<a>\xC3\xB1</a>");
  // The whole header list is compared, so the order is fixed and no extra header may appear.
  const HeaderList expected = {
      {"Host", Sat().HostPort()},
      {"Content-Type", "text/xml; charset=utf-8"},
      {"SOAPAction", "http://DescargaMasivaTerceros.sat.gob.mx/IVerificaSolicitudDescargaService/VerificaSolicitudDescarga"},
      {"Authorization", "WRAP access_token=\"t\""},
      {"Content-Length", "9"},
  };
  EXPECT_EQ(r.headers, expected);
  // The base logs that the request passed and that it called GetResult with the request's name,
  // yet still returns empty text.
  EXPECT_TRUE(Logged("|*|SoapRequestBase|Request.Passed|*|\n|*|SoapRequestBase.Success|GetResult.Call|Verifica|*|\n"));

  // An empty authorization drops the header entirely, leaving the other four.
  Sent("");
  r = Sat().LastRequest();
  EXPECT_FALSE(r.Header("Authorization"));
  EXPECT_EQ(r.headers.size(), 4u);
}

// An empty body is refused before any connection: the log holds only Body.Empty and the server
// records nothing.
TEST_F(TransportTest, EmptyBodySendsNothing) {
  EXPECT_EQ(Sent("x", ""), "");
  EXPECT_EQ(log.GetLogText(), "|*|SoapRequestBase|Body.Empty|*|\n");
  EXPECT_TRUE(Sat().Requests().empty());
}

// Each row makes every request get one kind of failure. Send must return "", the row's lines must
// appear, and GetResult must never be reached.
TEST_F(TransportTest, FailuresAreLoggedAndGiveEmptyText) {
  struct Row {
    const char* name;
    Answer answer;
    std::vector<std::string> lines;
  };
  const std::string fault = "<s:Envelope><s:Body><s:Fault>boom</s:Fault></s:Body></s:Envelope>";
  // A non-200 status logs FLNX_ERROR_WS and then the reason phrase; a Content line follows only
  // when there is a body. A 200 that is empty, malformed, or carries a DOCTYPE is logged as
  // InvalidXML. A dropped connection is FLNX_ERROR_NET, and only the start of its message is
  // matched, up to "--".
  const Row rows[] = {
      {"HTTP 500 with a fault",
       {.status = 500, .reason = "Internal Server Error", .body = fault},
       {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|\n|*|SoapRequestBase.Send.Error|Internal Server Error|*|\n"
        "|*|SoapRequestBase.Send.Error.Content|" + fault + "|*|\n"}},
      {"HTTP 503 without a body", {.status = 503, .reason = "Busy"},
       {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|\n|*|SoapRequestBase.Send.Error|Busy|*|\n"}},
      {"empty 200", {.body = ""},
       {"|*|SoapRequestBase|Request.Passed|*|\n|*|SoapRequestBase|Response.InvalidXML|*|\n"}},
      {"not XML", {.body = "<open>"}, {"|*|SoapRequestBase|Response.InvalidXML|*|\n"}},
      {"a DOCTYPE", {.body = "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"}, {"|*|SoapRequestBase|Response.InvalidXML|*|\n"}},
      {"dropped connection", {.drop = true},
       {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|\n|*|SoapRequestBase.Send.Error|Error general de comunicacion, "
        "es posible que no tenga internet o que un antivirus o firewall impida la conexion de la aplicacion --"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The server and the log are reset for each row, so lines from one row cannot satisfy the
    // checks of a later row.
    Sat().Clear();
    log = Logger();
    Sat().Always(row.answer);
    EXPECT_EQ(Sent("a"), "");
    for (const auto& line : row.lines) EXPECT_TRUE(Logged(line)) << log.GetLogText();
    EXPECT_FALSE(Logged("GetResult.Call"));
  }
}

TEST_F(TransportTest, ClosedPortIsANetworkFailure) {
  // Points the request host at a port with nothing listening, so the connection is refused. That
  // is reported the same way as a dropped connection.
  ScopedEnv host("FLNX_MASIVA_REQUEST_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Sent("a"), "");
  EXPECT_TRUE(Logged("|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|\n|*|SoapRequestBase.Send.Error|Error general de "
                     "comunicacion, es posible que no tenga internet o que un antivirus o firewall impida la conexion "
                     "de la aplicacion --"))
      << log.GetLogText();
}

TEST_F(TransportTest, UntrustedServerIsANetworkFailure) {
  // Without FLNX_CA_FILE, the fixture's TLS certificate is not trusted. The handshake failure is
  // logged as a network error, not a web-service error, even though the server would have
  // answered.
  ScopedEnv ca("FLNX_CA_FILE", std::nullopt);
  Sat().Always({.body = "<r/>"});
  EXPECT_EQ(Sent("a"), "");
  EXPECT_TRUE(Logged("|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|\n"));
}

}  // namespace
}  // namespace flnx::test
