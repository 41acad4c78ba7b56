/*
 * Makes a throwaway CA and server certificates by running the openssl command line into the
 * object's own TempDir. The constructor creates the self-signed CA first and then uses Issue for
 * the default server certificate, so every TestPki has its own CA. Shared and Stranger are two
 * separate function-local statics, each built on its first call, and so they give two unrelated
 * CAs. Failures throw with openssl's output.
 */
#include "standins/test_pki.h"

#include <stdexcept>

namespace flnx::test {
namespace {

// A new P-256 key for each request; -nodes writes the private key unencrypted.
constexpr std::string_view kNewKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

// stderr is merged into the captured output so that a failure message carries openssl's
// diagnostics.
void OpenSsl(const std::string& arguments) {
  const CommandResult r = Run("openssl " + arguments + " 2>&1");
  if (r.exitCode != 0) throw std::runtime_error("openssl " + arguments + " failed: " + r.out);
}

}  // namespace

TestPki::TestPki() {
  caCert_ = dir_ / "ca.pem";
  caKey_ = dir_ / "ca.key";
  OpenSsl("req -x509" + std::string(kNewKey) + " -days 2 -subj '/CN=flnx test CA'" +
          " -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign'" +
          " -keyout " + ShellQuote(caKey_) + " -out " + ShellQuote(caCert_));
  server_ = Issue("server", "IP:127.0.0.1,DNS:localhost");
}

const TestPki& TestPki::Shared() {
  static const TestPki pki;
  return pki;
}

const TestPki& TestPki::Stranger() {
  static const TestPki pki;
  return pki;
}

TlsFiles TestPki::Issue(std::string_view name, std::string_view subjectAltNames) const {
  const std::string base = dir_ / name;
  TlsFiles files{base + ".pem", base + ".key"};
  // The extension file marks the certificate as a non-CA server certificate and adds the given
  // subject alternative names.
  WriteBytes(base + ".ext", "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
                                std::string(subjectAltNames) + "\n");
  OpenSsl("req -new" + std::string(kNewKey) + " -subj " + ShellQuote("/CN=" + std::string(name)) +
          " -keyout " + ShellQuote(files.key) + " -out " + ShellQuote(base + ".csr"));
  // -CAcreateserial creates the serial file next to the CA in dir_ when it is missing.
  OpenSsl("x509 -req -days 2 -in " + ShellQuote(base + ".csr") + " -CA " + ShellQuote(caCert_) +
          " -CAkey " + ShellQuote(caKey_) + " -CAcreateserial -extfile " + ShellQuote(base + ".ext") + " -out " + ShellQuote(files.cert));
  return files;
}

}  // namespace flnx::test
