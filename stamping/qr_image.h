// The QR code of a printed representation: a text drawn as a QR symbol (libqrencode: version 7 at
// least, level M, 8-bit, letter case kept) into an uncompressed 32-bit BMP file, and the JPEG copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

inline constexpr std::int32_t kQrWritten = 0;
inline constexpr std::int32_t kQrNoSymbol = 3;
inline constexpr std::int32_t kQrNoMemory = 4;
inline constexpr std::int32_t kQrFileNotOpened = 5;
inline constexpr std::int32_t kQrEngineRefused = 6;
// Sides beyond this would overflow the BMP's 32-bit sizes.
inline constexpr std::int64_t kQrLargestSide = 32767;

// Draws `text` (encoded as its Windows-1252 bytes) with `scale` pixels per module and a blank border
// of `margin` pixels into the BMP at `path`. Engine 1 is the only drawing engine. Returns one of the
// codes above and appends its lines to `log`.
std::int32_t GenerateQR(std::string_view text, std::string_view path, std::string& log, std::int32_t engine,
                        std::int32_t scale, std::int32_t margin);

// The JPEG copy of an image file: 0, or the non-zero status of the failed step (the numbers of the
// image layer). Appends its lines to `log`.
std::int32_t bmp2jpg(std::string_view sourcePath, std::string_view jpegPath, std::string& log);

}  // namespace flnx
