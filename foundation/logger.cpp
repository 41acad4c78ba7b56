/*
 * Keeps each log's text in memory and, when a path is set and toFile_ is on, appends each written
 * piece to that file as Windows-1252 text-mode bytes. The constructor and SetLogFile delete any
 * file already at the path, so a bound log starts empty on disk. Whole-file writes go through
 * ReplaceFileContents, and the Log members only build lines and hand them to Write.
 */
#include "foundation/logger.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/text_ops.h"
#include "platform/file_write.h"
#include "platform/text.h"

namespace flnx {
namespace {

std::string PathString(std::string_view p) { return std::string(p); }

// A log grows piece by piece; a piece the disk refuses is skipped.
void AppendBytes(std::string_view path, std::string_view bytes) {
  if (path.empty()) return;
  // The file is reopened and closed for each piece, so nothing stays buffered between pieces, and
  // an empty piece still creates the file.
  std::FILE* f = std::fopen(PathString(path).c_str(), "ab");
  if (!f) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Whole files replace the old one only once they are written completely.
HResult ReplaceBytes(std::string_view path, std::string_view bytes) {
  // Only FileWrite::Written counts as success; every other outcome becomes kE_FAIL.
  return ReplaceFileContents(PathString(path), bytes) == FileWrite::Written ? kS_OK : kE_FAIL;
}

}  // namespace

Logger::Logger(std::string path, bool toFile, bool isDebug)
    : isDebug_(isDebug), toFile_(toFile), path_(std::move(path)) {
  if (!path_.empty()) DeleteFileQuietly(path_);
}

void Logger::Write(std::string_view piece) {
  text_.append(piece);
  // Memory always gets the piece, but the file gets it only when a path is set and toFile_ is on.
  if (!path_.empty() && toFile_) AppendTextToFile(path_, piece);
}

void Logger::WriteDebug(std::string_view piece) {
  if (isDebug_) Write(piece);
}

void Logger::WriteLevel(std::string_view piece, bool debugOnly) {
  if (!debugOnly || isDebug_) Write(piece);
}

void Logger::SetLogFile(std::string_view newPath) {
  if (!path_.empty()) DeleteFileQuietly(path_);
  path_ = std::string(newPath);
  if (path_.empty()) return;
  // Clears any file already at the new path, then writes the whole text kept so far into it
  // without checking toFile_.
  DeleteFileQuietly(path_);
  WriteTextToFile(path_, text_);
}

std::string BuildMarkedLine(std::string_view marker, std::initializer_list<std::string_view> fields) {
  // This is an upper bound: both markers, the newline and one separator per field, one more than
  // the joins need; for example, "|*|" with {"a","bc"} reserves 12 bytes for the 11-byte
  // "|*|a|bc|*|\n".
  std::size_t size = marker.size() * 2 + 1 + fields.size();
  for (auto f : fields) size += f.size();
  std::string line;
  line.reserve(size);
  line.append(marker);
  bool first = true;
  for (auto f : fields) {
    if (!first) line += '|';
    line.append(f);
    first = false;
  }
  line.append(marker);
  line += '\n';
  return line;
}

std::string BuildCallTraceLine(std::int32_t kind, std::string_view name,
                               std::span<const std::string_view> args) {
  std::string line = "|>|";
  // Kind 2 marks a return; any other kind, such as 1 with name "Sign" and args {"x"}, gives
  // "|>|FLNX_Sign|x|<|\n".
  line += kind == 2 ? "FLNXRET" : "FLNX";
  line += '_';
  line.append(name);
  for (auto a : args) {
    line += '|';
    line.append(a);
  }
  line += "|<|\n";
  return line;
}

void Logger::Log(std::initializer_list<std::string_view> fields) {
  Write(BuildMarkedLine("|*|", fields));
}

void Logger::LogDebug(std::initializer_list<std::string_view> fields) {
  // Built before the flag is looked at, as the line's callers expect the same cost either way.
  const std::string line = BuildMarkedLine("|@|", fields);
  WriteDebug(line);
}

void Logger::LogInt(std::string_view first, std::string_view second, std::int32_t number) {
  // For example, ("a", "b", 42) writes "|*|a|b|42|*|".
  const std::string digits = FormatNumber(number, "%i");
  Log({first, second, digits});
}

void Logger::LogFormatted(std::string_view first, std::uint64_t value, std::string_view format) {
  const std::string text = FormatValue(value, format);
  Log({first, text});
}

void Logger::LogCall(std::int32_t kind, std::string_view name, std::span<const std::string_view> args) {
  Write(BuildCallTraceLine(kind, name, args));
}

void AppendTextToFile(std::string_view path, std::string_view text) {
  AppendBytes(path, ToTextMode(Utf8ToAnsi(text)));
}

HResult WriteTextToFile(std::string_view path, std::string_view text) {
  return ReplaceBytes(path, ToTextMode(Utf8ToAnsi(text)));
}

HResult WriteBinaryFile(std::string_view path, std::string_view bytes) {
  return ReplaceBytes(path, bytes);
}

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st{};
  // stat rules out folders, devices and pipes, and the fopen then proves the file can be read.
  if (::stat(PathString(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(PathString(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void DeleteFileQuietly(std::string_view path) {
  // Only files: a log named /dev/null or a pipe must not take the device or the pipe away.
  struct stat st{};
  // lstat judges a link by itself, so std::remove unlinks the link and leaves its target.
  if (path.empty() || ::lstat(PathString(path).c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) std::remove(PathString(path).c_str());
}

}  // namespace flnx
