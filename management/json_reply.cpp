/*
 * Lookups over a parsed reply that return null instead of failing, plus the decoding of its
 * strings from Windows-1252 back to UTF-8, so callers test one pointer rather than chaining
 * IsObject, FindMember and IsString.
 */
#include "management/json_reply.h"

#include <string_view>

#include "platform/text.h"

namespace flnx {

const rapidjson::Value* MemberOf(const rapidjson::Value& value, const char* name) {
  if (!value.IsObject()) return nullptr;
  const auto found = value.FindMember(name);
  return found == value.MemberEnd() ? nullptr : &found->value;
}

const rapidjson::Value* StringMember(const rapidjson::Value& value, const char* name) {
  const rapidjson::Value* member = MemberOf(value, name);
  return member && member->IsString() ? member : nullptr;
}

std::string TextOf(const rapidjson::Value& string) {
  return AnsiToUtf8(std::string_view(string.GetString(), string.GetStringLength()));
}

}  // namespace flnx
