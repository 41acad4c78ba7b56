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

FileWrite WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
  const int fresh = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fresh >= 0) {
    const bool written = WriteAll(fresh, bytes);
    if (::close(fresh) == 0 && written) return FileWrite::Written;
    ::unlink(path.c_str());
    return FileWrite::WriteFailed;
  }
  if (errno != EEXIST) return FileWrite::CannotCreate;
  // A link is written through, as before; only a plain file is replaced.
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return WriteInPlace(path, bytes);
  const std::string temp = SiblingName(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return FileWrite::CannotCreate;
  const bool written = WriteAll(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if (written && closed && std::rename(temp.c_str(), path.c_str()) == 0) return FileWrite::Written;
  ::unlink(temp.c_str());
  // A path that cannot take a file (a directory of that name) could not be created at all.
  return written && closed ? FileWrite::CannotCreate : FileWrite::WriteFailed;
}

}  // namespace flnx
