// What the PAC service tests share: one stand-in PAC over HTTPS and one over plain HTTP for the
// whole suite, each started when first used (FLNX_SERVICE_HOST names the one a test chose), a clock pinned in the SAT's
// home zone, CSDs made with openssl at test time, the exports called in their narrow and wide forms, and readers of the
// Windows-1252, CR LF logs and result files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "flnx/services.h"
#include "platform/http/http_request.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "standins/pac/pac_standin.h"
#include "standins/scoped_env.h"
#include "standins/standin_server.h"
#include "support/test_support.h"

namespace flnx::test {

// 2025-02-17T09:05:03Z, 03:05:03 in Mexico City.
inline constexpr std::time_t kPinnedTime = 1739783103;
inline constexpr std::string_view kPinnedLocal = "2025-02-17T03:05:03";

// A CSD made with openssl: RSA 2048, the RFC in the subject's x500UniqueIdentifier, a serial
// number whose bytes spell `serial`, the certificate as DER, the key as encrypted PKCS#8 DER
// (and unencrypted PEM, for signing in tests).
struct TestCsd {
  std::string cer, key, keyPem, password, rfc, serial;
};

inline TestCsd MakeCsdPaths(const std::string& dir, const std::string& name, const std::string& rfc,
                            const std::string& serial, const std::string& password) {
  return {dir + "/" + name + ".cer", dir + "/" + name + ".key", dir + "/" + name + ".pem", password, rfc, serial};
}

inline TestCsd MakeCsd(const std::string& dir, const std::string& name, const std::string& rfc,
                       const std::string& serial, const std::string& password) {
  const TestCsd csd = MakeCsdPaths(dir, name, rfc, serial, password);
  std::string hex;
  for (unsigned char c : serial) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  const std::string crt = dir + "/" + name + ".crt.pem";
  const CommandResult r = Run(
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + ShellQuote(csd.keyPem) + " -out " + ShellQuote(crt) +
      " -days 3650 -subj " + ShellQuote("/CN=Prueba " + rfc + "/x500UniqueIdentifier=" + rfc + "/serialNumber=" + rfc) +
      " -set_serial 0x" + hex + " 2>&1 && openssl x509 -in " + ShellQuote(crt) + " -outform DER -out " +
      ShellQuote(csd.cer) + " && openssl pkcs8 -topk8 -v2 des3 -in " + ShellQuote(csd.keyPem) + " -outform DER -out " +
      ShellQuote(csd.key) + " -passout " + ShellQuote("pass:" + password) + " 2>&1");
  if (r.exitCode != 0) throw std::runtime_error("openssl: " + r.out);
  return csd;
}

// A CSD made once per build folder (key generation is the slow part of a test) and put in place
// by a rename, so that tests running side by side never see half of it.
inline TestCsd CachedCsd(const std::string& name, const std::string& rfc, const std::string& serial,
                         const std::string& password) {
  const std::string dir = BinaryDir() + "/pac_services_csd_" + name;
  if (!PathExists(dir + "/" + name + ".key")) {
    const std::string fresh = dir + "." + std::to_string(::getpid());
    Run("mkdir -p " + ShellQuote(fresh));
    MakeCsd(fresh, name, rfc, serial, password);
    if (std::rename(fresh.c_str(), dir.c_str()) != 0) Run("rm -rf " + ShellQuote(fresh));
  }
  return MakeCsdPaths(dir, name, rfc, serial, password);
}

// A taxpayer outside the SAT's test list, so the production services are chosen.
inline TestCsd ProductionCsd() { return CachedCsd("prod", "XYZ010101AB1", "00001000000700000001", "s3cr3t&<]]>"); }

// The SAT's 2023 test CSD (its RFC is a test taxpayer: the demo services).
inline TestCsd SatTestCsd() {
  const std::string d = SatDir() + "/csd/EKU9003173C9-2023/";
  return {d + "EKU9003173C9.cer", d + "EKU9003173C9.key", "", "12345678a", "EKU9003173C9", "30001000000500003416"};
}

// The bytes without their CR LF line ends, one string per line.
inline std::vector<std::string> Lines(const std::string& bytes) {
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

// A log as UTF-8 lines.
inline std::vector<std::string> LogLines(const std::string& path) { return Lines(AnsiToUtf8(ReadBytes(path))); }

// The LogLines and DebugLines whose second field is `operation` (the operation's own lines).
inline std::vector<std::string> OperationLines(const std::string& path, const std::string& operation) {
  std::vector<std::string> out;
  for (const std::string& line : LogLines(path))
    if (line.rfind("|*|FLNX|" + operation + "|", 0) == 0 || line.rfind("|@|FLNX|" + operation + "|", 0) == 0)
      out.push_back(line);
  return out;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Calls an export: text arguments are UTF-8 here and reach it as Windows-1252 or UTF-16.
inline std::string ToNarrow(const std::string& s) { return Utf8ToAnsi(s); }
inline std::int32_t ToNarrow(std::int32_t i) { return i; }
inline std::u16string ToWide(const std::string& s) { return Utf8ToUtf16(s); }
inline std::int32_t ToWide(std::int32_t i) { return i; }
inline const char* Pass(const std::string& s) { return s.c_str(); }
inline const char16_t* Pass(const std::u16string& s) { return s.c_str(); }
inline std::int32_t Pass(std::int32_t i) { return i; }

template <class F, class... A>
std::int32_t CallNarrow(F* f, const A&... args) {
  const auto converted = std::make_tuple(ToNarrow(args)...);
  return std::apply([&](const auto&... c) { return f(Pass(c)...); }, converted);
}
template <class F, class... A>
std::int32_t CallWide(F* f, const A&... args) {
  const auto converted = std::make_tuple(ToWide(args)...);
  return std::apply([&](const auto&... c) { return f(Pass(c)...); }, converted);
}

// One form of an export: brand 1 (Folionix_) or 2 (FLNX_), narrow or wide, plain or SSL.
struct Form {
  std::int32_t brand = 2;
  bool wide = false;
  bool ssl = false;
};

// Picks the entry of the form among the eight and calls it.
#define PAC_EXPORT(form, Name, ...)                                                                                    \
  ((form).brand == 1                                                                                                   \
       ? ((form).ssl ? ((form).wide ? CallWide(&Folionix_##Name##SSLW, __VA_ARGS__)                                    \
                                    : CallNarrow(&Folionix_##Name##SSL, __VA_ARGS__))                                  \
                     : ((form).wide ? CallWide(&Folionix_##Name##W, __VA_ARGS__)                                       \
                                    : CallNarrow(&Folionix_##Name, __VA_ARGS__)))                                      \
       : ((form).ssl                                                                                                   \
              ? ((form).wide ? CallWide(&FLNX_##Name##SSLW, __VA_ARGS__) : CallNarrow(&FLNX_##Name##SSL, __VA_ARGS__)) \
              : ((form).wide ? CallWide(&FLNX_##Name##W, __VA_ARGS__) : CallNarrow(&FLNX_##Name, __VA_ARGS__))))

class PacTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { csd_ = std::make_unique<TestCsd>(ProductionCsd()); }
  static void TearDownTestSuite() {
    csd_.reset();
    ca_.reset();
    http_.reset();
    https_.reset();
  }
  void SetUp() override {
    setenv("TZ", "America/Mexico_City", 1);
    tzset();
    SetClockForTests(kPinnedTime);
    if (https_) https_->Clear();
    if (http_) http_->Clear();
  }
  void TearDown() override {
    SetClockForTests(std::nullopt);
    http::SetStandardTimeoutsForTesting(std::nullopt);
  }

  // FLNX_SERVICE_HOST names the HTTPS or the plain stand-in; returns it.
  StandIn& UsePac(bool https) {
    StandIn& pac = https ? HttpsPac() : HttpPac();
    host_.reset();
    host_.emplace("FLNX_SERVICE_HOST", pac.HostPort());
    return pac;
  }
  // Started on first use: most checks of a stamped document need none.
  static StandIn& HttpsPac() {
    if (!https_) {
      https_ = std::make_unique<StandIn>(TestPki::Shared().Server(), std::vector<std::string>{PacModuleDir()});
      ca_ = std::make_unique<ScopedEnv>("FLNX_CA_FILE", TestPki::Shared().CaCert());
    }
    return *https_;
  }
  static StandIn& HttpPac() {
    if (!http_) http_ = std::make_unique<StandIn>(std::nullopt, std::vector<std::string>{PacModuleDir()});
    return *http_;
  }
  static const TestCsd& Csd() { return *csd_; }
  std::string Path(std::string_view name) const { return dir_ / name; }

  TempDir dir_;

 private:
  std::optional<ScopedEnv> host_;
  static inline std::unique_ptr<StandIn> https_;
  static inline std::unique_ptr<StandIn> http_;
  static inline std::unique_ptr<ScopedEnv> ca_;
  static inline std::unique_ptr<TestCsd> csd_;
};

}  // namespace flnx::test
