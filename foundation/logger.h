// The log of one long-lived object: everything written is kept in memory and, when the log is bound
// to a file, appended to that file at once (open, append, close per piece) as Windows-1252 text with
// CR LF line ends. Also the line forms written into it: LogLine "|*|a|b|*|", DebugLine "|@|a|b|@|"
// and the call trace "|>|FLNX_Name|v1|v2|<|", which doubles as a script statement.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/com_error.h"

namespace flnx {

// What secrets are written as, in traces and log lines.
inline constexpr std::string_view kMasked = "*****";

class Logger {
 public:
  Logger() = default;
  // A non-empty path deletes any existing file there, so every owner starts a fresh log.
  Logger(std::string path, bool toFile, bool isDebug);

  const std::string& GetLogFilePath() const { return path_; }
  const std::string& GetLogText() const { return text_; }
  bool IsDebug() const { return isDebug_; }
  bool ToFile() const { return toFile_; }

  void Write(std::string_view piece);
  void WriteDebug(std::string_view piece);
  void WriteLevel(std::string_view piece, bool debugOnly);
  // Moves the log: deletes the old file and rewrites the whole text into the new one.
  void SetLogFile(std::string_view newPath);

  // LogLine of 2..14 or 16 fields; always written.
  void Log(std::initializer_list<std::string_view> fields);
  // DebugLine of 2..6 fields; written only on a debug log.
  void LogDebug(std::initializer_list<std::string_view> fields);
  template <class... F> void Log2(F&&... f) { LogN<2>(f...); }
  template <class... F> void Log3(F&&... f) { LogN<3>(f...); }
  template <class... F> void Log4(F&&... f) { LogN<4>(f...); }
  template <class... F> void Log5(F&&... f) { LogN<5>(f...); }
  template <class... F> void Log6(F&&... f) { LogN<6>(f...); }
  template <class... F> void Log7(F&&... f) { LogN<7>(f...); }
  template <class... F> void Log8(F&&... f) { LogN<8>(f...); }
  template <class... F> void Log9(F&&... f) { LogN<9>(f...); }
  template <class... F> void Log10(F&&... f) { LogN<10>(f...); }
  template <class... F> void Log11(F&&... f) { LogN<11>(f...); }
  template <class... F> void Log12(F&&... f) { LogN<12>(f...); }
  template <class... F> void Log13(F&&... f) { LogN<13>(f...); }
  template <class... F> void Log14(F&&... f) { LogN<14>(f...); }
  template <class... F> void Log16(F&&... f) { LogN<16>(f...); }
  template <class... F> void LogDebug2(F&&... f) { LogDebugN<2>(f...); }
  template <class... F> void LogDebug3(F&&... f) { LogDebugN<3>(f...); }
  template <class... F> void LogDebug4(F&&... f) { LogDebugN<4>(f...); }
  template <class... F> void LogDebug5(F&&... f) { LogDebugN<5>(f...); }
  template <class... F> void LogDebug6(F&&... f) { LogDebugN<6>(f...); }

  // "|*|first|second|<number as %i>|*|"
  void LogInt(std::string_view first, std::string_view second, std::int32_t number);
  // "|*|first|<value formatted with format>|*|" (wsprintfA rules; "%p" gives 16 hex digits)
  void LogFormatted(std::string_view first, std::uint64_t value, std::string_view format);

  // "|>|FLNX_name|a1|...|aN|<|\n" ("FLNXRET" when kind is 2); at least one argument.
  void LogCall(std::int32_t kind, std::string_view name, std::span<const std::string_view> args);
  void LogCall(std::int32_t kind, std::string_view name, std::initializer_list<std::string_view> args) {
    LogCall(kind, name, std::span<const std::string_view>(args.begin(), args.size()));
  }

 private:
  template <std::size_t N, class... F> void LogN(F&&... f) {
    static_assert(sizeof...(F) == N, "field count does not match the member");
    Log({std::string_view(f)...});
  }
  template <std::size_t N, class... F> void LogDebugN(F&&... f) {
    static_assert(sizeof...(F) == N, "field count does not match the member");
    LogDebug({std::string_view(f)...});
  }

  bool isDebug_ = false;
  bool toFile_ = false;
  std::string text_;
  std::string path_;
};

// Joins fields between the markers: "|*|" for LogLine, "|@|" for DebugLine; ends with "\n".
std::string BuildMarkedLine(std::string_view marker, std::initializer_list<std::string_view> fields);
std::string BuildCallTraceLine(std::int32_t kind, std::string_view name,
                               std::span<const std::string_view> args);

// Appends the Windows-1252 form of the text in text mode; a file that does not open is skipped.
void AppendTextToFile(std::string_view path, std::string_view text);
// Creates or replaces the file with the text in text mode: 0, or E_FAIL when it cannot be created or
// written. A failed write leaves an existing file as it was.
HResult WriteTextToFile(std::string_view path, std::string_view text);
// Writes bytes unchanged (binary mode): 0, or E_FAIL when the file cannot be created or written; a
// failed write leaves an existing file as it was.
HResult WriteBinaryFile(std::string_view path, std::string_view bytes);
// True when the path names a regular file that opens for reading.
bool FileExists(std::string_view path);
// Removes a file or a symbolic link; a device, pipe or folder of that name stays. Failures are
// ignored.
void DeleteFileQuietly(std::string_view path);

}  // namespace flnx
