/*
 * Opens the path read-only and uses fstat to refuse anything but a regular file, and any file over
 * the limit. It then reads the reported size in a loop, and the outcome separates an open failure
 * with its errno, an oversized file, a short read and a full read.
 */
#include "stamping/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace flnx {

InputFile ReadInputFile(std::string_view path, std::uint64_t limit) {
  InputFile in;
  if (path.empty()) {
    in.openError = ENOENT;
    return in;
  }
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    in.openError = errno;
    return in;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // If fstat itself fails, `st` stays zeroed, so the error given is EINVAL.
    in.openError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return in;
  }
  in.size = std::uint64_t(st.st_size);
  if (in.size > limit) {
    in.outcome = InputFile::Outcome::TooLarge;
    ::close(fd);
    return in;
  }
  in.bytes.resize(std::size_t(in.size));
  std::size_t done = 0;
  while (done < in.bytes.size()) {
    const ssize_t n = ::read(fd, in.bytes.data() + done, in.bytes.size() - done);
    // Interrupted reads are retried; end of file or any other error stops the loop with a short
    // read, which the outcome reports.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
  in.outcome = done == in.bytes.size() ? InputFile::Outcome::Read : InputFile::Outcome::ReadFailed;
  if (in.outcome != InputFile::Outcome::Read) in.bytes.clear();
  return in;
}

}  // namespace flnx
