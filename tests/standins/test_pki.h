// Certificates for HTTPS stand-ins, made at test time with the openssl tool: a CA and server
// certificates it signs (P-256 keys, valid two days, PEM files in a temporary folder).
#pragma once

#include <string>
#include <string_view>

#include "support/test_support.h"

namespace flnx::test {

struct TlsFiles {
  std::string cert;  // PEM certificate
  std::string key;   // PEM private key, unencrypted
};

class TestPki {
 public:
  // A new CA with a server certificate for 127.0.0.1 and localhost. Raises std::runtime_error
  // when openssl fails.
  TestPki();
  // One per test process, made on first use; trust it with FLNX_CA_FILE=Shared().CaCert().
  static const TestPki& Shared();
  // A second CA, one per test process, that no test trusts: its server certificate must be refused.
  static const TestPki& Stranger();

  const std::string& CaCert() const { return caCert_; }
  const TlsFiles& Server() const { return server_; }
  // A further server certificate of this CA; `subjectAltNames` in openssl's form
  // ("DNS:other.invalid", "IP:127.0.0.1,DNS:localhost").
  TlsFiles Issue(std::string_view name, std::string_view subjectAltNames) const;

 private:
  TempDir dir_;
  std::string caCert_;
  std::string caKey_;
  TlsFiles server_;
};

}  // namespace flnx::test
