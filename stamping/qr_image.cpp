/*
 * GenerateQR logs its inputs and refuses any engine other than 1. It encodes the text's
 * Windows-1252 bytes with libqrencode. It then paints each module as a scale-by-scale block of
 * black or white 32-bit pixels into a buffer that already holds both BMP headers. That whole
 * buffer is written to the path in one call. Each outcome is one of the codes in qr_image.h, with
 * its lines appended to the log.
 */
#include "stamping/qr_image.h"

#include <qrencode.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "foundation/text_ops.h"
#include "platform/file_write.h"
#include "platform/text.h"

namespace flnx {
namespace {

// This is libqrencode's minimum version; the library picks a larger version when the data does not
// fit.
constexpr int kMinimumVersion = 7;
// A 14-byte file header plus a 40-byte info header.
constexpr std::size_t kHeadersSize = 54;

struct QrDeleter {
  void operator()(QRcode* q) const { QRcode_free(q); }
};

// BMP fields are little-endian, so the low byte is written first.
void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

// The 14-byte file header and the 40-byte info header of an uncompressed 32-bit bottom-up BMP.
void WriteHeaders(std::uint8_t* h, std::uint32_t side, std::uint32_t pixelBytes) {
  h[0] = 'B';
  h[1] = 'M';
  // The file size field. For a side of 180: rowBytes is 720, pixelBytes is 129,600, and the file
  // size is 129,654.
  PutU32(h + 2, pixelBytes + std::uint32_t(kHeadersSize));
  PutU32(h + 10, std::uint32_t(kHeadersSize));
  PutU32(h + 14, 40);
  // A positive height marks the rows as stored bottom-up.
  PutU32(h + 18, side);
  PutU32(h + 22, side);
  PutU16(h + 26, 1);
  // 32 bits per pixel. Compression at offset 30 stays 0 (uncompressed) because the header bytes
  // were zeroed first.
  PutU16(h + 28, 32);
  PutU32(h + 34, pixelBytes);
}

std::string Line(std::string_view body) { return "\n|*|Generate.QR" + std::string(body) + "|*|"; }

}  // namespace

std::int32_t GenerateQR(std::string_view text, std::string_view path, std::string& log, std::int32_t engine,
                        std::int32_t scale, std::int32_t margin) {
  log += "\n\n|*|Generate.QR";
  log += "|Platform.x64";
  log += "|" + std::string(path) + "|*|";
  log += "|" + std::string(text) + "|*|";
  if (engine != 1) {
    log += Line("|Utility[" + FormatNumber(engine, "%i") + "]|(GENCBB_ZENTLICBB)");
    log += Line("|GENCBB_INTERNAL ONLY");
    return kQrEngineRefused;
  }
  log += Line("|utility[" + FormatNumber(engine, "%i") + "]|(GENCBB_INTERNAL)");

  const std::string data = Utf8ToAnsi(text);
  std::unique_ptr<QRcode, QrDeleter> symbol(
      data.empty() ? nullptr : QRcode_encodeString(data.c_str(), kMinimumVersion, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!symbol) {
    log += Line("|Unable to allocate QRcode");
    return kQrNoSymbol;
  }
  log += Line("|Data.Len: " + FormatNumber(std::int32_t(Utf8ToUtf16(text).size()), "%i"));
  log += Line("|Version: " + FormatNumber(symbol->version, "%i"));
  log += Line("|Modules: " + FormatNumber(symbol->width, "%i"));
  log += Line("|ECLEVEL.Medium");

  // A scale below 1 or a negative margin is reported with the kQrNoMemory code.
  if (scale < 1 || margin < 0) {
    log += "\n|*|Generate.QR.Error|Invalid.ScaleOrMargin|*|";
    return kQrNoMemory;
  }
  // The side is computed in 64 bits so that width*scale+2*margin cannot overflow before the check.
  // At the limit of 32767, pixelBytes is 4,294,705,156, which still fits in 32 bits.
  const std::int64_t side64 = std::int64_t(symbol->width) * scale + 2 * std::int64_t(margin);
  if (side64 > kQrLargestSide) {
    log += "\n|*|Generate.QR.Error|Image.Too.Large|*|";
    return kQrNoMemory;
  }
  const auto side = std::uint32_t(side64);
  const std::uint32_t rowBytes = side * 4;
  const std::uint32_t pixelBytes = rowBytes * side;
  std::vector<std::uint8_t> file;
  try {
    // The whole file starts white (0xFF), so the margin needs no painting. The header bytes are
    // then zeroed and filled in.
    file.assign(kHeadersSize + pixelBytes, 0xFF);
  } catch (const std::bad_alloc&) {
    log += "\n|*|Generate.QR.Error|OutofMemory|*|";
    return kQrNoMemory;
  }
  std::fill(file.begin(), file.begin() + kHeadersSize, 0);
  WriteHeaders(file.data(), side, pixelBytes);

  std::uint8_t* pixels = file.data() + kHeadersSize;
  const auto width = std::uint32_t(symbol->width);
  for (std::uint32_t r = 0; r < width; ++r) {
    for (std::uint32_t c = 0; c < width; ++c) {
      // Bit 0 of each libqrencode byte marks a dark module.
      const bool dark = symbol->data[r * width + c] & 1;
      const std::uint8_t pixel[4] = {std::uint8_t(dark ? 0 : 0xFF), std::uint8_t(dark ? 0 : 0xFF),
                                     std::uint8_t(dark ? 0 : 0xFF), 0};
      for (std::int32_t dy = 0; dy < scale; ++dy) {
        // Rows are stored bottom-up: image row y (from the top) is stored row side - 1 - y.
        const std::uint32_t y = std::uint32_t(margin) + r * std::uint32_t(scale) + std::uint32_t(dy);
        // Example with side 180, margin 0 and scale 4: module row 0, dy 0 gives y = 0, which is
        // stored as row 179.
        std::uint8_t* row = pixels + std::size_t(side - 1 - y) * rowBytes;
        for (std::int32_t dx = 0; dx < scale; ++dx) {
          const std::uint32_t x = std::uint32_t(margin) + c * std::uint32_t(scale) + std::uint32_t(dx);
          std::copy(pixel, pixel + 4, row + std::size_t(x) * 4);
        }
      }
    }
  }

  const FileWrite outcome =
      ReplaceFileContents(std::string(path), std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  // Both write failures return kQrFileNotOpened; only the log line tells them apart.
  if (outcome == FileWrite::CannotCreate) {
    log += Line("|Unable to open file|" + std::string(path));
    return kQrFileNotOpened;
  }
  if (outcome == FileWrite::WriteFailed) {
    log += Line("|Unable to write file|" + std::string(path));
    return kQrFileNotOpened;
  }
  log += Line("|File.Saved");
  return kQrWritten;
}

}  // namespace flnx
