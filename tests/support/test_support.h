// Shared helpers of the test suite.
#pragma once

#include <string>
#include <string_view>

namespace flnx::test {

// A fresh folder under $TMPDIR removed (with its contents) at destruction. While outputs are kept
// for the secrets scan (KeptOutputsDir()), it is made there instead and left in place.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  bool keep_ = false;
};

// Where the test suite keeps what it writes for the secrets scan: $FLNX_TEST_KEEP_DIR when set,
// else the build's "test-outputs" folder when a ctest run made it; empty when nothing is kept.
std::string KeptOutputsDir();

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
bool PathExists(const std::string& path);

// A loopback port nothing listens on.
int ClosedPort();

struct CommandResult {
  int exitCode = -1;
  std::string out;  // standard output
};
// Runs a shell command line; standard input from `input` when given.
CommandResult Run(const std::string& command, std::string_view input = {});
std::string ShellQuote(std::string_view s);

std::string SatDir();      // the SAT's files
std::string SourceDir();   // the project
std::string BinaryDir();   // the build
std::string TestsDir();    // tests/

}  // namespace flnx::test
