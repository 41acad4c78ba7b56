// Reading the PAC's JSON replies, which the transports parse from their Windows-1252 form.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace flnx {

// The member of that name, or null when there is none or `value` is no object.
const rapidjson::Value* MemberOf(const rapidjson::Value& value, const char* name);
// The member when it is a string, else null.
const rapidjson::Value* StringMember(const rapidjson::Value& value, const char* name);
// A string value (Windows-1252 bytes, NULs kept) as UTF-8.
std::string TextOf(const rapidjson::Value& string);

}  // namespace flnx
