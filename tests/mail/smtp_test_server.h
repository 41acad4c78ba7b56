// The SMTP stand-in of the mail tests (smtp_server.py, Debian's aiosmtpd) run as a child process on
// loopback, with the server certificate of the tests' CA (TestPki::Shared(), trusted through
// FLNX_CA_FILE) or of the stranger CA, and the records it keeps: AUTH attempts, envelopes and the
// raw DATA of each message.
#pragma once

#include <sys/types.h>

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "standins/test_pki.h"
#include "support/test_support.h"

namespace flnx::test {

inline constexpr const char* kSmtpUser = "mailer@x.test";
inline constexpr const char* kSmtpPassword = "Pa55-w0rd!smtp";

enum class SmtpForm { StartTls, Implicit, Plain };

struct SmtpServerOptions {
  SmtpForm form = SmtpForm::StartTls;
  int port = 0;  // 0: any free port
  bool strangerCertificate = false;  // the stranger CA's server certificate
  std::string mechanisms = "PLAIN,LOGIN";
};

struct SmtpEvent {
  std::string kind;  // "auth" or "message"
  bool tls = false;
  // auth
  std::string mechanism, login;
  bool ok = false;
  // message
  std::string mailFrom, file;
  std::vector<std::string> recipients;
};

class SmtpTestServer {
 public:
  // Starts the server; the first call that needs it waits until it listens, and throws
  // std::runtime_error when it cannot.
  explicit SmtpTestServer(SmtpServerOptions options);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int Port();
  std::vector<SmtpEvent> Events() const;
  std::vector<SmtpEvent> Messages() const;
  // The recorded message read back by Python's email package (inspect_message.py).
  rapidjson::Document Inspect(const SmtpEvent& message) const;

 private:
  void Stop();

  TempDir records_;
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int stdoutFd_ = -1;
  int port_ = 0;
};

// One running server per set of options for the whole test process, stopped at exit. Its records
// accumulate: look at the events after the count taken before the call.
SmtpTestServer& SharedSmtpServer(const SmtpServerOptions& options);
// Starts several shared servers at once, so their start-ups overlap.
void StartSharedSmtpServers(std::initializer_list<SmtpServerOptions> options);

// Lower-case hexadecimal SHA-256 of a file's bytes, to compare attachments as received.
std::string FileSha256(const std::string& path);

// True when the process may bind ports below 1024.
bool CanBindPrivilegedPorts();

}  // namespace flnx::test
