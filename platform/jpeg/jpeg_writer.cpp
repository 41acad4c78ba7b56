/*
 * Encodes an RgbImage into a JPEG held in memory with libjpeg, then writes those bytes to the
 * target path with ReplaceFileContents. libjpeg errors are turned into a longjmp back into
 * Compress instead of ending the process. FindImageEncoder maps a MIME type to its position in
 * kEncoders, and SaveImageFile accepts only the index of the JPEG encoder.
 */
#include "platform/jpeg/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jpeglib.h>

#include "platform/file_write.h"

namespace flnx::image {
namespace {

constexpr int kDefaultQuality = 75;
// An encoder's number is its position here, so "image/jpeg" is encoder 0.
constexpr std::string_view kEncoders[] = {"image/jpeg"};

// base must stay the first member: OnJpegError casts the jpeg_error_mgr pointer back to the whole
// ErrorManager.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would exit the process.
[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void Silence(j_common_ptr, int) {}
void SilenceOutput(j_common_ptr) {}

// Only trivially destructible objects live in this frame, so a jump out of libjpeg skips nothing.
bool Compress(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, unsigned char** out,
              unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.emit_message = Silence;
  errors.base.output_message = SilenceOutput;
  // A libjpeg error resumes here with a nonzero result. Any buffer jpeg_mem_dest has already
  // allocated is left for the caller to free.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows the output buffer with malloc, so the caller releases it with
  // std::free.
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline 8-bit values.
  jpeg_set_quality(&cinfo, kDefaultQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows, but it only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(cinfo.next_scanline) * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

int FindImageEncoder(std::string_view mimeType) {
  for (std::size_t i = 0; i < std::size(kEncoders); ++i)
    if (kEncoders[i] == mimeType) return int(i);
  return -1;
}

ImageStatus SaveImageFile(const RgbImage& image, std::string_view path, int encoder) {
  // The buffer must hold exactly width*height*3 bytes, or Compress would read past it.
  if (encoder != FindImageEncoder("image/jpeg") || image.width == 0 || image.height == 0 ||
      image.rgb.size() != std::size_t(image.width) * image.height * 3)
    return ImageStatus::InvalidParameter;
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  if (!Compress(image.rgb.data(), image.width, image.height, &jpeg, &jpegSize)) {
    // Freed on failure too, since libjpeg may have allocated the buffer before the error.
    std::free(jpeg);
    return ImageStatus::OutOfMemory;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(jpeg), jpegSize);
  const ImageStatus status =
      ReplaceFileContents(std::string(path), bytes) == FileWrite::Written ? ImageStatus::Ok : ImageStatus::WriteError;
  std::free(jpeg);
  return status;
}

}  // namespace flnx::image
