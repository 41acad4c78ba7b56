// A scriptable HTTP(S) stand-in for the services the library talks to (the PAC, the SAT's bulk
// download, the management API), run as a child process (tests/standins/standin.py) on a free
// loopback port. The test adds rules that say how to answer, runs the code under test against
// HostPort() or Url(), and reads back every request the stand-in received. The child is ended at
// destruction; it also ends by itself when the test process dies.
//
//   StandIn pac(TestPki::Shared().Server());                  // HTTPS; StandIn pac; for HTTP
//   ScopedEnv host("FLNX_SERVICE_HOST", pac.HostPort());
//   ScopedEnv ca("FLNX_CA_FILE", TestPki::Shared().CaCert());
//   pac.Add({.match = {.path = "/x"}, .answer = {.status = 500, .reason = "Boom", .body = "..."}});
//   ... call the code under test ...
//   RecordedRequest r = pac.LastRequest();                     // r.body, r.Header("SOAPAction")
//
// StandInSuite (standin_suite.h) shares one plain stand-in among the tests of a suite.
//
// Answers that depend on the request (a stamp, a signature check) come from Python handlers:
// AddHandler(match, "module:function", argsJson) calls function(request, args) in a module of
// tests/standins/ or of a folder given to the constructor; it returns an answer as a dict with the
// keys of standin.py's RULE.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/test_pki.h"

namespace flnx::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string target;   // path and query as sent
  std::string version;  // "HTTP/1.1"
  HeaderList headers;   // in the order received, names as sent, values read as UTF-8
  std::string body;     // raw bytes
  bool tls = false;
  // The first header of that name (case-insensitive), or nullopt.
  std::optional<std::string> Header(std::string_view name) const;
};

struct Answer {
  int status = 200;
  std::optional<std::string> reason;  // the standard phrase when unset; "" sends none
  HeaderList headers;                 // Content-Length and "Connection: close" added unless given
  std::string body;                   // raw bytes
  double delay = 0;                   // seconds before anything is sent
  double bodyDelay = 0;               // seconds between the headers and the body
  bool drop = false;                  // close the connection without answering
};

struct Match {  // every condition given must hold
  std::optional<std::string> method;
  std::optional<std::string> path;  // the whole request target
  std::optional<std::string> pathPrefix;
  HeaderList headers;  // name (case-insensitive) and exact value
  std::optional<std::string> bodyContains;
};

struct Rule {
  Match match;
  Answer answer;
  std::optional<int> times;  // how often the rule may answer; unlimited when unset
};

class StandIn {
 public:
  // HTTPS with these files when given, else HTTP. Raises std::runtime_error when it cannot start.
  explicit StandIn(std::optional<TlsFiles> tls = std::nullopt, std::vector<std::string> moduleDirs = {});
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:port": the value for FLNX_SERVICE_HOST and the other host settings.
  std::string HostPort() const;
  // "http(s)://127.0.0.1:port" + path.
  std::string Url(std::string_view path) const;

  // Rules are tried in the order added; a request no rule matches gets 404 "No scripted answer".
  void Add(const Rule& rule);
  void Always(const Answer& answer) { Add(Rule{.answer = answer}); }
  void AddHandler(const Match& match, std::string_view handler, std::string_view argsJson = "{}",
                  std::optional<int> times = std::nullopt);
  // A rule written as standin.py's JSON RULE.
  void AddRuleJson(std::string_view ruleJson);
  // Forgets the rules and the recorded requests.
  void Clear();

  // Every request received so far, in order of arrival.
  std::vector<RecordedRequest> Requests();
  // The last one; raises std::runtime_error when there is none.
  RecordedRequest LastRequest();

 private:
  void Stop();
  std::string Command(const std::string& json);
  std::string ReadLine(int timeoutMs);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
  int port_ = 0;
  bool tls_ = false;
};

}  // namespace flnx::test
