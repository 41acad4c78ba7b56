// Helpers shared by the fuzz harnesses: a private scratch folder per process (harnesses never
// write anywhere else) and writing one input into it as a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace flnx::fuzz {

// Made on first use under $TMPDIR (or /tmp), removed with its contents when the process exits.
inline const std::string& ScratchDir() {
  // Never destroyed: the exit handler below still needs it after static objects are gone.
  static const std::string& dir = *new std::string([] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/flnx-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("flnx fuzz: mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return pattern;
  }());
  return dir;
}

// Writes the bytes to ScratchDir()/name, replacing any earlier content, and returns the path.
inline std::string WriteScratchFile(std::string_view name, const std::uint8_t* data, std::size_t size) {
  std::string path = ScratchDir() + "/" + std::string(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror("flnx fuzz: writing the input");
    std::abort();
  }
  return path;
}

}  // namespace flnx::fuzz
