// Running code under an injected fault, and checking what a failed write left behind.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace flnx::test {

// Runs `work` in a forked child whose regular files cannot grow beyond `limit` bytes: a write past
// it fails with EFBIG (SIGXFSZ is ignored), as on a full disk. Returns the texts `work` returned;
// the child's failures come back as a single "exception: ..." text.
inline std::vector<std::string> UnderFileSizeLimit(rlim_t limit, const std::function<std::vector<std::string>()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {"exception: pipe"};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    std::vector<std::string> out;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) {
      out = {"exception: setrlimit"};
    } else {
      try {
        out = work();
      } catch (const std::exception& e) {
        out = {std::string("exception: ") + e.what()};
      }
    }
    std::string wire;
    for (const std::string& s : out) wire += std::to_string(s.size()) + ":" + s;
    for (std::size_t at = 0; at < wire.size();) {
      const ssize_t n = write(fds[1], wire.data() + at, wire.size() - at);
      if (n <= 0) _exit(3);
      at += std::size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string wire;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    wire.append(buffer, std::size_t(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"exception: the child died, status " + std::to_string(status)};
  std::vector<std::string> out;
  for (std::size_t at = 0; at < wire.size();) {
    const std::size_t colon = wire.find(':', at);
    const std::size_t size = std::stoul(wire.substr(at, colon - at));
    out.push_back(wire.substr(colon + 1, size));
    at = colon + 1 + size;
  }
  return out;
}

// Every file of the folder (not recursive) with its bytes.
inline std::map<std::string, std::string> FolderContents(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") files[name] = ReadBytes(dir + "/" + name);
    }
    closedir(d);
  }
  return files;
}

// Good files written before the fault, each longer than the limit the fault sets.
inline std::map<std::string, std::string> PlantGoodFiles(const std::string& dir, const std::vector<std::string>& names) {
  std::map<std::string, std::string> files;
  for (const std::string& name : names) {
    const std::string bytes = "a good " + name + " written before the fault, longer than the size limit\n";
    WriteBytes(dir + "/" + name, bytes);
    files[name] = bytes;
  }
  return files;
}

// The limit the faults set: below every file the operations write.
inline constexpr rlim_t kTinyFileLimit = 4;

}  // namespace flnx::test
