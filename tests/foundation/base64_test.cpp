/*
 * Checks the Base64 codecs and the hex dump helpers against fixed vectors and against the openssl
 * command-line tool. Base64Encode and Base64Decode form the tolerant pair: decoding accepts
 * missing padding and skips white space and line breaks anywhere. The Buffer variants emit one
 * unbroken line and refuse an incomplete last block. Both decoders return an empty optional for
 * any character outside the standard alphabet. The hex dump tests pin the exact separators, line
 * breaks, tab indents and trailing newline.
 */
#include "foundation/base64.h"

#include <gtest/gtest.h>
#include <openssl/asn1.h>

#include <random>
#include <string>

#include "support/test_support.h"

namespace flnx {
namespace {

// Copies decoded bytes into a std::string so that results compare directly with literal text,
// embedded zero bytes included.
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Base64, TableCodecVectors) {
  EXPECT_EQ(Base64Encode("abc", 3), "YWJj");
  EXPECT_EQ(Base64Encode("ab", 2), "YWI=");
  EXPECT_EQ(Base64Encode("a", 1), "YQ==");
  EXPECT_EQ(Base64Encode("", 0), "");
  // Decoding tolerates absent padding ("YWI" gives "ab") and a lone leftover character that yields
  // no byte ("Y" gives empty). It also skips CR, LF, space and tab wherever they appear.
  const std::pair<const char*, const char*> decodes[] = {
      {"YWJj", "abc"}, {"YWI=", "ab"}, {"YWI", "ab"}, {"YQ", "a"}, {"Y", ""}, {"", ""},
      {"YW\r\nJj", "abc"}, {" YWJj\t", "abc"}, {"YQ==\n", "a"}};
  for (auto [in, out] : decodes) {
    const auto got = Base64Decode(in);
    ASSERT_TRUE(got) << in;
    EXPECT_EQ(AsText(*got), out) << in;
  }
  // Alphabet characters map to their 6-bit value, and padding and NUL map to -1, so '=' is never
  // taken as data.
  EXPECT_EQ(Base64CharIndex('A'), 0);
  EXPECT_EQ(Base64CharIndex('/'), 63);
  EXPECT_EQ(Base64CharIndex('='), -1);
  EXPECT_EQ(Base64CharIndex('\0'), -1);
}

TEST(Base64, DecodersRefuseCharactersOutsideTheAlphabet) {
  // URL-safe '-' and '_', stray punctuation, data after padding, a non-padding character after '='
  // and non-ASCII bytes all make both decoders return empty.
  for (const char* bad : {"YW-j", "YW_j", "YWJj!", "YQ==YQ==", "YQ=x", "\xC3\xB1"}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
    EXPECT_FALSE(Base64DecodeBuffer(bad)) << bad;
  }
}

TEST(Base64, LineBrokenTextDecodesWhole) {
  std::string data(100, '\0');
  // Multiplying by 7 spreads the bytes over the whole range, high-bit values included, so a sign
  // mistake in either direction shows up.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  std::string wrapped = Base64Encode(data.data(), data.size());
  // A CRLF after 64 characters imitates a wrapped line; both decoders must skip it and still
  // return all 100 bytes.
  wrapped.insert(64, "\r\n");
  EXPECT_EQ(AsText(*Base64Decode(wrapped)), data);
  EXPECT_EQ(AsText(*Base64DecodeBuffer(wrapped)), data);
}

TEST(Base64, BufferCodecIsOneLine) {
  // 48 bytes are exactly 16 three-byte groups, giving 64 characters. 49 bytes add one group
  // holding a single byte, which is 4 more characters ending in two pad signs, with no break at
  // 64.
  const std::string b48(48, 'x'), b49(49, 'x');
  EXPECT_EQ(Base64EncodeBuffer(b48.data(), b48.size()).size(), 64u);
  const std::string e49 = Base64EncodeBuffer(b49.data(), b49.size());
  EXPECT_EQ(e49.size(), 68u);
  EXPECT_EQ(e49.substr(66), "==");
  EXPECT_EQ(AsText(*Base64DecodeBuffer("YWJj")), "abc");
  // An incomplete last block is refused instead of silently dropped.
  EXPECT_FALSE(Base64DecodeBuffer("YWJjZG"));
}

// Both encoders against openssl for sizes around the line and buffer limits.
TEST(Base64, MatchesOpenssl) {
  // A fixed seed keeps the random data, and any failure, reproducible.
  std::mt19937 rng(7);
  test::TempDir dir;
  for (std::size_t size : {1u, 2u, 3u, 47u, 48u, 49u, 7583u, 7584u, 10241u, 100000u}) {
    std::string data(size, '\0');
    for (char& c : data) c = char(rng());
    test::WriteBytes(dir / "in.bin", data);
    // The -A option makes openssl write its output as a single line, the same form both encoders
    // produce.
    const auto ref = test::Run("openssl base64 -A -in " + test::ShellQuote(dir / "in.bin"));
    ASSERT_EQ(ref.exitCode, 0);
    EXPECT_EQ(Base64Encode(data.data(), size), ref.out) << size;
    EXPECT_EQ(Base64EncodeBuffer(data.data(), size), ref.out) << size;
    EXPECT_EQ(AsText(*Base64Decode(ref.out)), data) << size;
    EXPECT_EQ(AsText(*Base64DecodeBuffer(ref.out)), data) << size;
  }
}

TEST(HexDumps, Forms) {
  const unsigned char two[] = {0x00, 0xFF};
  // Each byte becomes two upper-case hex digits followed by the separator, the last byte included.
  EXPECT_EQ(HexDumpSeparated(two, 2, " "), "00 FF ");
  std::string seventeen(17, '\x01');
  const std::string dump = HexDumpSeparated(seventeen.data(), 17, " ");
  // With 17 bytes, the break comes after 16 entries of three characters each, at offset 48.
  EXPECT_EQ(dump.find('\n'), 48u);
  EXPECT_EQ(dump.back(), ' ');

  std::string text = "x";
  // A null buffer with zero length still appends the heading and an empty line after the text
  // already present.
  HexDumpBuffer(nullptr, 0, text);
  EXPECT_EQ(text, "xBuffer\n\n");
  std::string b65(65, '\xAB');
  text.clear();
  HexDumpVector(Bytes(b65.begin(), b65.end()), text);
  // Lines hold 64 entries, and each line is indented by two tabs.
  std::string expected = "Buffer\n\t\t";
  for (int i = 0; i < 64; ++i) expected += "AB ";
  expected += "\n\t\tAB \n";
  EXPECT_EQ(text, expected);

  // The integer's content bytes come out as two upper-case digits each, with the leading zero
  // kept.
  ASN1_INTEGER* n = ASN1_INTEGER_new();
  const unsigned char content[] = {0x01, 0x0A};
  ASN1_STRING_set(n, content, 2);
  EXPECT_EQ(Asn1IntegerToHex(n), "010A");
  ASN1_INTEGER_free(n);
}

}  // namespace
}  // namespace flnx
