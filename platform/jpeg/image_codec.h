// The picture conversion the QR step needs in place of the Windows imaging library: a BMP reader
// and a JPEG writer over libjpeg. Only this layer includes jpeglib.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace flnx::image {

// Outcome of an image step; never 0 for a failure.
enum class ImageStatus : std::int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,  // no image to save, or no such encoder
  OutOfMemory = 3,
  WriteError = 7,           // the target file could not be created or written
  FileNotFound = 10,        // the source file does not open
  UnknownImageFormat = 13,  // the source is no BMP this reader understands
};

// Pixels top row first, three bytes per pixel in the order red, green, blue.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// Uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits per pixel (BI_RGB or BI_BITFIELDS), stored
// bottom-up or top-down. The fourth byte of a 32-bit BI_RGB pixel is unused, as Windows treats it.
ImageStatus LoadBmpFile(std::string_view path, RgbImage& image);
ImageStatus DecodeBmp(const std::uint8_t* data, std::size_t size, RgbImage& image);

// Index of the layer's encoder for a MIME type ("image/jpeg"), -1 when there is none.
int FindImageEncoder(std::string_view mimeType);

// JPEG of the image at the encoder's default quality (75), baseline, 4:2:0. An existing file at
// the path is replaced.
ImageStatus SaveImageFile(const RgbImage& image, std::string_view path, int encoder);

}  // namespace flnx::image
