/*
 * Locates the e.firma test files, turns text into JSON string literals with rapidjson, and runs
 * the suite fixture. One server is started per suite with the shared test PKI's server identity;
 * it is cleared before each test, and the two bulk-download host variables and the CA file
 * variable are pointed at it. After each test the UUID, UUID-failure and clock overrides are
 * reset. SetUpTestSuite must run before SetUp, which dereferences the server.
 */
#include "masiva_fixture.h"

#include <netinet/in.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/uuid.h"
#include "platform/system_info.h"

namespace flnx::test {

Fiel EkuFiel() {
  const std::string base = SatDir() + "/csd/EKU9003173C9-2023-fiel/EKU9003173C9";
  // The password is the whole content of the password file, read as bytes.
  return {base + ".cer", base + ".key", ReadBytes(base + "-password.txt"), "EKU9003173C9"};
}

Fiel Fiel2019(std::string_view stem, std::string_view rfc) {
  const std::string base = SatDir() + "/csd/sat-rfc-pac-sc-2019/" + std::string(stem);
  return {base + ".cer", base + ".key", ReadBytes(base + ".txt"), std::string(rfc)};
}

std::string JsonString(std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // The writer adds the quotes and the escapes, so the result can be placed into handler arguments
  // as a JSON value.
  writer.String(text.data(), rapidjson::SizeType(text.size()));
  return buffer.GetString();
}

void SatSuite::SetUpTestSuite() {
  server_ = std::make_unique<StandIn>(TestPki::Shared().Server(), std::vector<std::string>{TestsDir() + "/masiva"});
}

void SatSuite::SetUp() {
  // Clearing drops the handlers and recorded requests of the previous test, so Requests() and
  // LastRequest() see only this test.
  server_->Clear();
  requestHost_ = std::make_unique<ScopedEnv>("FLNX_MASIVA_REQUEST_HOST", server_->HostPort());
  packageHost_ = std::make_unique<ScopedEnv>("FLNX_MASIVA_PACKAGE_HOST", server_->HostPort());
  ca_ = std::make_unique<ScopedEnv>("FLNX_CA_FILE", TestPki::Shared().CaCert());
}

void SatSuite::TearDown() {
  SetUuidForTests(std::nullopt);
  SetUuidFailureForTests(false);
  SetClockForTests(std::nullopt);
}

void SatSuite::Handle(std::string_view path, std::string_view handler, std::string_view argsJson) {
  server_->AddHandler({.path = std::string(path)}, handler, argsJson);
}

}  // namespace flnx::test
