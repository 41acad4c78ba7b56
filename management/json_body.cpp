/*
 * Builds each request body by writing members straight into a rapidjson writer. The constructor
 * opens the object, each Text, Integer or Flag call writes a key and then its value, and Finish
 * adds "src" and closes the object. Finish must therefore be the last call on an instance.
 * MaskBodyPasswords parses a finished body back into a document so that password values can be
 * replaced before the body is logged.
 */
#include "management/json_body.h"

#include <rapidjson/document.h>

#include "document/processing_state.h"
#include "foundation/logger.h"
#include "management/rest_text.h"

namespace flnx {
namespace {

rapidjson::SizeType Size(std::string_view text) { return static_cast<rapidjson::SizeType>(text.size()); }

}  // namespace

JsonBody::JsonBody() : writer_(buffer_) { writer_.StartObject(); }

void JsonBody::Name(std::string_view name) { writer_.Key(name.data(), Size(name)); }

JsonBody& JsonBody::Text(std::string_view name, std::string_view utf8) {
  Name(name);
  const std::string value = AnsiForm(utf8);
  writer_.String(value.data(), Size(value));
  return *this;
}

JsonBody& JsonBody::Integer(std::string_view name, std::int32_t value) {
  Name(name);
  writer_.Int(value);
  return *this;
}

JsonBody& JsonBody::Flag(std::string_view name, std::int32_t value) {
  Name(name);
  writer_.Bool(value == 1);
  return *this;
}

std::string JsonBody::Finish() {
  // "src" is written here, so it always comes last; a caller that also wrote "src" would produce a
  // duplicate key.
  Text("src", timbrado::kBuildTag);
  writer_.EndObject();
  return std::string(buffer_.GetString(), buffer_.GetSize());
}

std::string MaskBodyPasswords(std::string_view body) {
  rapidjson::Document document;
  document.Parse(body.data(), body.size());
  if (document.HasParseError() || !document.IsObject()) return std::string(kMasked);
  // Only top-level names are checked, so a "pwd" nested inside another object stays as written.
  for (auto& member : document.GetObject()) {
    const std::string_view name(member.name.GetString(), member.name.GetStringLength());
    if (name == "pwdconsulta" || name == "pwd")
      member.value.SetString(kMasked.data(), Size(kMasked), document.GetAllocator());
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace flnx
