/*
 * Test helpers for temporary folders, whole-file reads and writes, shell command runs, build paths
 * and a free loopback port. TempDir makes a unique folder with mkdtemp, either under the
 * kept-outputs folder or under $TMPDIR (else /tmp), and at destruction either leaves it in place
 * or deletes it. Run captures a shell command's standard output and exit code, feeding any input
 * through a temporary file.
 */
#include "support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace flnx::test {

std::string KeptOutputsDir() {
  // A non-empty FLNX_TEST_KEEP_DIR wins; an empty value counts as unset.
  if (const char* dir = std::getenv("FLNX_TEST_KEEP_DIR"); dir && *dir) return dir;
  std::error_code ec;
  const std::string made = BinaryDir() + "/test-outputs";
  // The error_code overload turns a stat failure into "not a directory", so nothing is kept.
  return std::filesystem::is_directory(made, ec) ? made : std::string();
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string root = KeptOutputsDir();
  // Whether to keep the folder is fixed at construction, not when the folder is destroyed.
  keep_ = !root.empty();
  if (!keep_) root = base && *base ? base : "/tmp";
  std::string templ = root + "/flnx-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, which is why it gets the string's writable buffer.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (keep_) {
    // Left for the scan; opened up so that it can read what a test locked away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    return;
  }
  // Adds owner rights on the top folder only; any errors are swallowed through ec, as are those of
  // remove_all.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string, not an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

// Wraps the text in single quotes and writes each quote as '\'': it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

CommandResult Run(const std::string& command, std::string_view input) {
  CommandResult r;
  std::string cmd = command;
  std::string inputFile;
  // popen is one-way, so the input goes through a temporary file. The command runs in a subshell
  // so that the redirect covers the whole command line. Empty input means no redirect, and the
  // command inherits this process's standard input.
  if (!input.empty()) {
    char templ[] = "/tmp/flnx-input-XXXXXX";
    const int fd = mkstemp(templ);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    inputFile = templ;
    WriteBytes(inputFile, input);
    cmd = "(" + command + ") < " + ShellQuote(inputFile);
  }
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("popen failed");
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  // -1 when the command did not exit normally, for example when a signal killed it.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!inputFile.empty()) std::remove(inputFile.c_str());
  return r;
}

std::string SatDir() { return FLNX_SAT_DIR; }
std::string SourceDir() { return FLNX_SOURCE_DIR; }
std::string BinaryDir() { return FLNX_BINARY_DIR; }
std::string TestsDir() { return FLNX_TESTS_DIR; }

// Binds to port 0 so that the kernel picks a free loopback port, reads which port it was, and
// closes the socket, so nothing listens on that port afterwards.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace flnx::test
