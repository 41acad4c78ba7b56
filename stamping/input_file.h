// Whole-file reads for the sealing inputs (certificates, keys, files to encode), with the C
// runtime's error number of a failed open, which the certificate and key messages quote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

struct InputFile {
  enum class Outcome { Read, OpenFailed, ReadFailed, TooLarge };
  Outcome outcome = Outcome::OpenFailed;
  int openError = 0;       // errno of the failed open
  std::uint64_t size = 0;  // the size found, also when it is too large or the read came up short
  std::string bytes;
};

// An empty path counts as a file that does not open (ENOENT); so does anything but a regular file.
// Files larger than `limit` are not read.
InputFile ReadInputFile(std::string_view path, std::uint64_t limit);

}  // namespace flnx
