// The text codecs fed the same arbitrary bytes: both base64 decoders and both encoders, the date
// parser, and the reading of a file with its UTF-8 folding. Checks the properties that hold for
// every input rather than expected outputs.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/base64.h"
#include "foundation/file_helpers.h"
#include "foundation/logger.h"
#include "foundation/time_stamp.h"
#include "fuzz_support.h"
#include "platform/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsCanonicalBase64(std::string_view text) {
  return text.size() % 4 == 0 &&
         text.find_first_not_of(std::string(flnx::kBase64Alphabet) + "=") == std::string_view::npos;
}

void Base64Properties(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const flnx::Bytes raw(data, data + size);

  // Encoding: both encoders write the same single line, and both decoders give the bytes back.
  const std::string encoded = flnx::Base64Encode(data, size);
  Check(flnx::Base64EncodeBuffer(data, size) == encoded);
  Check(flnx::Base64Decode(encoded) == raw);
  Check(flnx::Base64DecodeBuffer(encoded) == raw);

  // Decoding the input as text: what the table decoder accepts encodes and decodes back to the
  // same bytes; where both decoders accept a canonical text they agree.
  const std::optional<flnx::Bytes> table = flnx::Base64Decode(text);
  if (table) Check(flnx::Base64Decode(flnx::Base64EncodeVector(*table)) == table);
  const std::optional<flnx::Bytes> evp = flnx::Base64DecodeBuffer(text);
  if (table && evp && IsCanonicalBase64(text)) Check(*table == *evp);
}

void DateProperties(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::tm parsed{};
  parsed.tm_wday = parsed.tm_yday = parsed.tm_isdst = parsed.tm_sec = 77;
  const std::tm before = parsed;
  std::string log = "caller|";
  if (!flnx::TryParseDateTime(text, parsed, log)) {
    Check(parsed.tm_sec == before.tm_sec && parsed.tm_year == before.tm_year);
    return;
  }
  // Only the six fields change, to values in range, and the log ends with the date written out.
  Check(parsed.tm_wday == 77 && parsed.tm_yday == 77 && parsed.tm_isdst == 77);
  const std::string stamp = flnx::FormatTimeStamp(parsed);
  Check(log == "caller|\n|*|TryParseDateTime|" + stamp + "|*|");
  std::tm again{};
  std::string ignored;
  Check(flnx::TryParseDateTime(stamp, again, ignored));
  Check(again.tm_year == parsed.tm_year && again.tm_mon == parsed.tm_mon && again.tm_mday == parsed.tm_mday &&
        again.tm_hour == parsed.tm_hour && again.tm_min == parsed.tm_min && again.tm_sec == parsed.tm_sec);
  // A text of plain digits is the same date written out, and its number is its picked digits.
  if (text == stamp) {
    const std::string digits = stamp.substr(2, 2) + stamp.substr(5, 2) + stamp.substr(8, 2) +
                               stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2);
    Check(flnx::DateTimeToNumber(text) == std::stoll(digits));
  }
}

// Valid UTF-8 of ASCII and U+00A1..U+00FF only, without NUL: the folding must give the same bytes
// as the general UTF-8 to Windows-1252 conversion (U+00A0 becomes a blank, the one difference).
bool FoldableLatin(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  const std::u16string wide = flnx::Utf8ToUtf16(text);
  if (flnx::Utf16ToUtf8(wide) != text) return false;
  for (char16_t c : wide)
    if ((c >= 0x80 && c < 0xA0) || c > 0xFF) return false;
  return true;
}

void FileProperties(const std::uint8_t* data, std::size_t size) {
  const std::string path = flnx::fuzz::WriteScratchFile("input.txt", data, size);
  flnx::Logger log;
  std::string folded;
  Check(!flnx::Failed(flnx::ReadFileContents(path, folded, log)));
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Check(folded.size() <= text.size());
  if (FoldableLatin(text)) {
    std::string expected = flnx::Utf8ToAnsi(text);
    for (char& c : expected)
      if (c == '\xA0') c = ' ';
    Check(folded == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Base64Properties(data, size);
  DateProperties(data, size);
  FileProperties(data, size);
  return 0;
}
