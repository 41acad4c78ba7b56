/*
 * Scans every .h, .cpp, .c and .in file under each folder listed in kFloors and checks that each
 * quoted include whose first path part names a listed folder reaches the same floor or a lower
 * one. Listed folders absent from the source tree are skipped, includes of unlisted folders are
 * ignored, and the count of scanned files keeps an empty or wrong source directory from passing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace flnx {
namespace {

namespace fs = std::filesystem;

// The floors of the library, lowest first; a folder may include its own floor and the ones below.
const std::map<std::string, int> kFloors = {
    {"resources", 0},   {"platform", 1},    {"foundation", 2}, {"document", 3},
    {"retenciones", 4}, {"complements", 4}, {"stamping", 5},   {"services", 6},
    {"masiva", 6},      {"management", 6},  {"exports", 7},    {"script", 8},
};

TEST(IncludeLayers, EveryIncludePointsDown) {
  // Captures the first path component of a quoted include that contains a slash; angle-bracket
  // includes and bare names such as "x.h" never match.
  const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/)");
  int files = 0;
  for (const auto& [folder, floor] : kFloors) {
    const fs::path root = fs::path(test::SourceDir()) / folder;
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".in")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const auto target = kFloors.find(m[1].str());
        if (target != kFloors.end())
          EXPECT_LE(target->second, floor) << entry.path().string() << ":" << number << " " << line;
      }
    }
  }
  // With no files found every check would pass vacuously, so the scan must have reached a real
  // tree.
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace flnx
