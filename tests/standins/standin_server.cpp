#include "standins/standin_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "foundation/base64.h"
#include "platform/text.h"

namespace flnx::test {
namespace {

// execv does not search PATH, so the interpreter is named by its full path.
constexpr const char* kPython = "/usr/bin/python3";
// Applies to every reply, including the first line with the port; past it ReadLine throws.
constexpr int kReplyTimeoutMs = 20'000;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void Key(JsonWriter& w, std::string_view key) { w.Key(key.data(), rapidjson::SizeType(key.size())); }
void String(JsonWriter& w, std::string_view value) { w.String(value.data(), rapidjson::SizeType(value.size())); }

void WriteHeaders(JsonWriter& w, const HeaderList& headers) {
  w.StartArray();
  for (const auto& [name, value] : headers) {
    w.StartArray();
    String(w, name);
    String(w, value);
    w.EndArray();
  }
  w.EndArray();
}

void WriteMatch(JsonWriter& w, const Match& m) {
  Key(w, "match");
  w.StartObject();
  auto optional = [&](std::string_view key, const std::optional<std::string>& value) {
    if (!value) return;
    Key(w, key);
    String(w, *value);
  };
  optional("method", m.method);
  optional("path", m.path);
  optional("path_prefix", m.pathPrefix);
  optional("body_contains", m.bodyContains);
  if (!m.headers.empty()) {
    Key(w, "headers");
    w.StartObject();
    for (const auto& [name, value] : m.headers) {
      Key(w, name);
      String(w, value);
    }
    w.EndObject();
  }
  w.EndObject();
}

// The body goes as base64 so that raw bytes, including NUL or invalid UTF-8, survive JSON; "times"
// is written only when set, which leaves the rule unlimited.
std::string RuleJson(const Rule& rule) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  WriteMatch(w, rule.match);
  if (rule.times) {
    Key(w, "times");
    w.Int(*rule.times);
  }
  const Answer& a = rule.answer;
  Key(w, "status");
  w.Int(a.status);
  if (a.reason) {
    Key(w, "reason");
    String(w, *a.reason);
  }
  Key(w, "headers");
  WriteHeaders(w, a.headers);
  Key(w, "body_b64");
  String(w, Base64Encode(a.body.data(), a.body.size()));
  Key(w, "delay");
  w.Double(a.delay);
  Key(w, "body_delay");
  w.Double(a.bodyDelay);
  Key(w, "drop");
  w.Bool(a.drop);
  w.EndObject();
  return buffer.GetString();
}

// Built by concatenation, so cmd is not escaped and must be a plain word such as "add"; ruleJson
// must already be one JSON object, and empty means no "rule" member.
std::string CommandJson(std::string_view cmd, std::string_view ruleJson = {}) {
  std::string json = "{\"cmd\":\"" + std::string(cmd) + "\"";
  if (!ruleJson.empty()) json += ",\"rule\":" + std::string(ruleJson);
  return json + "}";
}

// Throws when the line is not a JSON object, or when it has "ok" false, with the "error" text. A
// reply without "ok" counts as success.
rapidjson::Document ParseReply(const std::string& line) {
  rapidjson::Document reply;
  reply.Parse(line.c_str(), line.size());
  if (reply.HasParseError() || !reply.IsObject()) throw std::runtime_error("stand-in answered: " + line);
  if (reply.HasMember("ok") && !reply["ok"].GetBool()) {
    const auto& error = reply["error"];
    throw std::runtime_error("stand-in refused the command: " + std::string(error.GetString(), error.GetStringLength()));
  }
  return reply;
}

std::string Text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// write may take only part of the data, so it loops; EINTR retries; any other failure, such as
// EPIPE from a dead child now that SIGPIPE is ignored, throws.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the stand-in is gone");
    data.remove_prefix(std::size_t(n));
  }
}

}  // namespace

// Linear search; with duplicate names the first one received wins.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return std::nullopt;
}

StandIn::StandIn(std::optional<TlsFiles> tls, std::vector<std::string> moduleDirs) : tls_(tls.has_value()) {
  // A write to a child that died must fail, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  // For example "python3 standin.py --cert c --key k --module-dir d", where --cert and --key
  // appear only with TLS and --module-dir appears once per folder.
  std::vector<std::string> args = {kPython, TestsDir() + "/standins/standin.py"};
  if (tls) args.insert(args.end(), {"--cert", tls->cert, "--key", tls->key});
  for (const auto& dir : moduleDirs) args.insert(args.end(), {"--module-dir", dir});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The parent writes in[1] and reads out[0]. O_CLOEXEC closes every pipe end in the child at
  // exec, while dup2's copies on stdin and stdout keep theirs, so closing in[1] here reaches the
  // child as end of input.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("pipe failed");
  }
  // Taken before fork so that the child can tell whether the parent died before prctl took effect.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. The child dies with the thread that started it
    // (a test that crashes leaves nothing running); end of input ends it in the normal case.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that is already gone would never deliver the death signal, so the child quits
    // rather than run orphaned.
    if (getppid() != parent) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    execv(kPython, argv.data());
    // Reached only when execv fails.
    _exit(127);
  }
  // This also runs when fork failed, so the child's pipe ends are closed in both cases.
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  if (pid_ < 0) {
    close(toChild_);
    close(fromChild_);
    throw std::runtime_error("fork failed");
  }
  // The first line is the hello that carries the port. A destructor does not run for a constructor
  // that throws, so Stop ends the child here before rethrowing.
  try {
    const rapidjson::Document hello = ParseReply(ReadLine(kReplyTimeoutMs));
    port_ = hello["port"].GetInt();
  } catch (...) {
    Stop();
    throw;
  }
}

StandIn::~StandIn() { Stop(); }

// Can be called again: each descriptor and the pid is reset to -1 once handled.
void StandIn::Stop() {
  if (toChild_ >= 0) close(toChild_);  // end of input: the stand-in exits at once
  toChild_ = -1;
  if (pid_ > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 5 ms for up to 5 s, then sends SIGKILL and waits with blocking so the child is
    // reaped.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  if (fromChild_ >= 0) close(fromChild_);
  fromChild_ = -1;
}

std::string StandIn::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string StandIn::Url(std::string_view path) const {
  return (tls_ ? "https://" : "http://") + HostPort() + std::string(path);
}

// Returns the first complete line without its newline and keeps the rest: with pending_ "a\nb", it
// returns "a" and leaves "b".
std::string StandIn::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const std::size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the stand-in did not answer in time");
    pollfd p{fromChild_, POLLIN, 0};
    const int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout loops back to the deadline check, which then throws.
    if (ready <= 0) continue;
    char buf[65536];
    const ssize_t n = read(fromChild_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the child closed its output, usually because it exited.
    if (n <= 0) throw std::runtime_error("the stand-in ended");
    pending_.append(buf, std::size_t(n));
  }
}

// Strictly one command and one reply line at a time, so the replies cannot interleave.
std::string StandIn::Command(const std::string& json) {
  WriteAll(toChild_, json + "\n");
  return ReadLine(kReplyTimeoutMs);
}

void StandIn::Add(const Rule& rule) { AddRuleJson(RuleJson(rule)); }

// The reply is parsed only so that a refusal throws.
void StandIn::AddRuleJson(std::string_view ruleJson) { ParseReply(Command(CommandJson("add", ruleJson))); }

void StandIn::AddHandler(const Match& match, std::string_view handler, std::string_view argsJson,
                         std::optional<int> times) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  WriteMatch(w, match);
  if (times) {
    Key(w, "times");
    w.Int(*times);
  }
  Key(w, "handler");
  String(w, handler);
  Key(w, "args");
  // argsJson is inserted verbatim and not checked here, so it must be the text of one JSON object.
  w.RawValue(argsJson.data(), argsJson.size(), rapidjson::kObjectType);
  w.EndObject();
  AddRuleJson(buffer.GetString());
}

void StandIn::Clear() { ParseReply(Command(CommandJson("clear"))); }

std::vector<RecordedRequest> StandIn::Requests() {
  const rapidjson::Document reply = ParseReply(Command(CommandJson("requests")));
  std::vector<RecordedRequest> requests;
  for (const auto& r : reply["requests"].GetArray()) {
    RecordedRequest rec;
    rec.method = Text(r["method"]);
    rec.target = Text(r["target"]);
    rec.version = Text(r["version"]);
    // Each header arrives as a [name, value] array and is kept in order.
    for (const auto& h : r["headers"].GetArray()) rec.headers.emplace_back(Text(h[0]), Text(h[1]));
    const auto body = Base64Decode(Text(r["body_b64"]));
    // A body that is not valid base64 throws rather than being recorded empty.
    if (!body) throw std::runtime_error("stand-in sent a body that is not base64");
    rec.body.assign(body->begin(), body->end());
    rec.tls = r["tls"].GetBool();
    requests.push_back(std::move(rec));
  }
  return requests;
}

RecordedRequest StandIn::LastRequest() {
  // Fetches every request and keeps only the last one.
  std::vector<RecordedRequest> all = Requests();
  if (all.empty()) throw std::runtime_error("the stand-in received no request");
  return std::move(all.back());
}

}  // namespace flnx::test
