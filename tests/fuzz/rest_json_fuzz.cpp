// A PAC's JSON answer, as received: the first line of the input is the answer's Content-Type,
// the rest its body. The body is decoded by its charset the way the HTTP client hands it over,
// then goes through the answer step of InvokeRestJson.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/http_transport.h"
#include "foundation/logger.h"
#include "platform/http/http_request.h"
#include "platform/text.h"

namespace {

std::string Written(const rapidjson::Document& doc) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  if (!doc.Accept(writer)) return {};
  return std::string(out.GetString(), out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = input.find('\n');
  const std::string_view contentType = eol == std::string_view::npos ? std::string_view() : input.substr(0, eol);
  const std::string_view body = eol == std::string_view::npos ? input : input.substr(eol + 1);

  const std::string text = flnx::http::DecodeResponseText(body, contentType);
  // Whatever the bytes and the charset, the client hands over valid UTF-8.
  if (flnx::Utf16ToUtf8(flnx::Utf8ToUtf16(text)) != text) std::abort();

  flnx::Logger log("", false, true);
  rapidjson::Document answer;
  int callbacks = 0;
  const flnx::HResult hr = flnx::ReadRestJsonAnswer(
      200, "OK", text, answer, [&](std::int32_t, const std::string&) { ++callbacks; }, log);
  // One callback exactly for a failure, none for a success.
  if (callbacks != (flnx::Failed(hr) ? 1 : 0)) std::abort();
  if (flnx::Failed(hr)) return 0;
  if (answer.HasParseError()) std::abort();

  // What was accepted is one JSON value: written out, read again and written out once more it
  // gives the same text (compared as text, since an object may repeat a name). The writer gives
  // each number the shortest digits that read back exactly, which takes the full-precision reader
  // (the default one may miss a long number's last bit).
  // The writer recurses: leave answers that may nest deeper than its stack to the reader alone.
  if (size > 8192) return 0;
  const std::string once = Written(answer);
  if (once.empty()) return 0;  // a NaN or infinity read from a huge number cannot be written
  rapidjson::Document again;
  again.Parse<rapidjson::kParseFullPrecisionFlag>(once.c_str(), once.size());
  if (again.HasParseError() || Written(again) != once) std::abort();
  return 0;
}
