// Placing requests: every operation against the verifying stand-in, taxpayers whose RFCs hold "&"
// and "Ñ", the canonical form the peer recomputes, and one table of the refusals and SAT answers.
#include <gtest/gtest.h>

#include <functional>

#include "masiva/entry_points.h"
#include "masiva/placement.h"
#include "masiva/session.h"
#include "masiva/signing.h"
#include "masiva_fixture.h"
#include "platform/text.h"
#include "stamping/certificate.h"
#include "stamping/private_key.h"

namespace flnx::test {
namespace {

namespace entry = masiva::entry;
using Text = const std::string&;

// The scripted answer of an accepted placement; every success check expects this id.
constexpr std::string_view kAccepted = R"({"result": {"IdSolicitud": "4e7e-ID", "CodEstatus": "5000", "Mensaje": "Solicitud Aceptada"}})";

// One row per placement export, calling it through a single fifteen-argument signature; filters
// marks the 2022 operations, which take state, complement, voucher type and UUID.
struct Operation {
  const char* name;
  bool emitido;
  const char* tipo;
  bool filters;  // form B
  std::function<std::int32_t(std::int32_t, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text,
                             Text, Text)>
      call;
};

// Adapts a form A entry to the common signature by ignoring the four filter arguments, so form A
// operations never send those attributes whatever the call holds.
#define FORM_A(fn)                                                                                            \
  [](std::int32_t b, Text u, Text c, Text k, Text p, Text r, Text fi, Text ff, Text, Text, Text, Text, Text res, \
     Text log, Text mode) { return entry::fn(b, u, c, k, p, r, fi, ff, res, log, mode); }
#define FORM_B(fn) entry::fn

// Tests refer to rows by index: 0 is EmitidoXML, 4 is EmitidoXML2022 (the default of Place), and 6
// is RecibidoXML2022.
const Operation kOperations[] = {
    {"MasivaSolicitaEmitidoXML", true, "CFDI", false, FORM_A(MasivaSolicitaEmitidoXML)},
    {"MasivaSolicitaEmitidoMetadata", true, "Metadata", false, FORM_A(MasivaSolicitaEmitidoMetadata)},
    {"MasivaSolicitaRecibidoXML", false, "CFDI", false, FORM_A(MasivaSolicitaRecibidoXML)},
    {"MasivaSolicitaRecibidoMetadata", false, "Metadata", false, FORM_A(MasivaSolicitaRecibidoMetadata)},
    {"MasivaSolicitaEmitidoXML2022", true, "CFDI", true, FORM_B(MasivaSolicitaEmitidoXML2022)},
    {"MasivaSolicitaEmitidoMetadata2022", true, "Metadata", true, FORM_B(MasivaSolicitaEmitidoMetadata2022)},
    {"MasivaSolicitaRecibidoXML2022", false, "CFDI", true, FORM_B(MasivaSolicitaRecibidoXML2022)},
    {"MasivaSolicitaRecibidoMetadata2022", false, "Metadata", true, FORM_B(MasivaSolicitaRecibidoMetadata2022)},
};

// The attribute of the request element as sent (still escaped).
std::string SentAttribute(const std::string& body, const std::string& name) {
  // Reads only the first request start tag. An attribute found beyond that tag's first '>' counts
  // as absent, and the value is returned still escaped, so "H&E" reads "H&amp;E".
  const std::size_t element = body.find("<des:solicitud ");
  const std::size_t at = body.find(" " + name + "=\"", element);
  if (element == std::string::npos || at == std::string::npos || at > body.find('>', element)) return "(absent)";
  // Skips the space, the name, '=' and the quote: for ' RfcEmisor="X"' the start is at + 9 + 3,
  // which points at X.
  const std::size_t start = at + name.size() + 3;
  return body.substr(start, body.find('"', start) - start);
}

// The defaults are a valid call: counterpart AAA010101AAA, January 2024, result.txt in the test's
// folder, brand 2 and no mode. Each test overrides only what it probes.
struct Call {
  std::string counterpart = "AAA010101AAA";
  std::string from = "2024-01-01T00:00:00";
  std::string to = "2024-01-31T23:59:59";
  std::string estado, complemento, tipo, uuid;
  std::string resultFile = "result.txt";
  std::string mode;
  std::int32_t brand = 2;
  bool bareResultPath = false;  // as given, not inside the test's folder
};

class PlacementTest : public SatSuite {
 protected:
  std::int32_t Place(const Operation& op, const Fiel& fiel, const Call& c) {
    // A bare path is passed as given, so a relative one is resolved against the working directory
    // rather than the test's folder.
    const std::string result = c.bareResultPath ? c.resultFile : dir / c.resultFile;
    return op.call(c.brand, "usuario1", fiel.cer, fiel.key, fiel.password, c.counterpart, c.from, c.to, c.estado,
                   c.complemento, c.tipo, c.uuid, result, logPath, c.mode);
  }
  std::int32_t Place(const Call& c) { return Place(kOperations[4], EkuFiel(), c); }
  // The log as written (Windows-1252, CR LF) read back as UTF-8 with LF.
  std::string Log() {
    std::string text = AnsiToUtf8(ReadBytes(logPath));
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only a CR directly followed by LF is dropped; a lone CR stays in the text.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    return out;
  }
  // A member, so a test can point the log at another file before calling Place.
  std::string logPath = dir / "masiva.log";
};

TEST_F(PlacementTest, EveryOperationIsAcceptedAndWritesItsResultFile) {
  const Fiel fiel = EkuFiel();
  // Starts at 1 so that the first operation runs under brand 2, the second under brand 1, and so
  // on.
  std::int32_t brand = 1;
  for (const Operation& op : kOperations) {
    brand = 3 - brand;  // the brands take turns; the exports' test runs every operation under both
    {
      SCOPED_TRACE(std::string(op.name) + " brand " + std::to_string(brand));
      // Clearing makes LastRequest this operation's own placement request.
      Sat().Clear();
      AnswerAutentica();
      Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
      // Every operation gets the four filters; form B sends them and form A drops them. Brand 1
      // writes r.INI in the [FLNX] layout, and brand 2 writes r.txt in the colon layout.
      Call call{.estado = "1", .complemento = "nomina12", .tipo = "N",
                .uuid = "0f8fad5b-d9cb-469f-a165-70867728950e", .resultFile = brand == 1 ? "r.INI" : "r.txt",
                .brand = brand};
      ASSERT_EQ(Place(op, fiel, call), 0) << Log();
      const std::string function = std::string("FLNX_MasivaSolicita") + (op.emitido ? "Emitido" : "Recibido");
      EXPECT_EQ(ReadBytes(dir / call.resultFile),
                brand == 1 ? "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nFUNCTIONCALL =  " + function + "\r\n"
                           : "IDSOLICITUD:   4e7e-ID\r\nFUNCTIONCALL:  " + function + "\r\n");
      EXPECT_NE(Log().find(std::string("|*|Request.Base|Initialize|") + (brand == 1 ? "Legacy" : "FLNX") + "|*|\n"),
                std::string::npos);
      // The success line carries the MasivaSolicita2022 tag for form A operations too.
      EXPECT_NE(Log().find("|*|MasivaSolicita2022|Exito|IdSolicitud|4e7e-ID|*|\n"), std::string::npos);

      const std::string body = Sat().LastRequest().body;
      // An emitted placement sends the signer as RfcEmisor and the counterpart as receiver; a
      // received one swaps them, while RfcSolicitante is always the signer.
      EXPECT_EQ(SentAttribute(body, "RfcEmisor"), op.emitido ? "EKU9003173C9" : "AAA010101AAA");
      EXPECT_NE(body.find(std::string("<des:RfcReceptor>") + (op.emitido ? "AAA010101AAA" : "EKU9003173C9")),
                std::string::npos);
      EXPECT_EQ(SentAttribute(body, "RfcSolicitante"), "EKU9003173C9");
      EXPECT_EQ(SentAttribute(body, "TipoSolicitud"), op.tipo);
      EXPECT_EQ(SentAttribute(body, "RfcACuentaTerceros"), "");
      EXPECT_EQ(SentAttribute(body, "FechaInicial"), "2024-01-01T00:00:00");
      // Filter attributes appear only in form B; in form A the attribute is missing, not empty.
      EXPECT_EQ(SentAttribute(body, "Complemento"), op.filters ? "nomina12" : "(absent)");
      EXPECT_EQ(SentAttribute(body, "EstadoComprobante"), op.filters ? "1" : "(absent)");
      EXPECT_EQ(SentAttribute(body, "TipoComprobante"), op.filters ? "N" : "(absent)");
      EXPECT_EQ(SentAttribute(body, "UUID"), op.filters ? "0f8fad5b-d9cb-469f-a165-70867728950e" : "(absent)");
    }
  }
}

TEST_F(PlacementTest, TaxpayersWithAmpersandAndEnyeAreVerifiedByTheirCanonicalForm) {
  struct Row {
    Fiel fiel;
    std::size_t operation;
    std::string counterpart;
  };
  // The signers' RFCs hold "&" or "Ñ" and are given to Fiel2019 in UTF-8. The last row leaves the
  // counterpart empty to test the empty receiver element.
  const Row rows[] = {
      {Fiel2019("personas-morales/h&e951128469", "H&E951128469"), 6, "L&O950913MSA"},
      {Fiel2019("personas-fisicas/cañf770131pa3", "CAÑF770131PA3"), 4, "H&E951128469"},
      {Fiel2019("personas-morales/oño120726rx3", "OÑO120726RX3"), 0, "ZUÑ920208KL4"},
      {EkuFiel(), 2, "S&S051221SE2"},
      {EkuFiel(), 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fiel.rfc + " / " + row.counterpart);
    Sat().Clear();
    // A token holding "&" and "=" must still authorise the placement.
    AnswerAutentica(R"({"token": "k=&v"})");
    Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
    ASSERT_EQ(Place(kOperations[row.operation], row.fiel, {.counterpart = row.counterpart}), 0) << Log();
    const std::string body = Sat().LastRequest().body;
    // Replaces only the first "&", which is enough for these RFCs.
    const auto escaped = [](std::string rfc) {
      const std::size_t amp = rfc.find('&');
      return amp == std::string::npos ? rfc : rfc.replace(amp, 1, "&amp;");
    };
    // The signer's RFC is sent with "&" escaped and "Ñ" unchanged; the server's acceptance shows
    // that its recomputed digest matched.
    EXPECT_EQ(SentAttribute(body, "RfcSolicitante"), escaped(row.fiel.rfc));
    if (row.counterpart.empty()) {
      // An empty counterpart is sent as an open and close pair, not self-closing; the next test
      // shows the self-closing form being refused.
      EXPECT_NE(body.find("<des:RfcReceptor></des:RfcReceptor>"), std::string::npos);
    }
  }
}

TEST_F(PlacementTest, ThePeerRecomputesTheCanonicalFormSoAnotherOrderIsRefused) {
  AnswerAutentica();
  Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
  // Drives the internals directly: it reads the e.firma, authenticates once, and reuses that
  // authorization for several hand-built bodies.
  masiva::MasivaSession session(2, "", false);
  X509Ptr cert;
  EvpPkeyPtr key;
  CsdInfo info;
  std::int32_t status = 0;
  std::string message, readerLog;
  const Fiel fiel = EkuFiel();
  ASSERT_EQ(ReadCsdCertificate(fiel.cer, cert, info, status, message, false, {}, {}, readerLog), kS_OK);
  ASSERT_EQ(ReadKeyFile(fiel.key, fiel.password, key, status, message, readerLog), kS_OK);
  session.authentication.BuildRequest(cert.get(), key.get());
  // An empty result would mean authentication failed; both later sends depend on this value.
  const std::string authorization = session.authentication.Send({});
  ASSERT_FALSE(authorization.empty());

  // Exposes the protected body so that a body signed outside BuildRequest can be sent as is.
  struct Probe : masiva::Solicitud {
    using Solicitud::Solicitud;
    void Set(std::string b) { body_ = std::move(b); }
  } probe(session.log);
  // The attribute order of the older layout, and a self-closing empty receiver: the digest no
  // longer matches what the peer canonicalises.
  const std::string attributes =
      " RfcEmisor=\"EKU9003173C9\" RfcSolicitante=\"EKU9003173C9\" FechaInicial=\"2024-01-01T00:00:00\""
      " FechaFinal=\"2024-01-31T23:59:59\" TipoSolicitud=\"CFDI\" RfcACuentaTerceros=\"\"";
  // Both bodies are signed correctly, but the signature covers a form the server does not
  // recompute, so both are refused: Send gives no id and Status reports 302.
  for (const std::string receivers : {"<des:RfcReceptores><des:RfcReceptor>AAA010101AAA</des:RfcReceptor></des:RfcReceptores>",
                                      "<des:RfcReceptores><des:RfcReceptor/></des:RfcReceptores>"}) {
    probe.Set(*masiva::BuildSignedDataRequest(cert.get(), key.get(), "des:SolicitaDescarga", "des:solicitud",
                                              attributes, receivers));
    EXPECT_EQ(probe.Send(authorization), "");
    EXPECT_EQ(probe.Status(), 302);
  }
  // The same values in canonical order pass.
  probe.BuildRequest(cert.get(), key.get(),
                     {.rfcEmisor = "EKU9003173C9", .rfcReceptor = "", .rfcSolicitante = "EKU9003173C9",
                      .tipoSolicitud = "CFDI", .fechaInicial = "2024-01-01T00:00:00", .fechaFinal = "2024-01-31T23:59:59"});
  EXPECT_EQ(probe.Send(authorization), "4e7e-ID") << session.log.GetLogText();
}

TEST_F(PlacementTest, DebugModeAloneLogsTheEnvelope) {
  const struct {
    std::string mode;
    std::string log;
    bool debug;
  } rows[] = {{"debug", "masiva.log", true}, {"Debug", "masiva.log", false}, {"debug ", "masiva.log", false},
              {"", "masiva.debug", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode + "/" + row.log);
    Sat().Clear();
    AnswerAutentica();
    Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
    logPath = dir / row.log;
    ASSERT_EQ(Place({.mode = row.mode}), 0);
    const std::string log = Log();
    EXPECT_EQ(log.find("|@|MasivaSolicita2022||<s:Envelope") != std::string::npos, row.debug);
    // The "|@|" marker appears only in debug mode.
    EXPECT_EQ(log.find("|@|") != std::string::npos, row.debug);
  }
}

// Debug mode, the most verbose one, still must not write the password, the token or an
// access_token field.
TEST_F(PlacementTest, NoSecretReachesTheLogOrTheResultFile) {
  AnswerAutentica(R"({"token": "SECRET-TOKEN=="})");
  Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
  const Fiel fiel = EkuFiel();
  ASSERT_EQ(Place(kOperations[4], fiel, {.mode = "debug"}), 0);
  const std::string authorization = *Sat().LastRequest().Header("Authorization");
  // Confirms the token was really used, so its absence from the files below means something.
  ASSERT_NE(authorization.find("SECRET-TOKEN=="), std::string::npos);
  for (const std::string& text : {ReadBytes(logPath), ReadBytes(dir / "result.txt")}) {
    EXPECT_EQ(text.find(fiel.password), std::string::npos);
    EXPECT_EQ(text.find("SECRET-TOKEN"), std::string::npos);
    EXPECT_EQ(text.find("access_token"), std::string::npos);
  }
  // The call line keeps the user, the certificate path and the key path, and prints "*****" where
  // the password would be.
  EXPECT_NE(Log().find("|*|MasivaSolicita2022|usuario1|" + fiel.cer + "|" + fiel.key + "|*****|AAA010101AAA|"),
            std::string::npos);
}

// Each row: the call, how the SAT answers, the code, and lines the log must hold.
TEST_F(PlacementTest, RefusalsAndAnswers) {
  const std::string filterLine = "|*|MasivaSolicita2022|Filter.";
  // A well-formed SOAP envelope with an empty body, so the parsing succeeds but the result element
  // is missing.
  const std::string noResult = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body/></s:Envelope>";
  struct Row {
    const char* name;
    Call call;
    std::function<void(PlacementTest&)> sat;
    std::int32_t code;
    std::vector<std::string> lines;
    // Whether any request reaches the server; the row checks this against the recorded requests.
    bool sends = true;
    bool closedPort = false;  // the request host refuses connections
  };
  const auto accepting = [](PlacementTest& t) {
    t.AnswerAutentica();
    t.Handle(kSolicitaPath, "sat_standin:solicita", kAccepted);
  };
  const auto solicita = [](std::string args) {
    return [args](PlacementTest& t) {
      t.AnswerAutentica();
      t.Handle(kSolicitaPath, "sat_standin:solicita", args);
    };
  };
  // Installs a raw answer on the authentication path in place of the scripted handler, for
  // malformed, failing or dropped answers.
  const auto authAnswer = [](Answer answer) {
    return [answer](PlacementTest& t) { t.Sat().Add({.match = {.path = std::string(kAuthPath)}, .answer = answer}); };
  };
  const Fiel fiel = EkuFiel();
  // Filters and dates are checked before anything is sent (-12 and -1). 2024 is a leap year, so 29
  // February passes only there, and equal dates pass while dates one second inverted fail.
  // Authentication failures give -6 and placement failures give -7. A SAT code without an id is
  // returned as the result, but an id wins over any code. A result path shorter than five
  // characters is skipped, counted in characters, not bytes.
  const std::vector<Row> rows = {
      {"EstadoComprobante 2", {.estado = "2"}, accepting, -12,
       {filterLine + "EstadoCFDI.Failed|Posibles valores {\"vacio\",0,1}|*|\n"}, false},
      {"TipoComprobante i", {.tipo = "i"}, accepting, -12,
       {filterLine + "TipoComprobante.Failed|Posibles valores {\"vacio\",I,E,T,N,P}|*|\n"}, false},
      {"Complemento pagos20", {.complemento = "pagos20"}, accepting, -12,
       {filterLine + "ComprobanteComplemento.Failed|Posibles valores {\"vacio\",acreditamientoieps10,aerolineas,"
                     "certificadodedestruccion,cfdiregistrofiscal,comercioexterior10,comercioexterior11,comprobante,"
                     "consumodecombustibles,consumodecombustibles11,detallista,divisas,donat11,ecc11,ecc12,"
                     "gastoshidrocarburos10,iedu,implocal,ine11,ingresoshidrocarburos,leyendasfisc,nomina11,nomina12,"
                     "notariospublicos,obrasarteantiguedades,pagoenespecie,pagos10,pfic,"
                     "renovacionysustitucionvehiculos,servicioparcialconstruccion,spei,terceros11,"
                     "turistapasajeroextranjero,valesdedespensa,vehiculousado,ventavehiculos11}|*|\n"},
       false},
      {"Complemento pagos", {.complemento = "pagos"}, accepting, 0, {}},
      {"UUID of 35", {.uuid = std::string(35, 'a')}, accepting, -12, {filterLine + "UUID.Failed|Longitud: 35|*|\n"}, false},
      {"30 February 2024", {.from = "2024-02-30T00:00:00"}, accepting, -1,
       {"\n|*|TryParseDateTime|\n|*|MasivaSolicita2022|dtfrom.Parse.Failed|*|\n"}, false},
      {"29 February 2023", {.to = "2023-02-29T00:00:00"}, accepting, -1, {"|*|MasivaSolicita2022|dtto.Parse.Failed|*|\n"}, false},
      {"29 February 2024", {.from = "2024-02-29T00:00:00", .to = "2024-03-01T00:00:00"}, accepting, 0, {}},
      {"inverted", {.from = "2024-01-31T23:59:59", .to = "2024-01-31T23:59:58"}, accepting, -1,
       {"|*|MasivaSolicita2022|Dates.Wrong.Periodo|*|\n"}, false},
      {"equal dates", {.from = "2024-01-31T23:59:59", .to = "2024-01-31T23:59:59"}, accepting, 0, {}},
      {"no AutenticaResult", {}, authAnswer({.body = noResult}), -6,
       {"|*|Authentication.GetResult|Result.NotFound|*|\n"}},
      {"Autentica HTTP 500", {}, authAnswer({.status = 500, .body = "fault"}), -6,
       {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|\n"}},
      {"Autentica not XML", {}, authAnswer({.body = "<a>"}), -6, {"|*|SoapRequestBase|Response.InvalidXML|*|\n"}},
      {"Autentica empty 200", {}, authAnswer({.body = ""}), -6, {"|*|SoapRequestBase|Response.InvalidXML|*|\n"}},
      {"Autentica dropped", {}, authAnswer({.drop = true}), -6, {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|\n"}},
      {"closed port", {}, accepting, -6, {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|\n"}, false, true},
      {"5002", {}, solicita(R"({"result": {"CodEstatus": "5002", "Mensaje": "Se agoto"}})"), 5002,
       {"|*|Solicitud.GetResult|CodEstatus|5002|*|\n|*|Solicitud.GetResult|Mensaje|Se agoto|*|\n",
        "|*|Solicitud.GetResult|ExitCode|5002|Solicitudes agotadas|*|\n"}},
      {"5005", {}, solicita(R"({"result": {"CodEstatus": "5005"}})"), 5005,
       {"|*|Solicitud.GetResult|ExitCode|5005|Solicitud duplicada|*|\n"}},
      {"300", {}, solicita(R"({"result": {"CodEstatus": "300"}})"), 300,
       {"|*|Solicitud.GetResult|ExitCode|300|Usuario no valido|*|\n"}},
      {"5000 without id", {}, solicita(R"({"result": {"CodEstatus": "5000"}})"), 5000,
       {"|*|Solicitud.GetResult|ExitCode|5000|*|\n"}},
      {"id wins over a code", {}, solicita(R"({"result": {"CodEstatus": "5002", "IdSolicitud": "4e7e-ID"}})"), 0,
       {"|*|Solicitud.GetResult|IdSolicitud.OK|*|\n"}},
      {"empty id", {}, solicita(R"({"result": {"IdSolicitud": ""}})"), -7, {"|*|Solicitud.GetResult|IdSolicitud.OK|*|\n"}},
      {"no result element", {}, solicita("{\"body\": " + JsonString(noResult) + "}"), -7,
       {"|*|Solicitud.GetResult|Result.NotFound|*|\n"}},
      {"result without code", {}, solicita(R"({"result": {"Mensaje": "?"}})"), -7,
       {"|*|Solicitud.GetResult|<SolicitaDescargaResult"}},
      {"Solicita HTTP 500", {},
       [](PlacementTest& t) {
         t.AnswerAutentica();
         // Authentication succeeds and only the placement answers 500, so the code is the
         // placement's -7, not -6.
         t.Sat().Add({.match = {.path = std::string(kSolicitaPath)}, .answer = {.status = 500}});
       },
       -7, {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|\n"}},
      {"unwritable result file", {.resultFile = "missing/dir/r.ini"}, accepting, -13,
       {"|*|MasivaSolicita2022|ResultFile.INI|*|\n|*|MasivaSolicita2022|File.Result.Save.Failed. Invalid Path or "
        "Permissions|" + dir.path() + "/missing/dir/r.ini|*|\n"}},
      {"short result path", {.resultFile = "r.in", .bareResultPath = true}, accepting, 0,
       {"|*|MasivaSolicita2022|ResultFile.Skip|*|\n"}},
      {"four characters in five bytes", {.resultFile = "\xC3\xB1.in", .bareResultPath = true}, accepting, 0,
       {"|*|MasivaSolicita2022|ResultFile.Skip|*|\n"}},
      {"five characters", {.resultFile = "a.ini", .bareResultPath = true}, accepting, 0,
       {"|*|MasivaSolicita2022|ResultFile.INI|*|\n|*|MasivaSolicita2022|File.Result.Saved|*|\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sat().Clear();
    row.sat(*this);
    // Removes any earlier row's result file so that the existence check below reflects only this
    // row.
    std::remove((dir / "result.txt").c_str());
    std::optional<ScopedEnv> closed;
    // For this row only, the request host points at a port that refuses connections, so the server
    // records nothing.
    if (row.closedPort) closed.emplace("FLNX_MASIVA_REQUEST_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_EQ(Place(row.call), row.code) << Log();
    const std::string log = Log();
    for (const auto& line : row.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(Sat().Requests().empty(), !row.sends);
    // Any non-zero code, SAT codes such as 5002 included, must leave no result file.
    if (row.code != 0) {
      EXPECT_FALSE(PathExists(dir / "result.txt"));
    }
  }  std::remove("a.ini");  // the five-character path, written in the working directory
}

TEST_F(PlacementTest, UnreadableCertificateAndKey) {
  const Fiel fiel = EkuFiel();
  // Certificate problems give -2 and key problems give -3; in every row nothing is sent, although
  // an authentication handler is installed, because both files are read first.
  struct Row {
    const char* name;
    Fiel fiel;
    std::int32_t code;
    std::string line;
  } rows[] = {
      {"missing certificate", {dir / "none.cer", fiel.key, fiel.password, ""}, -2,
       "|*|MasivaSolicita2022|CSD.Read|Failed|Error [2] opening CSD file. It's possible that file doesn't exist or is damaged|*|\n"},
      {"key as certificate", {fiel.key, fiel.key, fiel.password, ""}, -2, "|*|MasivaSolicita2022|CSD.Read|Failed|"},
      {"wrong password", {fiel.cer, fiel.key, "wrong", ""}, -3,
       "|*|MasivaSolicita2022|KEY.Read|Failed|El password del fichero key es incorrecto|*|\n"},
      {"certificate as key", {fiel.cer, fiel.cer, fiel.password, ""}, -3, "|*|MasivaSolicita2022|KEY.Read|Failed|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sat().Clear();
    AnswerAutentica();
    // A form A operation, yet its log lines carry the MasivaSolicita2022 tag.
    EXPECT_EQ(Place(kOperations[0], row.fiel, {}), row.code);
    EXPECT_NE(Log().find(row.line), std::string::npos) << Log();
    EXPECT_TRUE(Sat().Requests().empty());
  }
}

}  // namespace
}  // namespace flnx::test
