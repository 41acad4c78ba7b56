// The one date form of the system, YYYY-MM-DDTHH:MM:SS (no fraction, no zone), the strict
// parser of date arguments, and the YYMMDDHHMMSS number that certificate validity compares with.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace flnx {

std::string FormatTimeStamp(const std::tm& t);
std::string NowLocalIso();
std::string LocalIsoSecondsAgo(std::int32_t seconds);
std::string UtcIsoSecondsAgo(std::int32_t seconds);
// The same, counted from `now` (CurrentTime()), for times that must come from one reading of the clock.
std::string UtcIsoSecondsBefore(std::time_t now, std::int32_t seconds);

// Appends its findings to `log` ("\n|*|TryParseDateTime|..."); a wrong separator replaces it.
// Fills only the six date and time fields of `out`, and only on success.
bool TryParseDateTime(std::string_view text, std::tm& out, std::string& log);

// YYMMDDHHMMSS of a time stamp; the number ends at the first picked character that is not a digit.
// Texts shorter than 19 characters are read as far as they go.
std::int64_t DateTimeToNumber(std::string_view text);

}  // namespace flnx
