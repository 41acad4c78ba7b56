/*
 * Tests QR picture writing, BMP-to-JPEG conversion and the BMP decoder against outside tools.
 * GenerateQR's 32-bit bottom-up BMP is read back with U32 and Pixel and turned into a module grid
 * by BmpGrid. That grid is compared with the one the qrencode command prints for the same bytes,
 * and zbarimg must decode the pictures back to their text. bmp2jpg's output is decoded by djpeg
 * through Decode and compared pixel by pixel with its source. DecodeBmp is fed hand-built files
 * from SmallBmp, truncated files and damaged headers. Each test works in its own TempDir.
 */
#include "stamping/qr_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/jpeg/image_codec.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using test::ShellQuote;

const std::string kAddress =
    "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=5FB2822E-396D-4725-8521-CDC4BDD20CCF"
    "&re=EKU9003173C9&rr=XAXX010101000&tt=0000001160.000000&fe=Q2cJuw==";

// Reads a little-endian 32-bit field, the way BMP headers store their numbers, for example the
// width at offset 18.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// The four bytes of pixel (x, y), y counted from the top of the picture.
std::string Pixel(const std::string& bmp, std::uint32_t side, std::uint32_t x, std::uint32_t y) {
  // Rows are stored bottom-up after the 54-byte header, so top row y sits at stored row side-1-y.
  // For side 180, y=0 starts at 54 + 179*180*4.
  return bmp.substr(54 + (std::size_t(side - 1 - y) * side + x) * 4, 4);
}

// The module grid qrencode draws for the same bytes and parameters (version 7 at least, level M,
// no Kanji, case kept): one string per row, '#' dark.
std::vector<std::string> QrencodeGrid(const std::string& bytes) {
  // -m 0 drops qrencode's quiet zone, so its rows line up with a margin-0 picture.
  const auto out = test::Run("qrencode -v 7 -l M -m 0 -t ASCII -o - " + ShellQuote(bytes)).out;
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string row;
    // The ASCII output draws each module as two characters, so every other character is sampled,
    // and i + 1 < end keeps each pair inside the row.
    for (std::size_t i = start; i + 1 < end; i += 2) row += out[i] == '#' ? '#' : '.';
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> BmpGrid(const std::string& bmp, std::uint32_t modules, std::int32_t scale,
                                 std::int32_t margin) {
  // The square's side in pixels, taken from the width field.
  const std::uint32_t side = U32(bmp, 18);
  std::vector<std::string> rows(modules, std::string(modules, '?'));
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::string p = Pixel(bmp, side, x, y);
      // Margin pixels must be white with all four bytes 0xFF. Module pixels are black (four zero
      // bytes) or white with a zero fourth byte, and anything else marks the cell '!'.
      const bool border =
          x < std::uint32_t(margin) || y < std::uint32_t(margin) || x >= side - margin || y >= side - margin;
      if (border) {
        EXPECT_EQ(p, std::string(4, '\xFF')) << x << "," << y;
        continue;
      }
      const char module = p == std::string(4, '\0') ? '#' : p == std::string("\xFF\xFF\xFF\0", 4) ? '.' : '!';
      // Maps a pixel to its module: with margin 2 and scale 1, pixel (2,2) lands on module (0,0).
      char& cell = rows[(y - margin) / scale][(x - margin) / scale];
      // The first pixel seen of a module sets the cell, and every later one must agree.
      if (cell == '?') cell = module;
      // Every pixel of a module carries the module's value.
      EXPECT_EQ(cell, module) << x << "," << y;
    }
  }
  return rows;
}

TEST(GenerateQR, HeaderSizeAndModulesMatchQrencode) {
  test::TempDir dir;
  const std::string path = dir / "qr.bmp";
  std::string log;
  ASSERT_EQ(GenerateQR(kAddress, path, log, 1, 4, 0), kQrWritten) << log;
  const std::string bmp = test::ReadBytes(path);
  const auto grid = QrencodeGrid(kAddress);
  ASSERT_FALSE(grid.empty());
  // The side is the module count times scale 4, with no margin.
  const auto side = std::uint32_t(grid.size() * 4);
  const std::uint32_t pixels = side * side * 4;
  ASSERT_EQ(bmp.size(), pixels + 54);
  std::string header("BM", 2);
  // The fields are file size, reserved, pixel offset 54, info header size 40, width and height.
  // Then come one plane, 32 bits per pixel, no compression, the pixel byte count, and zeros for
  // the resolution and palette fields.
  for (std::uint32_t v : {pixels + 54, 0u, 54u, 40u, side, side}) header.append(reinterpret_cast<const char*>(&v), 4);
  header += std::string("\x01\x00\x20\x00\x00\x00\x00\x00", 8);
  header.append(reinterpret_cast<const char*>(&pixels), 4);
  header += std::string(16, '\0');
  EXPECT_EQ(bmp.substr(0, 54), header);
  EXPECT_EQ(BmpGrid(bmp, std::uint32_t(grid.size()), 4, 0), grid);
  // The logged version follows from the module count as (modules - 17) / 4.
  EXPECT_EQ(log, "\n\n|*|Generate.QR|Platform.x64|" + path + "|*||" + kAddress + "|*|" +
                     "\n|*|Generate.QR|utility[1]|(GENCBB_INTERNAL)|*|"
                     "\n|*|Generate.QR|Data.Len: " +
                     std::to_string(kAddress.size()) +
                     "|*|\n|*|Generate.QR|Version: " + std::to_string((grid.size() - 17) / 4) +
                     "|*|\n|*|Generate.QR|Modules: " + std::to_string(grid.size()) +
                     "|*|\n|*|Generate.QR|ECLEVEL.Medium|*|"
                     "\n|*|Generate.QR|File.Saved|*|");
}

TEST(GenerateQR, ShortTextIsVersion7At180Pixels) {
  test::TempDir dir;
  std::string log;
  ASSERT_EQ(GenerateQR("Hola", dir / "a.bmp", log, 1, 4, 0), kQrWritten);
  const std::string bmp = test::ReadBytes(dir / "a.bmp");
  // 45 modules at scale 4 give 180 pixels a side: 54 + 180*180*4 = 129654 bytes.
  EXPECT_EQ(bmp.size(), 129654u);
  EXPECT_EQ(U32(bmp, 18), 180u);
  EXPECT_NE(log.find("\n|*|Generate.QR|Version: 7|*|\n|*|Generate.QR|Modules: 45|*|"), std::string::npos);
  // The top-left finder pattern is at the top left of the picture: the last stored rows.
  EXPECT_EQ(bmp.substr(bmp.size() - 180 * 4, 4), std::string(4, '\0'));
  EXPECT_EQ(BmpGrid(bmp, 45, 4, 0), QrencodeGrid("Hola"));
  // Letter case is kept.
  ASSERT_EQ(GenerateQR("HOLA", dir / "b.bmp", log, 1, 4, 0), kQrWritten);
  EXPECT_EQ(BmpGrid(test::ReadBytes(dir / "b.bmp"), 45, 4, 0), QrencodeGrid("HOLA"));
  EXPECT_NE(QrencodeGrid("HOLA"), QrencodeGrid("Hola"));
}

TEST(GenerateQR, ScaleOneWithMargin) {
  test::TempDir dir;
  std::string log;
  // Windows-1252 bytes are encoded: "ñ" is one byte.
  ASSERT_EQ(GenerateQR("a\xC3\xB1o", dir / "m.bmp", log, 1, 1, 2), kQrWritten);
  const std::string bmp = test::ReadBytes(dir / "m.bmp");
  // 45 modules at scale 1, plus a 2-pixel margin on each side, give 49.
  EXPECT_EQ(U32(bmp, 18), 49u);
  EXPECT_EQ(bmp.size(), 54u + 49 * 49 * 4);
  // The three characters count as three bytes once converted.
  EXPECT_NE(log.find("|Data.Len: 3|"), std::string::npos);
  // qrencode is given the single-byte form, so the symbol holds the converted bytes.
  EXPECT_EQ(BmpGrid(bmp, 45, 1, 2), QrencodeGrid("a\xF1o"));
}

TEST(GenerateQR, DecoderReadsTheTextBack) {
  test::TempDir dir;
  std::string log;
  // A 16-pixel margin gives the decoder a quiet zone around the symbol.
  ASSERT_EQ(GenerateQR(kAddress, dir / "z.bmp", log, 1, 4, 16), kQrWritten);
  const auto read = test::Run("zbarimg --quiet --raw " + ShellQuote(dir / "z.bmp") + " 2>/dev/null");
  EXPECT_EQ(read.out, kAddress + "\n");
}

TEST(GenerateQR, Refusals) {
  test::TempDir dir;
  const struct {
    std::string text, path;
    std::int32_t engine, scale, margin, result;
    std::string tail;
  } cases[] = {
      {"Hola", dir / "e.bmp", 2, 4, 0, kQrEngineRefused,
       "|*|\n|*|Generate.QR|Utility[2]|(GENCBB_ZENTLICBB)|*|\n|*|Generate.QR|GENCBB_INTERNAL ONLY|*|"},
      {"Hola", dir / "e.bmp", 0, 4, 0, kQrEngineRefused,
       "|Utility[0]|(GENCBB_ZENTLICBB)|*|\n|*|Generate.QR|GENCBB_INTERNAL ONLY|*|"},
      {"", dir / "e.bmp", 1, 4, 0, kQrNoSymbol, "(GENCBB_INTERNAL)|*|\n|*|Generate.QR|Unable to allocate QRcode|*|"},
      {std::string(3000, 'x'), dir / "e.bmp", 1, 4, 0, kQrNoSymbol, "\n|*|Generate.QR|Unable to allocate QRcode|*|"},
      {"Hola", dir / "no/such/dir/e.bmp", 1, 4, 0, kQrFileNotOpened,
       "\n|*|Generate.QR|Unable to open file|" + dir / "no/such/dir/e.bmp" + "|*|"},
      {"Hola", "", 1, 4, 0, kQrFileNotOpened, "\n|*|Generate.QR|Unable to open file||*|"},
      {"Hola", dir / "e.bmp", 1, 800, 0, kQrNoMemory, "\n|*|Generate.QR.Error|Image.Too.Large|*|"},
      {"Hola", dir / "e.bmp", 1, 1, 2000000000, kQrNoMemory, "\n|*|Generate.QR.Error|Image.Too.Large|*|"},
      {"Hola", dir / "e.bmp", 1, 0, 0, kQrNoMemory, "\n|*|Generate.QR.Error|Invalid.ScaleOrMargin|*|"},
  };
  // Engines 0 and 2 are refused, and empty text or 3000 bytes give no symbol. An unopenable or
  // empty path fails to open. A scale of 800 or a margin of two billion is refused as too large,
  // and scale 0 as invalid. No case leaves a picture behind.
  for (const auto& c : cases) {
    std::string log;
    EXPECT_EQ(GenerateQR(c.text, c.path, log, c.engine, c.scale, c.margin), c.result) << c.tail;
    EXPECT_TRUE(log.ends_with(c.tail)) << log;
    EXPECT_FALSE(test::PathExists(dir / "e.bmp"));
  }
}

// A picture decoded by djpeg, as "P6 w h 255" and RGB bytes.
struct Ppm {
  std::uint32_t width = 0, height = 0;
  std::string rgb;
};
Ppm Decode(const std::string& jpegPath) {
  const std::string out = test::Run("djpeg -pnm " + ShellQuote(jpegPath)).out;
  Ppm p;
  unsigned w = 0, h = 0, max = 0;
  int used = 0;
  // %n records where the header ended, and the single whitespace byte after the maximum value is
  // skipped to reach the RGB data. A header that does not parse leaves a zero-sized picture.
  if (std::sscanf(out.c_str(), "P6 %u %u %u%n", &w, &h, &max, &used) == 3) {
    p.width = w, p.height = h;
    p.rgb = out.substr(std::size_t(used) + 1);
  }
  return p;
}

TEST(Bmp2Jpg, QrPictureBecomesADecodableJpeg) {
  test::TempDir dir;
  std::string log;
  ASSERT_EQ(GenerateQR(kAddress, dir / "qr.bmp", log, 1, 4, 16), kQrWritten);
  log.clear();
  ASSERT_EQ(bmp2jpg(dir / "qr.bmp", dir / "qr.jpg", log), 0);
  EXPECT_EQ(log, "|*|bmp2jpg|" + dir / "qr.bmp" + "|" + dir / "qr.jpg" + "|*|\n" +
                     "|*|bmp2jpg|Utility.Initialized|*|\n|*|bmp2jpg|Image.Loaded|*|\n"
                     "|*|bmp2jpg|Encoder.JPEG.Installed|*|\n|*|bmp2jpg|Convertion.Success: " +
                     dir / "qr.jpg" + " created|*|\n");
  const std::string bmp = test::ReadBytes(dir / "qr.bmp");
  const std::uint32_t side = U32(bmp, 18);
  const Ppm jpeg = Decode(dir / "qr.jpg");
  ASSERT_EQ(jpeg.width, side);
  ASSERT_EQ(jpeg.height, side);
  ASSERT_EQ(jpeg.rgb.size(), std::size_t(side) * side * 3);
  // Module centres keep their shade: no flip, no swapped rows.
  for (std::uint32_t y = 18; y < side - 16; y += 4) {
    for (std::uint32_t x = 18; x < side - 16; x += 4) {
      const bool dark = Pixel(bmp, side, x, y)[0] == '\0';
      // Green is read from each RGB triple at (y*side + x)*3 + 1, and a value below 128 counts as
      // dark.
      const auto green = std::uint8_t(jpeg.rgb[(std::size_t(y) * side + x) * 3 + 1]);
      EXPECT_EQ(dark, green < 128) << x << "," << y;
    }
  }
  EXPECT_EQ(test::Run("zbarimg --quiet --raw " + ShellQuote(dir / "qr.jpg") + " 2>/dev/null").out, kAddress + "\n");
}

TEST(Bmp2Jpg, ReadsTheBmpFormsOtherToolsWrite) {
  test::TempDir dir;
  std::string log;
  ASSERT_EQ(GenerateQR("Hola", dir / "qr.bmp", log, 1, 2, 8), kQrWritten);
  ASSERT_EQ(bmp2jpg(dir / "qr.bmp", dir / "qr.jpg", log), 0);
  const Ppm reference = Decode(dir / "qr.jpg");
  // djpeg writes the same picture as a 24-bit BMP, an 8-bit grayscale palette, 16- and 8-colour
  // palettes, and an OS/2-header BMP, and bmp2jpg must read each of them.
  const std::string forms[] = {"-bmp", "-bmp -grayscale", "-bmp -colors 16", "-bmp -colors 8", "-os2"};
  for (const auto& form : forms) {
    const std::string bmp = dir / "other.bmp", jpg = dir / "other.jpg";
    ASSERT_EQ(test::Run("djpeg " + form + " -outfile " + ShellQuote(bmp) + " " + ShellQuote(dir / "qr.jpg")).exitCode,
              0);
    ASSERT_EQ(bmp2jpg(bmp, jpg, log), 0) << form << "\n" << log;
    const Ppm copy = Decode(jpg);
    ASSERT_EQ(copy.width, reference.width) << form;
    ASSERT_EQ(copy.rgb.size(), reference.rgb.size()) << form;
    std::size_t far = 0;
    // far counts the pixels whose green differs by more than 96. The bound rgb.size()/300 equals
    // one hundredth of the pixel count.
    for (std::size_t i = 0; i < copy.rgb.size(); i += 3)
      far += std::abs(int(std::uint8_t(copy.rgb[i + 1])) - int(std::uint8_t(reference.rgb[i + 1]))) > 96;
    EXPECT_LT(far, copy.rgb.size() / 300) << form;
  }
}

TEST(Bmp2Jpg, Failures) {
  test::TempDir dir;
  std::string log;
  ASSERT_EQ(GenerateQR("Hola", dir / "qr.bmp", log, 1, 1, 0), kQrWritten);
  test::WriteBytes(dir / "text.bmp", "not a picture");
  const struct {
    std::string source, target;
  } cases[] = {{dir / "missing.bmp", dir / "x.jpg"},
               {dir / "text.bmp", dir / "x.jpg"},
               {dir / "qr.bmp", dir / "no/dir/x.jpg"},
               {"", dir / "x.jpg"},
               {dir / "qr.bmp", ""}};
  // The cases are a missing source, a source that is not a picture, a target in a missing
  // directory, and an empty source or target path.
  for (const auto& c : cases) {
    log.clear();
    const std::int32_t status = bmp2jpg(c.source, c.target, log);
    EXPECT_NE(status, 0) << c.source << " " << c.target;
    // Even these failures record the Image.Loaded step before the failure line.
    EXPECT_NE(log.find("|*|bmp2jpg|Image.Loaded|*|\n"), std::string::npos);
    // The last line repeats the non-zero status the call returned.
    EXPECT_TRUE(log.ends_with("|*|bmp2jpg|Convertion.Failure: stat = " + std::to_string(status) + "|*|\n")) << log;
    EXPECT_FALSE(test::PathExists(dir / "x.jpg"));
  }
}

// The raw bytes of v in host byte order, which is how the header builders here write every field.
std::string U32Bytes(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A BMP with a 40-byte info header: width, height, bits per pixel, compression, palette, rows.
std::string SmallBmp(std::int32_t width, std::int32_t height, std::uint16_t bpp, std::uint32_t compression,
                     const std::string& extra, const std::string& rows) {
  // Pixel data starts after the 54 header bytes and the palette or bit masks passed in extra.
  const auto offset = std::uint32_t(54 + extra.size());
  std::string h = "BM" + U32Bytes(offset + std::uint32_t(rows.size())) + U32Bytes(0) + U32Bytes(offset) + U32Bytes(40) +
                  U32Bytes(std::uint32_t(width)) + U32Bytes(std::uint32_t(height));
  h += std::string("\x01\x00", 2);
  h.append(reinterpret_cast<const char*>(&bpp), 2);
  // Compression, then the pixel byte count, then 16 zero bytes for the resolution and palette
  // counts.
  h += U32Bytes(compression) + U32Bytes(std::uint32_t(rows.size())) + std::string(16, '\0');
  return h + extra + rows;
}

TEST(BmpReader, PalettesAndBitFields) {
  const std::string blackWhite("\0\0\0\0\xFF\xFF\xFF\0", 8);
  const std::string sixteen = blackWhite + std::string("\x00\x00\xFF\x00", 4) + std::string(13 * 4, '\x10');
  const struct {
    std::string name, bmp, rgb;  // rgb top row first
  } cases[] = {
      // 1 bit, 10 pixels a row padded to 4 bytes, stored bottom-up.
      {"1 bit", SmallBmp(10, 2, 1, 0, blackWhite, std::string("\xC0\x40\0\0\x80\x00\0\0", 8)),
       "\xFF\xFF\xFF" + std::string(27, '\0') + "\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(21, '\0') + "\xFF\xFF\xFF"},
      {"4 bits", SmallBmp(3, 1, 4, 0, sixteen, std::string("\x12\xF0\0\0", 4)),
       std::string("\xFF\xFF\xFF\xFF\x00\x00\x10\x10\x10", 9)},
      {"16 bits 5-5-5", SmallBmp(2, 1, 16, 0, "", std::string("\x00\x7C\x1F\x00", 4)),
       std::string("\xFF\x00\x00\x00\x00\xFF", 6)},
      {"16 bits 5-6-5",
       SmallBmp(2, 1, 16, 3, U32Bytes(0xF800) + U32Bytes(0x07E0) + U32Bytes(0x001F),
                std::string("\xE0\x07\x1F\x00", 4)),
       std::string("\x00\xFF\x00\x00\x00\xFF", 6)},
      {"32 bits, fourth byte unused", SmallBmp(1, 1, 32, 0, "", std::string("\x01\x02\x03\x00", 4)), "\x03\x02\x01"},
  };
  // In the 1-bit case the first stored row is the bottom one: 0xC0 0x40 sets pixels 0, 1 and 9
  // white, and the top row's 0x80 sets only pixel 0. The 4-bit row 0x12 0xF0 picks palette entries
  // 1, 2 and 15, whose BGR bytes come out as RGB. In 5-5-5, 0x7C00 and 0x001F are full red and
  // full blue. With compression 3 the masks make 0x07E0 full green.
  for (const auto& c : cases) {
    image::RgbImage picture;
    ASSERT_EQ(image::DecodeBmp(reinterpret_cast<const std::uint8_t*>(c.bmp.data()), c.bmp.size(), picture),
              image::ImageStatus::Ok)
        << c.name;
    EXPECT_EQ(std::string(picture.rgb.begin(), picture.rgb.end()), c.rgb) << c.name;
  }
  // Run-length compression is not read.
  const std::string rle = SmallBmp(2, 1, 8, 1, blackWhite, std::string("\x02\x01\0\1", 4));
  image::RgbImage ignored;
  EXPECT_EQ(image::DecodeBmp(reinterpret_cast<const std::uint8_t*>(rle.data()), rle.size(), ignored),
            image::ImageStatus::UnknownImageFormat);
}

TEST(BmpReader, TopDownRowsAndDamagedFiles) {
  test::TempDir dir;
  std::string log;
  ASSERT_EQ(GenerateQR("Hola", dir / "qr.bmp", log, 1, 1, 0), kQrWritten);
  const std::string bmp = test::ReadBytes(dir / "qr.bmp");
  const auto* data = reinterpret_cast<const std::uint8_t*>(bmp.data());
  image::RgbImage upright;
  ASSERT_EQ(image::DecodeBmp(data, bmp.size(), upright), image::ImageStatus::Ok);
  // The same picture stored top row first, with a negative height.
  std::string topDown = bmp.substr(0, 54);
  // Height sits at offset 22, and a negative value marks top-down storage.
  const std::int32_t negative = -45;
  topDown.replace(22, 4, reinterpret_cast<const char*>(&negative), 4);
  // Copies the 45 stored rows of 45*4 bytes in reverse order, so the first row written is the
  // picture's top.
  for (int row = 44; row >= 0; --row) topDown += bmp.substr(54 + std::size_t(row) * 45 * 4, 45 * 4);
  image::RgbImage flipped;
  ASSERT_EQ(image::DecodeBmp(reinterpret_cast<const std::uint8_t*>(topDown.data()), topDown.size(), flipped),
            image::ImageStatus::Ok);
  EXPECT_EQ(flipped.rgb, upright.rgb);
  // Every cut and a damaged byte at every header position: refused or read, never read past the end.
  for (std::size_t n = 0; n < bmp.size(); n += (n < 80 ? 1 : 97)) {
    std::vector<std::uint8_t> cut(data, data + n);
    image::RgbImage ignored;
    EXPECT_NE(image::DecodeBmp(cut.data(), cut.size(), ignored), image::ImageStatus::Ok) << n;
  }
  for (std::size_t at = 0; at < 54; ++at) {
    // The result is not checked: for each value at each header byte, the call only has to return.
    for (std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> damaged(data, data + bmp.size());
      damaged[at] = value;
      image::RgbImage ignored;
      image::DecodeBmp(damaged.data(), damaged.size(), ignored);
    }
  }
}

}  // namespace
}  // namespace flnx
