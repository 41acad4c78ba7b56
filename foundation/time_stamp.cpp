/*
 * Produces and reads the 19-character time stamp. Local times go through a per-thread cache in
 * LocalIsoSecondsAgo and UTC times through gmtime_r; both end in FormatTimeStamp. TryParseDateTime
 * reads six fields with ReadSlice and checks their ranges before writing any of them.
 * DateTimeToNumber reads digits at fixed positions and does no range check.
 */
#include "foundation/time_stamp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/system_info.h"
#include "platform/text.h"

namespace flnx {
namespace {

std::string Stamp(int y, int mo, int d, int h, int mi, int s) {
  char buf[64];
  // Zero-padded fields: 2024, 3, 5, 7, 8, 9 gives "2024-03-05T07:08:09".
  std::snprintf(buf, sizeof buf, "%04i-%02i-%02iT%02i:%02i:%02i", y, mo, d, h, mi, s);
  return buf;
}

// strtol over a fixed slice: true only when the whole slice was consumed.
bool ReadSlice(std::string_view text, std::size_t pos, std::size_t len, long& value) {
  const std::string slice(text.substr(pos, len));
  char* end = nullptr;
  errno = 0;
  value = std::strtol(slice.c_str(), &end, 10);
  // The slice must be non-empty, fully consumed and not overflow. strtol also skips leading white
  // space and takes a sign, so a slice " 5" or "+5" reads as 5.
  return end == slice.c_str() + slice.size() && end != slice.c_str() && errno == 0;
}

}  // namespace

std::string FormatTimeStamp(const std::tm& t) {
  return Stamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// glibc's localtime_r takes one process-wide lock on every call, and every log line of every
// thread asks for the time; a thread asking again within the same second, under the same TZ,
// gets the text it had.
std::string LocalIsoSecondsAgo(std::int32_t seconds) {
  struct Last {
    bool valid = false;
    std::time_t when = 0;
    bool zoneSet = false;
    std::string zone;
    std::string text;
  };
  thread_local Last last;
  const std::time_t when = CurrentTime() - seconds;
  const char* zone = std::getenv("TZ");
  // The zone is compared by content, so a TZ value changed within the same second is formatted
  // again; zoneSet tells an unset TZ from an empty one.
  if (last.valid && last.when == when && last.zoneSet == (zone != nullptr) && (zone == nullptr || last.zone == zone))
    return last.text;
  std::tm t{};
  localtime_r(&when, &t);
  last.valid = true;
  last.when = when;
  last.zoneSet = zone != nullptr;
  last.zone = zone != nullptr ? zone : "";
  last.text = FormatTimeStamp(t);
  return last.text;
}

std::string NowLocalIso() { return LocalIsoSecondsAgo(0); }

std::string UtcIsoSecondsAgo(std::int32_t seconds) { return UtcIsoSecondsBefore(CurrentTime(), seconds); }

std::string UtcIsoSecondsBefore(std::time_t now, std::int32_t seconds) {
  const std::time_t when = now - seconds;
  std::tm t{};
  gmtime_r(&when, &t);
  return FormatTimeStamp(t);
}

bool TryParseDateTime(std::string_view text, std::tm& out, std::string& log) {
  log += "\n|*|TryParseDateTime|";
  // A wrong length fails with only the header line logged.
  if (text.size() != 19) return false;
  const std::string seps{text[4], text[7], text[10], text[13], text[16]};
  if (seps != "--T::") {
    log = seps + "\nInvalid.Separators|*|";
    return false;
  }
  struct Field {
    std::size_t pos, len;
    const char* failure;
  };
  static constexpr Field kFields[6] = {
      {0, 4, "Year.Parse.Failed|*|"},  {5, 2, "Month.Parse.Failed|*|"},
      {8, 2, "Day.Parse.Failed|*|"},   {11, 2, "Hour.Parse.Failed|*|"},
      {14, 2, "Minute.Parse.Failed|*|"}, {17, 2, "Second.Parse.Failed|*|"}};
  long v[6];
  for (int i = 0; i < 6; ++i) {
    if (!ReadSlice(text, kFields[i].pos, kFields[i].len, v[i])) {
      log += kFields[i].failure;
      return false;
    }
  }
  const long year = v[0], month = v[1], day = v[2], hour = v[3], minute = v[4], second = v[5];
  if (year < 1582) return false;
  if (month < 1 || month > 12) return false;
  if (day < 1 || day > 31) return false;
  // Months of 30 days refuse day 31; February refuses 30 and 31, and refuses 29 unless the year is
  // a multiple of 4, so 2023-02-29 fails and 2024-02-29 passes.
  if (day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) return false;
  if (day == 30 && month == 2) return false;
  if (day == 29 && month == 2 && year % 4 != 0) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  // tm_isdst, tm_wday and the other fields keep whatever the caller had.
  out.tm_sec = int(second);
  out.tm_min = int(minute);
  out.tm_hour = int(hour);
  out.tm_mday = int(day);
  out.tm_mon = int(month - 1);
  out.tm_year = int(year - 1900);
  log += Stamp(int(year), int(month), int(day), int(hour), int(minute), int(second));
  log += "|*|";
  return true;
}

std::int64_t DateTimeToNumber(std::string_view text) {
  // Skips the century digits and the separators: "2024-03-05T07:08:09" gives 240305070809,
  // "2024-03" gives 2403, and a text whose third character is not a digit gives 0.
  static constexpr std::size_t kPicks[12] = {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  std::int64_t n = 0;
  bool any = false;
  for (std::size_t p : kPicks) {
    if (p >= text.size() || !IsCDigit(static_cast<unsigned char>(text[p]))) break;
    n = n * 10 + (text[p] - '0');
    any = true;
  }
  return any ? n : 0;
}

}  // namespace flnx
