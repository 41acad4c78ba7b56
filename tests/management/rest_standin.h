// The PAC's REST host as the management and lookup tests see it: one HTTPS stand-in per suite,
// signed by the shared test CA and named by FLNX_SERVICE_HOST, with this folder's Python handlers;
// and the helpers that read the Windows-1252, CR LF logs those calls leave.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_request.h"
#include "standins/scoped_env.h"
#include "standins/standin_server.h"
#include "support/test_support.h"

namespace flnx::test {

class RestStandInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<StandIn>(TestPki::Shared().Server(), std::vector<std::string>{MANAGEMENT_TESTS_DIR});
    host_ = std::make_unique<ScopedEnv>("FLNX_SERVICE_HOST", server_->HostPort());
    ca_ = std::make_unique<ScopedEnv>("FLNX_CA_FILE", TestPki::Shared().CaCert());
  }
  static void TearDownTestSuite() {
    ca_.reset();
    host_.reset();
    server_.reset();
  }
  void SetUp() override { server_->Clear(); }
  void TearDown() override { http::SetStandardTimeoutsForTesting(std::nullopt); }
  static StandIn& Server() { return *server_; }

  TempDir dir_;

 private:
  static inline std::unique_ptr<StandIn> server_;
  static inline std::unique_ptr<ScopedEnv> host_;
  static inline std::unique_ptr<ScopedEnv> ca_;
};

// The file's lines without their CR LF.
inline std::vector<std::string> FileLines(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines after the first one that begins with `marker` (none when it is absent).
inline std::vector<std::string> LinesAfter(const std::vector<std::string>& lines, const std::string& marker) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(marker, 0) == 0) return {lines.begin() + long(i) + 1, lines.end()};
  return {};
}

// The rule of the taxpayer service (taxpayer_service.py): `body` with `status` once the posted
// signature verifies.
inline void AddTaxpayerAnswer(StandIn& server, const std::string& body, int status = 200) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("answer");
  w.StartObject();
  w.Key("status");
  w.Int(status);
  w.Key("body");
  w.String(body.data(), rapidjson::SizeType(body.size()));
  w.EndObject();
  w.EndObject();
  server.AddHandler({.pathPrefix = "/flnxrest/api/micro/"}, "taxpayer_service:answer", buffer.GetString());
}

// A validation answer with every data member.
inline const std::string kValidaRfcReply = R"({"exitcode":0,"msg":"V)"
                                           "\xC3\xA1"
                                           R"(lido","datatype":"ValidaRFC","data":{"rfc":"XAXX010101000",)"
                                           R"("nombre":"P)"
                                           "\xC3\x9A"
                                           R"(BLICO","regimen":"616","cp":"06600","validatedon":"2025-02-15T10:00:00",)"
                                           R"("source":"SAT","status":1}})";

}  // namespace flnx::test
