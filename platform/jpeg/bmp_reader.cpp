/*
 * Decodes uncompressed BMP data into top-row-first RGB. ReadLayout reads the file and info headers
 * into a Layout and rejects unsupported variants. DecodeBmp then checks the size limits and that
 * the palette and every padded row lie inside the data, and only then allocates and converts.
 * Palette depths index the colour table, 24-bit pixels are reordered from BGR, and 16- and 32-bit
 * pixels go through per-channel masks. LoadBmpFile reads the whole file into memory first, up to a
 * size cap.
 */
#include "platform/jpeg/image_codec.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

namespace flnx::image {
namespace {

// Larger pictures are refused before anything is allocated.
constexpr std::uint64_t kMaxSide = 65535;
// 2^28 pixels at three bytes each is 768 MiB of output, the largest buffer DecodeBmp will resize
// to.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;
constexpr std::size_t kMaxFileSize = std::size_t(1) << 31;

constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Little-endian reads; callers must have checked that the bytes lie within the data.
std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// Scales one masked colour field to 0..255. For the 5-bit red mask 0x7C00: shift is 10 and max is
// 31, so a field of 31 gives 255 and 16 gives 16*255/31 = 131.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    // Only the lowest run of one-bits counts. With a non-contiguous mask the field can exceed max,
    // and Take clamps it.
    const int bits = std::countr_one(m >> shift);
    // Taken only for the full mask 0xFFFFFFFF, where shifting 1 by 32 would be undefined.
    max = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
  }
  std::uint8_t Take(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    // 64-bit arithmetic keeps v*255 from overflowing when max is 0xFFFFFFFF.
    return std::uint8_t(std::min<std::uint64_t>(v, max) * 255 / max);
  }
};

struct Layout {
  std::uint64_t width = 0, height = 0;
  bool topDown = false;
  std::uint32_t bpp = 0, compression = kBiRgb;
  // headerEnd is where the colour table starts, after the info header and any bitfield masks that
  // follow it. Core-header palettes have 3-byte entries instead of 4.
  std::size_t headerEnd = 0, paletteEntrySize = 4, paletteCount = 0;
  std::uint32_t masks[3] = {0, 0, 0};
};

bool ReadLayout(const std::uint8_t* d, std::size_t size, Layout& l) {
  // 26 bytes cover the 12-byte core header's fields, which end at offset 26. A 40-byte or larger
  // header must lie wholly inside the data, which covers every field read up to offset 50.
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const std::uint32_t headerSize = U32(d + 14);
  // The 12-byte core header has 16-bit unsigned sizes, no compression field, and rows always
  // stored bottom-up.
  if (headerSize == 12) {
    l.width = U16(d + 18);
    l.height = U16(d + 20);
    l.bpp = U16(d + 24);
    l.paletteEntrySize = 3;
  } else if (headerSize >= 40 && size >= 14 + std::size_t(headerSize)) {
    const auto w = std::int32_t(U32(d + 18)), h = std::int32_t(U32(d + 22));
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    l.width = std::uint64_t(w);
    l.topDown = h < 0;
    l.height = std::uint64_t(h < 0 ? -std::int64_t(h) : h);
    l.bpp = U16(d + 28);
    l.compression = U32(d + 30);
    l.paletteCount = U32(d + 46);
  } else {
    return false;
  }
  l.headerEnd = 14 + headerSize;
  const bool fields = l.compression == kBiBitfields || l.compression == kBiAlphaBitfields;
  if (l.compression != kBiRgb && !fields) return false;
  if (fields && l.bpp != 16 && l.bpp != 32) return false;
  if (fields) {
    // 66 bytes hold the three masks at offsets 54 to 65.
    if (size < 66) return false;
    for (int i = 0; i < 3; ++i) l.masks[i] = U32(d + 54 + 4 * i);
    // With a 40-byte header the masks sit after it, so the palette starts 12 bytes later, or 16
    // when an alpha mask follows. Larger headers already contain the masks.
    if (headerSize == 40) l.headerEnd += l.compression == kBiAlphaBitfields ? 16 : 12;
  } else if (l.bpp == 16) {
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (l.bpp == 32) {
    l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  }
  switch (l.bpp) {
    case 1:
    case 4:
    case 8:
      // A missing or oversized colour count becomes the full 2^bpp; an 8-bit file that declares 0
      // colours gets 256 entries.
      if (l.paletteCount == 0 || l.paletteCount > (std::size_t(1) << l.bpp)) l.paletteCount = std::size_t(1) << l.bpp;
      break;
    case 16:
    case 24:
    case 32:
      l.paletteCount = 0;
      break;
    default:
      // Any other depth, 2 bits for instance, is refused.
      return false;
  }
  return l.width > 0 && l.height > 0;
}

}  // namespace

ImageStatus DecodeBmp(const std::uint8_t* d, std::size_t size, RgbImage& image) {
  Layout l;
  if (!ReadLayout(d, size, l)) return ImageStatus::UnknownImageFormat;
  // Each side is at most 65535, so the 64-bit product cannot overflow. The pixel cap is the limit
  // that binds first.
  if (l.width > kMaxSide || l.height > kMaxSide || l.width * l.height > kMaxPixels) return ImageStatus::OutOfMemory;
  // Rows are padded to whole 4-byte words. A 3-pixel 24-bit row has 72 bits, giving (72+31)/32*4 =
  // 12 bytes.
  const std::uint64_t stride = (l.width * l.bpp + 31) / 32 * 4;
  const std::uint64_t pixelsAt = U32(d + 10);
  const std::uint64_t paletteEnd = l.headerEnd + std::uint64_t(l.paletteCount) * l.paletteEntrySize;
  // pixelsAt is compared first, so the subtraction cannot wrap.
  if (paletteEnd > size || pixelsAt > size || stride * l.height > size - pixelsAt)
    return ImageStatus::UnknownImageFormat;

  const Channel channels[3] = {Channel(l.masks[0]), Channel(l.masks[1]), Channel(l.masks[2])};
  RgbImage out;
  out.width = std::uint32_t(l.width);
  out.height = std::uint32_t(l.height);
  out.rgb.resize(std::size_t(l.width * l.height * 3));
  const std::uint8_t* palette = d + l.headerEnd;
  for (std::uint64_t y = 0; y < l.height; ++y) {
    // Bottom-up files store the last picture row first, so output row y reads file row height-1-y.
    const std::uint8_t* row = d + pixelsAt + stride * (l.topDown ? y : l.height - 1 - y);
    std::uint8_t* dst = out.rgb.data() + y * l.width * 3;
    for (std::uint64_t x = 0; x < l.width; ++x, dst += 3) {
      switch (l.bpp) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = x * l.bpp;
          // Pixels are packed most significant bit first. At 4 bpp, x=0 shifts by 4 to take the
          // high nibble, and x=1 shifts by 0 to take the low nibble.
          const std::uint32_t index = (row[bit / 8] >> (8 - l.bpp - bit % 8)) & ((1u << l.bpp) - 1);
          if (index < l.paletteCount) {
            const std::uint8_t* e = palette + std::size_t(index) * l.paletteEntrySize;
            dst[0] = e[2], dst[1] = e[1], dst[2] = e[0];
          } else {
            // An index past the colour count gives black.
            dst[0] = dst[1] = dst[2] = 0;
          }
          break;
        }
        case 24: {
          const std::uint8_t* p = row + x * 3;
          dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
          break;
        }
        default: {
          const std::uint32_t pixel = l.bpp == 16 ? U16(row + x * 2) : U32(row + x * 4);
          for (int c = 0; c < 3; ++c) dst[c] = channels[c].Take(pixel);
        }
      }
    }
  }
  // The caller's image is replaced only on success; on any failure it is left untouched.
  image = std::move(out);
  return ImageStatus::Ok;
}

ImageStatus LoadBmpFile(std::string_view path, RgbImage& image) {
  if (path.empty()) return ImageStatus::FileNotFound;
  std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
  if (!f) return ImageStatus::FileNotFound;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // The check comes before the append, so the buffer never grows past 2 GiB.
    if (bytes.size() + n > kMaxFileSize) {
      std::fclose(f);
      return ImageStatus::OutOfMemory;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return ImageStatus::FileNotFound;
  return DecodeBmp(bytes.data(), bytes.size(), image);
}

}  // namespace flnx::image
