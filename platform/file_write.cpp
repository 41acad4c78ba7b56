#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace flnx {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// Opens `path` for writing with the extra `flags`, writes every byte and closes it. After
// CannotCreate, errno is the open's.
FileWrite WriteFile(const std::string& path, int flags, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
  if (fd < 0) return FileWrite::CannotCreate;
  const bool written = WriteAll(fd, bytes);
  const bool closed = ::close(fd) == 0;
  return written && closed ? FileWrite::Written : FileWrite::WriteFailed;
}

// Unique per process and call, so threads writing beside the same path never share a file.
std::string SiblingName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

FileWrite ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (path.empty()) return FileWrite::CannotCreate;
  // Nothing there yet: the file is written where it stands, and removed again if the write fails.
  const FileWrite fresh = WriteFile(path, O_CREAT | O_EXCL, bytes);
  if (fresh == FileWrite::WriteFailed) ::unlink(path.c_str());
  if (fresh != FileWrite::CannotCreate) return fresh;
  if (errno != EEXIST) return FileWrite::CannotCreate;
  // A link is written through, as before; only a plain file is replaced.
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return WriteFile(path, O_CREAT | O_TRUNC, bytes);
  const std::string temp = SiblingName(path);
  const FileWrite staged = WriteFile(temp, O_CREAT | O_EXCL, bytes);
  if (staged == FileWrite::CannotCreate) return staged;
  if (staged == FileWrite::Written && std::rename(temp.c_str(), path.c_str()) == 0) return staged;
  ::unlink(temp.c_str());
  // A path that cannot take a file (a directory of that name) could not be created at all.
  return staged == FileWrite::Written ? FileWrite::CannotCreate : FileWrite::WriteFailed;
}

}  // namespace flnx
