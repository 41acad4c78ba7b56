/*
 * Reads files whole for callers that accept a path or raw text, folding UTF-8 Latin-1 characters
 * into Windows-1252 bytes, and writes decoded base64 streams to disk. ReadFileOrRaw builds on
 * ReadFileContents. Failures return E_FAIL or a SaveStreamResult with a log line and are not
 * thrown.
 */
#include "foundation/file_helpers.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/base64.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "platform/text.h"

namespace flnx {
namespace {

// An empty or missing path is refused before opening. Only a hard stream error counts as a failed
// read, so an empty file reads as empty.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  if (path.empty() || !FileExists(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// For example, 1500 gives "1500 bytes"; the count is narrowed to 32 bits before formatting.
std::string Bytes32(std::size_t n) { return FormatNumber(std::int32_t(n), "%i") + " bytes"; }

// Bytes are read at r and written at w in place. Each fold turns two bytes into one, so w never
// passes r. For example, "é" (C3 A9) becomes A9+40 = E9, C2 A1..BF keep their second byte, and
// every other byte is copied as it stands.
void FoldUtf8Latin(std::string& text) {
  std::size_t r = 0, w = 0;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) r = 3;
  const std::size_t n = text.size();
  while (r < n) {
    const auto b = static_cast<unsigned char>(text[r]);
    const auto next = r + 1 < n ? static_cast<unsigned char>(text[r + 1]) : 0u;
    if (b == 0xC2 && next == 0xA0) {
      text[w++] = ' ';
      r += 2;
    } else if (b == 0xC2 && next >= 0xA1 && next <= 0xBF) {
      text[w++] = char(next);
      r += 2;
    } else if (b == 0xC3 && next >= 0x80 && next <= 0xBF) {
      text[w++] = char(next + 0x40);
      r += 2;
    } else {
      text[w++] = char(b);
      ++r;
    }
  }
  text.resize(w);
}

}  // namespace

HResult ReadFileContents(std::string_view path, std::string& ansi, Logger& log) {
  std::string bytes;
  if (!ReadWholeFile(std::string(path), bytes)) {
    log.Log2("ReadFileContents", "Unable to Open File");
    return kE_FAIL;
  }
  log.Log4("ReadFileContents", "Found", "File.Size", Bytes32(bytes.size()));
  // This second size stops at the first NUL, so it is smaller than File.Size when the file holds
  // NUL bytes.
  log.Log4("ReadFileContents", "Found", "Text.Allocated", Bytes32(std::string_view(bytes.c_str()).size()));
  log.LogDebug2("ReadFileContents", "UTF8.2.Unicode.Process.Start");
  FoldUtf8Latin(bytes);
  ansi = std::move(bytes);
  return kS_OK;
}

HResult ReadFileOrRaw(std::string_view argument, std::string& content, Logger& log) {
  std::string ansi;
  // On a failed read the argument itself becomes the content, yet E_FAIL is still returned, so
  // callers can tell raw text from a file.
  if (Failed(ReadFileContents(argument, ansi, log))) {
    log.Log2("ReadFileContents", "File not found. Considering RAW content [" +
                                     FormatNumber(std::int32_t(Utf8ToAnsi(argument).size()), "%i") + " bytes]");
    content = std::string(argument);
    return kE_FAIL;
  }
  // The folded text ends at its first NUL, as a C string would.
  content = AnsiToUtf8(std::string_view(ansi.c_str()));
  return kS_OK;
}

HResult ReadFileBase64(std::string_view path, std::string& text) {
  std::string bytes;
  if (!ReadWholeFile(std::string(path), bytes)) return kE_FAIL;
  text = Base64EncodeBuffer(bytes.data(), bytes.size());
  return kS_OK;
}

SaveStreamResult SaveStream(std::string_view base64, std::string_view path, std::string& log) {
  const std::string target(path);
  const auto decoded = Base64Decode(base64);
  if (!decoded) {
    log += "|*|SaveStream|Stream.Invalid|*|\n";
    return SaveStreamResult::InvalidStream;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  if (Failed(WriteBinaryFile(target, bytes))) {
    log += "|*|SaveStream|File.Result.Save.Failed. Invalid Path or Permissions issue at " + target + "|*|\n";
    return SaveStreamResult::CannotCreate;
  }
  log += "|*|SaveStream|File.Result.Saved|*|\n";
  return SaveStreamResult::Saved;
}

// count is reset first, so an empty path or a file unzOpen64 cannot open leaves it at 0; the call
// reports true either way.
bool CountZipEntries(std::string_view path, std::int32_t& count) {
  count = 0;
  const std::string p(path);
  if (p.empty()) return true;
  unzFile zip = unzOpen64(p.c_str());
  if (!zip) return true;
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(zip, &info) == UNZ_OK) count = std::int32_t(info.number_entry);
  unzClose(zip);
  return true;
}

}  // namespace flnx
