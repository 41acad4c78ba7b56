/*
 * Tests the time stamp helpers with a pinned clock and time zone, and the parsing of ISO-style
 * date-times. The fixture sets TZ and calls tzset before pinning the clock through
 * SetClockForTests, and TearDown passes std::nullopt to return to the real clock. TryParseDateTime
 * checks the separators, then each numeric field, then calendar and range validity. It records
 * what it finds in the caller's log string and leaves the std::tm untouched on failure.
 */
#include "foundation/time_stamp.h"

#include <gtest/gtest.h>

#include "platform/system_info.h"

namespace flnx {
namespace {

class FixedClock : public ::testing::Test {
 protected:
  // 2024-03-05T20:07:09Z, which is 14:07:09 in Mexico City (UTC-6, no daylight saving).
  void SetUp() override {
    // TZ has to be set and tzset called so that the local stamps use this zone's rules.
    setenv("TZ", "America/Mexico_City", 1);
    tzset();
    SetClockForTests(1709669229);
  }
  void TearDown() override { SetClockForTests(std::nullopt); }
};

TEST_F(FixedClock, LocalAndUtcStamps) {
  EXPECT_EQ(NowLocalIso(), "2024-03-05T14:07:09");
  // The argument is subtracted from the pinned clock, so zero gives the current stamp and -3600
  // moves one hour forward.
  EXPECT_EQ(LocalIsoSecondsAgo(0), NowLocalIso());
  EXPECT_EQ(LocalIsoSecondsAgo(-3600), "2024-03-05T15:07:09");
  EXPECT_EQ(UtcIsoSecondsAgo(60), "2024-03-05T20:06:09");
  // The local result crosses midnight into a new day and year, while UTC is still six hours ahead.
  SetClockForTests(1735711205);  // 2025-01-01T06:00:05Z
  EXPECT_EQ(NowLocalIso(), "2025-01-01T00:00:05");
}

TEST(TryParseDateTime, Cases) {
  const std::string kOpen = "\n|*|TryParseDateTime|";
  struct Case {
    const char* text;
    bool ok;
    std::string log;  // what the log text holds afterwards, starting from "prior"
  };
  // A space or '+' inside a two-digit field is accepted and normalised in the logged stamp. Wrong
  // day counts, out-of-range times, a missing seconds field and a trailing zone letter fail after
  // only the opening text. A non-digit names the failing field, and wrong separators replace the
  // whole log with the separators found.
  const Case cases[] = {
      {"2024-02-29T23:59:59", true, "prior" + kOpen + "2024-02-29T23:59:59|*|"},
      {"2100-02-29T00:00:00", true, "prior" + kOpen + "2100-02-29T00:00:00|*|"},
      {"1582-01-01T00:00:00", true, "prior" + kOpen + "1582-01-01T00:00:00|*|"},
      {"2024- 1-+5T10:00:00", true, "prior" + kOpen + "2024-01-05T10:00:00|*|"},
      {"2023-02-29T10:00:00", false, "prior" + kOpen},
      {"2024-04-31T10:00:00", false, "prior" + kOpen},
      {"2024-02-30T10:00:00", false, "prior" + kOpen},
      {"2024-13-01T10:00:00", false, "prior" + kOpen},
      {"2024-01-01T24:00:00", false, "prior" + kOpen},
      {"2024-01-01T10:60:00", false, "prior" + kOpen},
      {"2024-01-01T10:00:60", false, "prior" + kOpen},
      {"1581-12-31T10:00:00", false, "prior" + kOpen},
      {"2024-01-0xT10:00:00", false, "prior" + kOpen + "Day.Parse.Failed|*|"},
      {"x024-01-01T10:00:00", false, "prior" + kOpen + "Year.Parse.Failed|*|"},
      {"2024-1 -01T10:00:00", false, "prior" + kOpen + "Month.Parse.Failed|*|"},
      {"2024-01-01T1x:00:00", false, "prior" + kOpen + "Hour.Parse.Failed|*|"},
      {"2024-01-01T10:0x:00", false, "prior" + kOpen + "Minute.Parse.Failed|*|"},
      {"2024-01-01T10:00:  ", false, "prior" + kOpen + "Second.Parse.Failed|*|"},
      {"2024-01-01T10:00", false, "prior" + kOpen},
      {"2024-01-01T10:00:00Z", false, "prior" + kOpen},
      {"2024/01/01 10:00:00", false, "// ::\nInvalid.Separators|*|"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    // tm_wday acts as a sentinel the parser never writes, and a zero tm_year after failure shows
    // that nothing was stored.
    t.tm_wday = 77;
    std::string log = "prior";
    EXPECT_EQ(TryParseDateTime(c.text, t, log), c.ok) << c.text;
    EXPECT_EQ(log, c.log) << c.text;
    EXPECT_EQ(t.tm_wday, 77);
    if (!c.ok) EXPECT_EQ(t.tm_year, 0) << "left untouched on failure: " << c.text;
  }
  std::tm t{};
  std::string log;
  // Fields are stored the std::tm way: month counted from 0 and year counted from 1900.
  ASSERT_TRUE(TryParseDateTime("2024-02-29T23:59:58", t, log));
  EXPECT_EQ(t.tm_sec, 58);
  EXPECT_EQ(t.tm_min, 59);
  EXPECT_EQ(t.tm_hour, 23);
  EXPECT_EQ(t.tm_mday, 29);
  EXPECT_EQ(t.tm_mon, 1);
  EXPECT_EQ(t.tm_year, 124);
}

TEST(DateTimeToNumber, Cases) {
  // The year without its century is concatenated with the two-digit month, day, hour, minute and
  // second, giving a 12-digit number.
  EXPECT_EQ(DateTimeToNumber("2024-03-05T14:07:09"), 240305140709);
  EXPECT_EQ(DateTimeToNumber("2099-12-31T23:59:59"), 991231235959);
  // Digits are read up to the first non-digit, giving 24030; text that stops within the first two
  // year digits gives 0.
  EXPECT_EQ(DateTimeToNumber("2024-03-0x"), 24030);
  EXPECT_EQ(DateTimeToNumber("20"), 0);
  EXPECT_EQ(DateTimeToNumber(""), 0);
}

}  // namespace
}  // namespace flnx
