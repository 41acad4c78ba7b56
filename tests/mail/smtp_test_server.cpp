/*
 * Runs smtp_server.py under python3 as a child process and gives tests its port, its records and a
 * Python reading of each recorded message. The constructor forks the child with pipes on its stdin
 * and stdout. Port() then waits for the child's first stdout line, "READY <port>". Stop() ends the
 * child with SIGTERM and, after three seconds, with SIGKILL. Events(), Messages() and Inspect()
 * read the files the child writes in the records directory, so they see everything it recorded
 * since it started. Shared servers live in a static map keyed by all four options, each started
 * once and stopped when the map is destroyed at exit.
 */
#include "mail/smtp_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace flnx::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Holds smtp_server.py and inspect_message.py.
std::string MailTestsDir() { return TestsDir() + "/mail"; }

// Maps the enum to the script's --form argument. The return after the switch covers a value
// outside the three enumerators.
std::string FormName(SmtpForm form) {
  switch (form) {
    case SmtpForm::StartTls: return "starttls";
    case SmtpForm::Implicit: return "implicit";
    case SmtpForm::Plain: return "plain";
  }
  return "starttls";
}

// A field that is absent or not a string reads as empty, so a record lacking, say, "login" still
// yields an event instead of throwing.
std::string Member(const rapidjson::Value& v, const char* name) {
  const auto it = v.FindMember(name);
  return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

// False unless the field is present, boolean and true.
bool Flag(const rapidjson::Value& v, const char* name) {
  const auto it = v.FindMember(name);
  return it != v.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

}  // namespace

SmtpTestServer::SmtpTestServer(SmtpServerOptions options) {
  // The stranger CA's server certificate is not under the CA that FLNX_CA_FILE names, so clients
  // that check the certificate refuse it.
  const TlsFiles& tls = (options.strangerCertificate ? TestPki::Stranger() : TestPki::Shared()).Server();
  std::vector<std::string> args = {kPython,      MailTestsDir() + "/smtp_server.py",
                                   "--form",     FormName(options.form),
                                   "--port",     std::to_string(options.port),
                                   "--cert",     tls.cert,
                                   "--key",      tls.key,
                                   "--record",   records_.path(),
                                   "--user",     kSmtpUser,
                                   "--password", kSmtpPassword,
                                   "--mechanisms", options.mechanisms};
  // in carries the child's stdin and out its stdout. O_CLOEXEC keeps these ends out of anything
  // else exec'd. dup2 onto 0 and 1 makes copies without that flag, so those survive execv.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string errLog = records_ / "server.err";
  // argv points into the strings of args, which stay alive until execv, and is built before the
  // fork so the child only calls dup2, open and execv.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The server must not outlive the test, even one that crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    // The child's stderr goes to server.err in the records directory, which Port() shows when no
    // READY line arrives.
    const int err = open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    execv(kPython, argv.data());
    // Runs only if execv fails. _exit leaves the parent's atexit handlers and stdio buffers alone
    // in this copy of the process.
    _exit(127);
  }
  // The parent keeps only the write end of the child's stdin and the read end of its stdout.
  close(in[0]);
  close(out[1]);
  stdinFd_ = in[1];
  stdoutFd_ = out[0];
}

int SmtpTestServer::Port() {
  // Once the port is known, or after a failed start has closed stdout, it returns the stored port
  // without reading. After a failure that is 0.
  if (port_ || stdoutFd_ < 0) return port_;
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Reads until a newline arrives or 15 seconds pass, polling in 100 ms steps. A read of 0 means
  // the child closed its stdout or exited, and ends the wait.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{stdoutFd_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = read(stdoutFd_, buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  // Only the first line is ever read, so stdout is closed right after it.
  close(stdoutFd_);
  stdoutFd_ = -1;
  if (line.rfind("READY ", 0) != 0) {
    // With no output at all, the child's stderr log is the likelier explanation.
    const std::string why = line.empty() ? ReadBytes(records_ / "server.err") : line;
    // Stop() before throwing, so a server that printed something else does not keep running.
    Stop();
    throw std::runtime_error("SMTP test server did not start: " + why);
  }
  // For "READY 41234\n", substr(6) is "41234\n", and stoi stops at the newline and gives 41234.
  port_ = std::stoi(line.substr(6));
  return port_;
}

SmtpTestServer::~SmtpTestServer() { Stop(); }

void SmtpTestServer::Stop() {
  // Closing the pipes first and resetting the descriptors lets a later call, such as the
  // destructor after a failed Port(), skip them.
  if (stdinFd_ >= 0) close(stdinFd_);
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdinFd_ = stdoutFd_ = -1;
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Polls for up to 300 × 10 ms = 3 s for the child to exit on SIGTERM, then kills it and reaps it
  // with a blocking wait.
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<SmtpEvent> SmtpTestServer::Events() const {
  std::vector<SmtpEvent> events;
  // Re-reads events.jsonl from the start on each call, so the result holds every record since the
  // server started, one JSON object per line.
  std::istringstream lines(ReadBytes(records_ / "events.jsonl"));
  std::string line;
  while (std::getline(lines, line)) {
    rapidjson::Document d;
    // A line that is not a JSON object throws rather than being skipped.
    if (d.Parse(line.c_str()).HasParseError() || !d.IsObject()) throw std::runtime_error("bad record: " + line);
    SmtpEvent e;
    e.kind = Member(d, "event");
    e.tls = Flag(d, "tls");
    e.mechanism = Member(d, "mechanism");
    e.login = Member(d, "login");
    e.ok = Flag(d, "ok");
    e.mailFrom = Member(d, "mail_from");
    e.file = Member(d, "file");
    if (d.HasMember("rcpt_tos"))
      for (const auto& r : d["rcpt_tos"].GetArray()) e.recipients.push_back(r.GetString());
    events.push_back(std::move(e));
  }
  return events;
}

std::vector<SmtpEvent> SmtpTestServer::Messages() const {
  std::vector<SmtpEvent> messages;
  // Only "message" records, in recorded order, so back() is the latest message.
  for (auto& e : Events())
    if (e.kind == "message") messages.push_back(std::move(e));
  return messages;
}

rapidjson::Document SmtpTestServer::Inspect(const SmtpEvent& message) const {
  // Both paths are shell-quoted because record and test directory names are passed through a shell
  // command.
  const auto r = Run(std::string(kPython) + " " + ShellQuote(MailTestsDir() + "/inspect_message.py") + " " +
                     ShellQuote(records_ / message.file));
  rapidjson::Document d;
  // A non-zero exit or output that is not JSON throws, with the script's output in the message.
  if (r.exitCode != 0 || d.Parse(r.out.c_str()).HasParseError())
    throw std::runtime_error("inspect_message.py failed on " + message.file + ": " + r.out);
  return d;
}

namespace {
std::map<std::string, std::unique_ptr<SmtpTestServer>>& SharedServers() {
  // Function-local static, so the servers are stopped by their destructors when it is destroyed at
  // process exit.
  static std::map<std::string, std::unique_ptr<SmtpTestServer>> servers;
  return servers;
}
// Joins all four options, e.g. the defaults give "starttls|0|trusted|PLAIN,LOGIN", so any
// difference in options gets its own server.
std::string ServerKey(const SmtpServerOptions& o) {
  return FormName(o.form) + "|" + std::to_string(o.port) + "|" + (o.strangerCertificate ? "stranger" : "trusted") +
         "|" + o.mechanisms;
}
}  // namespace

SmtpTestServer& SharedSmtpServer(const SmtpServerOptions& options) {
  auto& server = SharedServers()[ServerKey(options)];
  if (!server) server = std::make_unique<SmtpTestServer>(options);
  // Waits for READY on the first use, and throws if the server did not start. Later calls return
  // the stored port at once.
  server->Port();
  return *server;
}

void StartSharedSmtpServers(std::initializer_list<SmtpServerOptions> options) {
  std::vector<SmtpTestServer*> started;
  for (const auto& o : options) {
    const std::string key = ServerKey(o);
    auto& server = SharedServers()[key];
    // All servers are forked first and only then waited on, so their start-up times overlap. A
    // repeated option set maps to the same server, whose second Port() returns at once.
    if (!server) server = std::make_unique<SmtpTestServer>(o);
    started.push_back(server.get());
  }
  for (auto* s : started) s->Port();
}

std::string FileSha256(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  unsigned char digest[32];
  // SHA-256 of the whole file read into memory, 32 bytes.
  EVP_Digest(bytes.data(), bytes.size(), digest, nullptr, EVP_sha256(), nullptr);
  char hex[65];
  // Each step writes two hex digits and a terminating NUL. The last NUL lands at hex[64], making a
  // 64-character string.
  for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

bool CanBindPrivilegedPorts() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // 465 is the implicit-TLS SMTP port and lies below 1024.
  a.sin_port = htons(465);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A port already in use still counts as bindable. Only other errors, such as a permission
  // refusal, give false. The socket is closed either way.
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EADDRINUSE;
  close(fd);
  return ok;
}

}  // namespace flnx::test
