// The stand-in PAC's SOAP services (pac_soap.py in this folder) on a stand-in server: one handler
// answers every operation at every service path of both brands, checks each request against the
// protocol and answers with the answer element of the request's brand. Tests say per operation
// what the answer element holds.
//
//   StandIn pac(TestPki::Shared().Server(), {PacModuleDir()});
//   AnswerPac(pac, {{"CancelaCFDI2022", {.attributes = {{"code", "0"}, {"status", "ok"}}}}});
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/pac_endpoints.h"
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
  std::string stamp;  // stamping operations: the stamp's options as a JSON object (pac_stamp.py)
};

// What the stamping operations stamp with: the test's "SAT" certificate (DER) and its key
// (unencrypted PEM), and the SAT's folder whose schemas and stylesheets check the documents.
struct PacStamping {
  std::string satCertificate;
  std::string satKeyPem;
  std::string satDir;
};

inline std::string PacModuleDir() { return std::string(FLNX_TESTS_DIR) + "/standins/pac"; }

// The handler's arguments: the build's namespaces and the answers by operation name ("*": any).
inline std::string PacArgsJson(const std::map<std::string, PacAnswer>& answers,
                               const std::optional<PacStamping>& stamping = std::nullopt) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  const auto text = [&](std::string_view s) { w.String(s.data(), rapidjson::SizeType(s.size())); };
  w.StartObject();
  w.Key("namespaces");
  w.StartObject();
  w.Key("service");
  text(SelvanixServiceNamespace());
  w.Key("selfservice");
  text(SelvanixSelfServiceNamespace());
  w.Key("default");
  text(kDotNetDefaultNamespace);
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
    if (!a.stamp.empty()) {
      // Re-written compactly: the stand-in reads one JSON object per line.
      rapidjson::Document options;
      if (options.Parse(a.stamp.data(), a.stamp.size()).HasParseError() || !options.IsObject())
        throw std::invalid_argument("stamp options are no JSON object: " + a.stamp);
      w.Key("stamp");
      options.Accept(w);
    }
    w.EndObject();
  }
  w.EndObject();
  if (stamping) {
    w.Key("stamping");
    w.StartObject();
    w.Key("sat_cert");
    text(stamping->satCertificate);
    w.Key("sat_key");
    text(stamping->satKeyPem);
    w.Key("sat_dir");
    text(stamping->satDir);
    w.EndObject();
  }
  w.EndObject();
  return buffer.GetString();
}

// Every request to a "/timbrado/" path goes to the handler with these answers.
inline void AnswerPac(StandIn& server, const std::map<std::string, PacAnswer>& answers = {},
                      const std::optional<PacStamping>& stamping = std::nullopt) {
  server.AddHandler({.pathPrefix = "/timbrado/"}, "pac_soap:answer", PacArgsJson(answers, stamping));
}

}  // namespace flnx::test
