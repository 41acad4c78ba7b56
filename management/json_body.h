// The compact JSON bodies of the PAC's REST requests: members in the order written, texts in their
// Windows-1252 form with only JSON's own escapes, and the build tag as the last member "src".
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

class JsonBody {
 public:
  JsonBody();
  JsonBody& Text(std::string_view name, std::string_view utf8);
  JsonBody& Integer(std::string_view name, std::int32_t value);
  // true exactly for 1; 0, 2 and -1 all give false.
  JsonBody& Flag(std::string_view name, std::int32_t value);
  // Appends "src" and closes the object: the UTF-8 text to send.
  std::string Finish();

 private:
  void Name(std::string_view name);
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

// The body as a debug log may show it: the values of the top-level members "pwdconsulta" and
// "pwd" read "*****". A body that is not a JSON object is shown as "*****" whole.
std::string MaskBodyPasswords(std::string_view body);

}  // namespace flnx
