/*
 * Covers the text helpers: printf-style number formatting, per-kind document literals, C-locale
 * trimming, percent escaping of '&' and of one multibyte sequence, ASCII-only case handling,
 * replacing the first match only, and the Windows-1252 and UTF-16 conversions. The Windows-1252
 * table is compared with iconv in both directions. The remaining cases fix how unmappable,
 * invalid, NUL-terminated and unpaired input is handled.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text_ops.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace flnx {
namespace {

TEST(FormatNumber, WsprintfRules) {
  struct Case {
    std::int32_t value;
    const char* format;
    const char* expected;
  };
  // Values are 32-bit, so -1 prints as 4294967295 with %u and as FFFFFFFF with %lX. The l modifier
  // is accepted, and %% gives a literal percent.
  const Case cases[] = {
      {513, "%lX", "201"},  {7, "%02X", "07"},      {255, "%02lX", "FF"}, {-5, "%i", "-5"},
      {0, "%i", "0"},       {-1, "%lX", "FFFFFFFF"}, {-1, "%lx", "ffffffff"}, {42, "%d", "42"},
      {-2147483647 - 1, "%i", "-2147483648"},         {5, "[%i] bytes", "[5] bytes"},
      {-1, "%u", "4294967295"},                        {10, "%%%i", "%10"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.format;
  // FormatValue takes a 64-bit value, so %p shows all 16 digits.
  EXPECT_EQ(FormatValue(0xDEADBEEFull, "%p"), "00000000DEADBEEF");
}

TEST(KindLiterals, EachKind) {
  EXPECT_EQ(DocumentKindPrefix(1), "CFDI_");
  EXPECT_EQ(DocumentNsPrefix(2), "retenciones:");
  EXPECT_EQ(DocumentRootName(1), "cfdi:Comprobante");
  EXPECT_EQ(DocumentRootName(2), "retenciones:Retenciones");
  // Any kind outside the handled ones, here 0, 3 and -1, yields '__' for every literal.
  for (int k : {0, 3, -1}) {
    EXPECT_EQ(DocumentKindPrefix(k), "__");
    EXPECT_EQ(DocumentNsPrefix(k), "__");
    EXPECT_EQ(DocumentRootName(k), "__");
  }
}

TEST(TrimInPlace, CLocaleWhiteSpaceOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"\tab c\r\n", "ab c"}, {"   ", ""}, {"x", "x"}, {"", ""}, {"a\xA0", "a\xA0"}, {"\v\fa\f", "a"}};
  for (auto [in, out] : cases) {
    TrimInPlace(in);
    EXPECT_EQ(in, out);
  }
}

TEST(Escaping, AmpersandAndEnye) {
  EXPECT_EQ(EscapeAmpEnye("H&E951128469"), "H%26E951128469");
  EXPECT_EQ(EscapeAmpEnye("RAQ\xC3\x91" "7701212M3"), "RAQ%C3%917701212M3");
  EXPECT_EQ(EscapeAmpEnye("AAA010101AAA"), "AAA010101AAA");
  // Only '&' and one two-byte sequence are encoded. An existing '%' is left as it is, and other
  // bytes, other UTF-8 letters included, pass unchanged.
  EXPECT_EQ(EscapeAmpEnye("50%&"), "50%%26");
  EXPECT_EQ(EscapeAmpEnye("a b/\xC3\xB1"), "a b/\xC3\xB1");
  // Unescaping decodes '=' in either hex case and '&', but the two-byte sequence only in
  // upper-case hex; any other percent code stays literal.
  EXPECT_EQ(UnescapeAmpEnye("a%3db%3Dc%26d"), "a=b=c&d");
  EXPECT_EQ(UnescapeAmpEnye("%C3%91"), "\xC3\x91");
  EXPECT_EQ(UnescapeAmpEnye("%c3%91"), "%c3%91");
  EXPECT_EQ(UnescapeAmpEnye("%41"), "%41");
}

TEST(LetterCase, AsciiOnly) {
  EXPECT_EQ(ToUpper("aaa010101aaa \xC3\xB1"), "AAA010101AAA \xC3\xB1");
  // FindNoCase returns the offset of the first match or kNotFound, and an empty needle matches at
  // 0. EndsWithNoCase accepts an empty suffix and an equal string, and rejects a subject shorter
  // than the suffix.
  EXPECT_EQ(FindNoCase("<HTML><body>", "<html"), 0u);
  EXPECT_EQ(FindNoCase("text </Html>", "</html>"), 5u);
  EXPECT_EQ(FindNoCase("abc", ""), 0u);
  EXPECT_EQ(FindNoCase("abc", "x"), kNotFound);
  EXPECT_TRUE(EndsWithNoCase("doc.DEBUG", ".debug"));
  EXPECT_TRUE(EndsWithNoCase(".debug", ".debug"));
  EXPECT_TRUE(EndsWithNoCase("x", ""));
  EXPECT_FALSE(EndsWithNoCase("g", ".debug"));
  EXPECT_TRUE(EndsWithNoCase("r.INI", ".ini"));
}

TEST(ReplaceFirst, OnlyTheFirst) {
  std::string s = "Folionix_New Folionix_New";
  EXPECT_TRUE(ReplaceFirst(s, "Folionix_", "FLNX_"));
  EXPECT_EQ(s, "FLNX_New Folionix_New");
  EXPECT_FALSE(ReplaceFirst(s, "zzz", "y"));
  // An empty search text matches at the start, so the replacement is inserted at position 0 and
  // true is returned.
  EXPECT_TRUE(ReplaceFirst(s, "", ">"));
  EXPECT_EQ(s, ">FLNX_New Folionix_New");
}

// The system's own Windows-1252 table against iconv's, both ways, for every defined byte.
TEST(Windows1252, MatchesIconv) {
  std::string all;
  // The loop covers every byte from 1 to 255 except the five that Windows-1252 leaves undefined. 0
  // is skipped because Utf8ToAnsi stops at NUL.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    all += char(b);
  }
  const auto iconv = test::Run("iconv -f CP1252 -t UTF-8", all);
  ASSERT_EQ(iconv.exitCode, 0);
  EXPECT_EQ(AnsiToUtf8(all), iconv.out);
  EXPECT_EQ(Utf8ToAnsi(iconv.out), all);
}

TEST(Windows1252, UnmappableAndInvalidBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToAnsi("\xC5\x91\xE4\xB8\xAD"), "??");            // ő, 中
  EXPECT_EQ(Utf8ToAnsi("a\xFF" "b"), "a?b");                      // invalid byte
  EXPECT_EQ(Utf8ToAnsi(std::string("a\0b", 3)), "a");             // ends at NUL
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");                 // outside the BMP
}

TEST(Utf16, RoundTripsIncludingSurrogatePairs) {
  const std::string text = "Fa\xC3\xB1 \xE2\x82\xAC \xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Fañ € 😀");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  // A null pointer gives empty text.
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
  // A lone high surrogate becomes the Unicode replacement character instead of failing the
  // conversion.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace flnx
