// The stand-in PAC's SOAP services (pac_soap.py in this folder) on a stand-in server: one handler
// answers every operation at every service path of both brands, checks each request against the
// protocol and answers with the answer element of the request's brand. Tests say per operation
// what the answer element holds.
//
//   StandIn pac(TestPki::Shared().Server(), {PacModuleDir()});
//   AnswerPac(pac, {{"CancelaCFDI2022", {.attributes = {{"code", "0"}, {"status", "ok"}}}}});
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/pac_endpoints.h"
#include "standins/standin_server.h"

namespace flnx::test {

struct PacAnswer {
  // The answer element's attributes in order; unset: code "0", a status and a pac.
  std::optional<std::vector<std::pair<std::string, std::string>>> attributes;
  std::string inner;               // markup inside the answer element
  std::string outside;             // markup after it, inside the response element
  std::string tag;                 // the answer element's name; empty: "Selvanix" or "FLNX" by brand
  std::optional<std::string> raw;  // a whole body sent instead of the SOAP reply
  int status = 200;
};

inline std::string PacModuleDir() { return std::string(FLNX_TESTS_DIR) + "/standins/pac"; }

// The handler's arguments: the build's namespaces and the answers by operation name ("*": any).
inline std::string PacArgsJson(const std::map<std::string, PacAnswer>& answers) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  const auto text = [&](std::string_view s) { w.String(s.data(), rapidjson::SizeType(s.size())); };
  w.StartObject();
  w.Key("namespaces");
  w.StartObject();
  w.Key("service");
  text(misc::SelvanixServiceNamespace());
  w.Key("selfservice");
  text(misc::SelvanixSelfServiceNamespace());
  w.Key("default");
  text(misc::kDotNetDefaultNamespace);
  w.EndObject();
  w.Key("answers");
  w.StartObject();
  for (const auto& [operation, a] : answers) {
    text(operation);
    w.StartObject();
    if (a.attributes) {
      w.Key("attributes");
      w.StartObject();
      for (const auto& [name, value] : *a.attributes) {
        text(name);
        text(value);
      }
      w.EndObject();
    }
    w.Key("inner");
    text(a.inner);
    w.Key("outside");
    text(a.outside);
    if (!a.tag.empty()) {
      w.Key("tag");
      text(a.tag);
    }
    if (a.raw) {
      w.Key("raw");
      text(*a.raw);
    }
    w.Key("status");
    w.Int(a.status);
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

// Every request to a "/timbrado/" path goes to the handler with these answers.
inline void AnswerPac(StandIn& server, const std::map<std::string, PacAnswer>& answers = {}) {
  server.AddHandler({.pathPrefix = "/timbrado/"}, "pac_soap:answer", PacArgsJson(answers));
}

}  // namespace flnx::test
