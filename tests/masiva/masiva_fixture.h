// What the bulk-download tests share: the e.firma files of the SAT's test taxpayers, and a suite
// fixture running the SAT stand-in (tests/masiva/sat_standin.py) over HTTPS with the test CA, both
// bulk-download hosts pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "standins/scoped_env.h"
#include "standins/standin_server.h"
#include "support/test_support.h"

namespace flnx::test {

struct Fiel {
  std::string cer;
  std::string key;
  std::string password;
  std::string rfc;  // UTF-8
};

// EKU9003173C9, valid to 2027.
Fiel EkuFiel();
// One of the SAT's 2019 test set (expired, accepted all the same): `stem` as "personas-morales/h&e951128469".
Fiel Fiel2019(std::string_view stem, std::string_view rfc);

inline constexpr std::string_view kAuthPath = "/Autenticacion/Autenticacion.svc";
inline constexpr std::string_view kSolicitaPath = "/SolicitaDescargaService.svc";
inline constexpr std::string_view kVerificaPath = "/VerificaSolicitudDescargaService.svc";
inline constexpr std::string_view kDescargaPath = "/DescargaMasivaService.svc";

// A JSON string literal of the text.
std::string JsonString(std::string_view text);

class SatSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override;
  void TearDown() override;

  static StandIn& Sat() { return *server_; }
  // The verifying handler of one operation with its scripted answer.
  void Handle(std::string_view path, std::string_view handler, std::string_view argsJson = "{}");
  // Autentica that mints tokens, and SolicitaDescarga answering `id`.
  void AnswerAutentica(std::string_view argsJson = "{}") { Handle(kAuthPath, "sat_standin:autentica", argsJson); }

  TempDir dir;

 private:
  static inline std::unique_ptr<StandIn> server_;
  std::unique_ptr<ScopedEnv> requestHost_, packageHost_, ca_;
};

}  // namespace flnx::test
