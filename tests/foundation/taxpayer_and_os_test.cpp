/*
 * Checks the built-in list of test taxpayer codes, the test-taxpayer predicate and the Windows
 * version wording. IsTestTaxpayer is true for an exact, case-sensitive match of a whole entry in
 * kSatTestRfcList, or when the mode says demo in any letter case, whatever the code.
 * DescribeOperatingSystem turns a version record into one line of text.
 * DescribeHostOperatingSystem describes the running system instead, so only the shape of its line
 * is checked.
 */
#include <gtest/gtest.h>

#include "foundation/os_description.h"
#include "foundation/test_taxpayer.h"
#include "support/test_support.h"

namespace flnx {
namespace {

TEST(TestTaxpayerList, HoldsThe31RfcsIn417Bytes) {
  // 417 bytes with 30 ';' separators hold 31 entries.
  EXPECT_EQ(kSatTestRfcList.size(), 417u);
  EXPECT_EQ(std::count(kSatTestRfcList.begin(), kSatTestRfcList.end(), ';'), 30);
}

TEST(IsTestTaxpayer, ExactEntryOrDemoMode) {
  struct Case {
    const char* rfc;
    const char* mode;
    bool demo;
  };
  // Lower-case copies, truncated entries, spans across a separator and entry tails are all
  // rejected, which shows that whole entries are compared rather than searched for as substrings.
  // An empty code never matches on its own.
  const Case cases[] = {
      {"AAA010101AAA", "prod", true},
      {"RAQ\xC3\x91" "7701212M3", "", true},
      {"H&E951128469", "", true},
      {"EWE1709045U0", "", true},
      {"aaa010101aaa", "", false},
      {"", "", false},
      {"", "prod", false},
      {"AAA010101AA", "", false},          // a piece of an entry
      {"AAA;RAQ", "", false},              // a piece across a separator
      {"010101AAA", "", false},            // the tail of an entry
      {"XAXX010101000", "demo", true},
      {"XAXX010101000", "Demo", true},
      {"XAXX010101000", "DEMO", true},
      {"XAXX010101000", "demo1", false},
      {"XAXX010101000", "demo ", false},
      {"XAXX010101000", "debug", false},
      {"", "demo", true},
  };
  // The mode must equal demo apart from case, with no trimming, so 'demo1' and 'demo ' fail; a
  // matching mode overrides even an empty code.
  for (const auto& c : cases) EXPECT_EQ(IsTestTaxpayer(c.rfc, c.mode), c.demo) << c.rfc << "/" << c.mode;
}

TEST(DescribeOperatingSystem, WindowsWording) {
  // Builds a record whose suite mask, architecture and R2 flag default to the values most cases
  // share; platformId keeps the record's own default unless it is set.
  auto v = [](std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::string sp, std::uint8_t type,
              std::uint32_t product, std::uint16_t suite = 0, std::uint16_t arch = 9, bool r2 = false) {
    OsVersionRecord r;
    r.major = major, r.minor = minor, r.build = build, r.servicePack = std::move(sp), r.productType = type;
    r.productInfo = product, r.suiteMask = suite, r.architecture = arch, r.serverR2 = r2;
    return r;
  };
  struct Case {
    OsVersionRecord record;
    const char* text;
  };
  // Spacing is compared exactly, doubled spaces included. Versions without a name keep only the
  // vendor word and the build, and the oldest record gives empty text.
  const Case cases[] = {
      {v(6, 1, 7601, "Service Pack 1", 1, 1), "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
      {v(6, 1, 7601, "Service Pack 1", 1, 48), "Microsoft Windows 7  Service Pack 1 (build 7601), 64-bit"},
      {v(6, 1, 7601, "Service Pack 1", 3, 8),
       "Microsoft Windows Server 2008 R2 Datacenter Edition Service Pack 1 (build 7601), 64-bit"},
      {v(6, 2, 9200, "", 1, 48), "Microsoft  (build 9200), 64-bit"},
      {v(10, 0, 19045, "", 1, 48), "Microsoft  (build 19045), 64-bit"},
      {v(5, 2, 3790, "Service Pack 2", 3, 0, 0x2, 9, true),
       "Microsoft Windows Server 2003 R2, Enterprise x64 Edition Service Pack 2 (build 3790)"},
      {v(5, 2, 3790, "Service Pack 2", 1, 0), "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
      {v(5, 1, 2600, "Service Pack 3", 1, 0, 0x200, 0), "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
      {v(5, 2, 3790, "", 3, 0, 0x2000), "Microsoft Windows Storage Server 2003Standard x64 Edition (build 3790)"},
      {v(5, 0, 2195, "", 3, 0, 0x80, 0), "Microsoft Windows 2000 Datacenter Server (build 2195)"},
      {v(6, 0, 6002, "", 1, 2, 0, 0), "Microsoft Windows Vista Home Basic Edition (build 6002), 32-bit"},
      {v(4, 0, 1381, "", 1, 0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeOperatingSystem(c.record), c.text);
  // Setting platformId to 1 yields empty text, even for a version that otherwise gets a name.
  auto win9x = v(5, 1, 2600, "", 1, 0);
  win9x.platformId = 1;
  EXPECT_EQ(DescribeOperatingSystem(win9x), "");
}

TEST(DescribeHostOperatingSystem, NamesTheHost) {
  // The host varies, so only the shape is fixed: the line starts with the distribution's
  // PRETTY_NAME, contains the kernel part and is at most 255 characters long.
  const std::string line = DescribeHostOperatingSystem();
  EXPECT_NE(line.find(", kernel "), std::string::npos) << line;
  EXPECT_LE(line.size(), 255u);
  const auto os = test::Run(". /etc/os-release && printf %s \"$PRETTY_NAME\"");
  EXPECT_EQ(line.rfind(os.out, 0), 0u) << line;
}

}  // namespace
}  // namespace flnx
