// Verifying a request against the stand-in: the package identifiers into the result file, and one
// table of the states, SAT codes and failures.
#include <gtest/gtest.h>

#include <functional>

#include "masiva/entry_points.h"
#include "masiva_fixture.h"
#include "platform/text.h"

namespace flnx::test {
namespace {

// Runs MasivaVerifica with the EKU test e.firma, user "usuario1" and request "4e7e-ID". Its log
// goes to one fixed file that Log() rereads.
class VerificationTest : public SatSuite {
 public:
  std::int32_t Verify(std::string_view resultFile = "verifica.txt", std::int32_t brand = 2) {
    // Names longer than four characters are placed under dir; shorter ones pass unchanged.
    // "verifica.txt" becomes dir/verifica.txt, while "v.in" (4 characters) stays relative.
    const std::string path = resultFile.size() > 4 ? dir / resultFile : std::string(resultFile);
    const Fiel fiel = EkuFiel();
    return masiva::entry::MasivaVerifica(brand, "usuario1", fiel.cer, fiel.key, fiel.password, "4e7e-ID", path,
                                         logPath, "");
  }
  // Readies the authentication answer as well, since each verification call authenticates first.
  // args is the JSON that the verification handler reads.
  void Reply(std::string_view args) {
    AnswerAutentica();
    Handle(kVerificaPath, "sat_standin:verifica", args);
  }
  std::string Log() { return ReadBytes(logPath); }
  // Initialised from dir, which belongs to the SatSuite base and is therefore constructed before
  // this member.
  std::string logPath = dir / "verifica.log";
};

// Both brands, 1 and 2, must give byte-identical files. A ".txt" name gives padded "KEY:" lines. A
// ".Ini" name, in mixed case, gives the [FLNX] section with " = " pairs, and two spaces after
// FUNCTIONCALL's "=".
TEST_F(VerificationTest, PackagesGoToTheResultFileInBothForms) {
  for (const auto& [file, expected] :
       {std::pair<std::string, std::string>{"verifica.txt",
                                            "IDSOLICITUD:   4e7e-ID\r\nPAQUETES:      P1|P2\r\nFUNCTIONCALL:  FLNX_MasivaVerifica\r\n"},
        {"verifica.Ini", "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nPAQUETES = P1|P2\r\nFUNCTIONCALL =  FLNX_MasivaVerifica\r\n"}}) {
    for (const std::int32_t brand : {1, 2}) {
      // Clearing the server first makes LastRequest this iteration's verification request.
      Sat().Clear();
      Reply(R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": "3", "CodigoEstadoSolicitud": "5000", )"
            R"("NumeroCFDIs": "120", "Mensaje": "Solicitud Aceptada"}, "ids": ["P1", "P2"]})");
      ASSERT_EQ(Verify(file, brand), 0) << Log();
      EXPECT_EQ(ReadBytes(dir / file), expected);
      const std::string log = Log();
      // Each string is one contiguous block of log lines, so the order of lines inside it is
      // checked too.
      for (const std::string line :
           {"|*|Verifica.GetResult|EstadoSolicitud|3|*|\r\n|*|Verifica.GetResult|CodEstatus|5000|*|\r\n"
            "|*|Verifica.GetResult|Estado|3|*|\r\n|*|Verifica.GetResult|NumeroCFDIs|120|*|\r\n"
            "|*|Verifica.GetResult|IdPaquete|P1|*|\r\n|*|Verifica.GetResult|IdPaquete|P2|*|\r\n"
            "|*|Verifica.GetResult|Paquetes.Count|2|*|\r\n",
            "|*|MasivaVerifica|Success|idsolicitud|4e7e-ID|*|\r\n|*|MasivaVerifica|Success|paquetes|P1|P2|*|\r\n"
            "|*|MasivaVerifica|File.Result.Saved|*|\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
      }
      // The request carries the request id and the RFC from the e.firma's certificate, with the
      // Signature element right after the solicitud start tag.
      const std::string body = Sat().LastRequest().body;
      EXPECT_NE(body.find("<des:VerificaSolicitudDescarga><des:solicitud IdSolicitud=\"4e7e-ID\" "
                          "RfcSolicitante=\"EKU9003173C9\"><Signature"),
                std::string::npos);
    }
  }
}

TEST_F(VerificationTest, StatesCodesAndFailures) {
  struct Row {
    const char* name;
    std::function<void(VerificationTest&)> sat;
    std::int32_t code;
    std::vector<std::string> lines;
    std::vector<std::string> absent = {};
    std::string resultFile = "verifica.txt";
  };
  // reply captures the JSON by value, so each row keeps its own setup after the temporary string
  // is gone. state(n) answers CodEstatus 5000, state n and 7 CFDIs.
  const auto reply = [](std::string args) { return [args](VerificationTest& t) { t.Reply(args); }; };
  const auto state = [&](int n) {
    return reply(R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": ")" + std::to_string(n) +
                 R"(", "NumeroCFDIs": "7"}})");
  };
  const std::string onePackage = R"({"result": {"EstadoSolicitud": "3"}, "ids": ["P1"]})";
  // States 1 to 6 return the state number itself, and states 1 and 2 do not log NumeroCFDIs. State
  // 0 returns CodEstatus when it is not 5000 (300), or else CodigoEstadoSolicitud (5004). With
  // 5000 alone, a missing state, no result element, or an HTTP failure, the result is -8. A result
  // file that cannot be written gives -13. A short path skips the file and still returns 0.
  const std::vector<Row> rows = {
      {"accepted", state(1), 1, {"|*|MasivaVerifica|Estado.Aceptada|Verificar nuevamente mas tarde|*|"}, {"|Verifica.GetResult|NumeroCFDIs|"}},
      {"in process", state(2), 2, {"|*|MasivaVerifica|Estado.EnProceso|Verificar nuevamente mas tarde|*|"}, {"|Verifica.GetResult|NumeroCFDIs|"}},
      {"finished without packages", state(3), 3,
       {"|*|Verifica.GetResult|NumeroCFDIs|7|*|", "|*|MasivaVerifica|Estado.Terminada|Proceder a descarga de paquetes|*|"}},
      {"error", state(4), 4, {"|*|MasivaVerifica|Estado.Error|Verificar nuevamente mas tarde|*|"}},
      {"rejected", state(5), 5,
       {"|*|MasivaVerifica|Estado.Rechazada|Solicitud no arroja ningun resultado. No es necesario volver a verificar|*|"}},
      {"expired", state(6), 6,
       {"|*|MasivaVerifica|Estado.Vencida.Invalida|Solicitud vencida o no encontrada. No es necesario volver a "
        "verificar|*|"}},
      {"state 0 with 300", reply(R"({"result": {"CodEstatus": "300", "EstadoSolicitud": "0"}})"), 300,
       {"|*|Verifica.GetResult|Estado|0|*|\r\n|*|Verifica.GetResult|Operacion.Verifica.Failed|*|"},
       {"|*|MasivaVerifica|Estado."}},
      {"state 0 with 5000 and 5004",
       reply(R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": "0", "CodigoEstadoSolicitud": "5004"}})"), 5004,
       {"|*|Verifica.GetResult|Operacion.Verifica.Passed|*|"}, {"|*|MasivaVerifica|Estado."}},
      {"state 0 with 5000 alone", reply(R"({"result": {"CodEstatus": "5000", "EstadoSolicitud": "0"}})"), -8,
       {"|*|MasivaVerifica|Estado.Desconocido|Verificar nuevamente|*|"}},
      {"no EstadoSolicitud", reply(R"({"result": {"CodEstatus": "5000"}})"), -8,
       {"|*|Verifica.GetResult|<VerificaSolicitudDescargaResult xmlns=\"http://DescargaMasivaTerceros.sat.gob.mx\" "
        "CodEstatus=\"5000\"/>|*|\r\n|*|MasivaVerifica|Paquetes.Empty|*|"}},
      {"packages outside the result", reply(R"({"result": {"EstadoSolicitud": "2"}, "ids_outside": ["P9"]})"), 0,
       {"|*|Verifica.GetResult|IdPaquete|P9|*|", "|*|MasivaVerifica|Success|paquetes|P9|*|"}},
      {"no result element", reply(R"({"body": "<r/>"})"), -8,
       {"|*|Verifica.GetResult|Result.NotFound|*|\r\n|*|MasivaVerifica|Paquetes.Empty|*|"}},
      {"HTTP 500",
       [](VerificationTest& t) {
         // Only the verification path fails. Authentication is answered normally, so the failure
         // is the transport's own.
         t.AnswerAutentica();
         t.Sat().Add({.match = {.path = std::string(kVerificaPath)}, .answer = {.status = 500, .body = "fault"}});
       },
       -8, {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|", "|*|MasivaVerifica|Paquetes.Empty|*|"}},
      {"a token the SAT never issued",
       [](VerificationTest& t) {
         // Answers authentication with a token that the server's own authentication handler never
         // gave out. The verification handler then refuses it, and the call returns 300.
         t.Sat().Add({.match = {.path = std::string(kAuthPath)},
                      .answer = {.body = "<Envelope><AutenticaResult>forged</AutenticaResult></Envelope>"}});
         t.Handle(kVerificaPath, "sat_standin:verifica");
       },
       300, {"|*|Verifica.GetResult|Operacion.Verifica.Failed|*|"}},
      {"unwritable result file", reply(onePackage), -13,
       {"|*|MasivaVerifica|ResultFile.SimplePairs|*|\r\n|*|MasivaVerifica|Success|idsolicitud|4e7e-ID|*|\r\n"
        "|*|MasivaVerifica|Success|paquetes|P1|*|\r\n|*|MasivaVerifica|File.Result.Save.Failed. Invalid Path or "
        "Permissions|" + dir.path() + "/none/verifica.txt|*|"},
       {}, "none/verifica.txt"},
      {"short result path", reply(onePackage), 0,
       {"|*|MasivaVerifica|ResultFile.Skip|*|\r\n|*|MasivaVerifica|Success|idsolicitud|4e7e-ID|*|\r\n"
        "|*|MasivaVerifica|Success|paquetes|P1|*|\r\n"},
       {"File.Result"}, "v.in"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sat().Clear();
    // Removes the last row's file, so the PathExists check sees only what this row wrote.
    std::remove((dir / "verifica.txt").c_str());
    row.sat(*this);
    EXPECT_EQ(Verify(row.resultFile), row.code) << Log();
    const std::string log = Log();
    for (const auto& line : row.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const auto& text : row.absent) EXPECT_EQ(log.find(text), std::string::npos) << text;
    // Every call that does not return 0 must leave dir/verifica.txt absent.
    if (row.code != 0) {
      EXPECT_FALSE(PathExists(dir / "verifica.txt"));
    }
  }
}

TEST_F(VerificationTest, NoTokenAndUnreadableKey) {
  // A failed authentication leaves no token. The call stops with -6 before any verification
  // request.
  Sat().Add({.match = {.path = std::string(kAuthPath)}, .answer = {.status = 500}});
  EXPECT_EQ(Verify(), -6);
  EXPECT_NE(Log().find("|*|MasivaVerifica|Auth.Empty|*|"), std::string::npos);
  const Fiel fiel = EkuFiel();
  // An empty password makes the key unreadable and gives -3. The arguments line still masks the
  // password as ***** and ends with the empty mode field.
  EXPECT_EQ(masiva::entry::MasivaVerifica(2, "u", fiel.cer, fiel.key, "", "id", dir / "v.txt", logPath, ""), -3);
  EXPECT_NE(Log().find("|*|MasivaVerifica|u|" + fiel.cer + "|" + fiel.key + "|*****|id|" + dir.path() + "/v.txt||*|"),
            std::string::npos);
}

}  // namespace
}  // namespace flnx::test
