/*
 * Converts a BMP file to a JPEG file through the platform image codec, appending "|*|"-framed
 * lines to the caller's log. Returns 0 on success or the first nonzero codec status.
 */
#include "foundation/text_ops.h"
#include "platform/jpeg/image_codec.h"
#include "stamping/qr_image.h"

namespace flnx {

std::int32_t bmp2jpg(std::string_view sourcePath, std::string_view jpegPath, std::string& log) {
  log += "|*|bmp2jpg|" + std::string(sourcePath) + "|" + std::string(jpegPath) + "|*|\n";
  log += "|*|bmp2jpg|Utility.Initialized|*|\n";
  image::RgbImage picture;
  const image::ImageStatus loaded = image::LoadBmpFile(sourcePath, picture);
  // Written whether or not the picture loaded: a failed load shows in the save's status.
  log += "|*|bmp2jpg|Image.Loaded|*|\n";
  const int encoder = image::FindImageEncoder("image/jpeg");
  // A missing encoder is only logged here; its negative index is still passed to the save, whose
  // status reports the failure.
  log += encoder < 0 ? "|*|bmp2jpg|Encoder.JPEG.Not.Installed|*|\n" : "|*|bmp2jpg|Encoder.JPEG.Installed|*|\n";
  // A failed load skips the save, and the load's status is returned in its place.
  const image::ImageStatus saved =
      loaded == image::ImageStatus::Ok ? image::SaveImageFile(picture, jpegPath, encoder) : loaded;
  const auto status = static_cast<std::int32_t>(saved);
  if (status != 0) {
    log += "|*|bmp2jpg|Convertion.Failure: stat = " + FormatNumber(status, "%d") + "|*|\n";
    return status;
  }
  log += "|*|bmp2jpg|Convertion.Success: " + std::string(jpegPath) + " created|*|\n";
  return 0;
}

}  // namespace flnx
