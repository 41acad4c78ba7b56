/*
 * Runs xmllint to get the canonical form of an XML text, and lists and names the SAT's sample
 * documents under the SAT directory.
 */
#include "xml/xml_test_support.h"

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"

namespace flnx::test {

std::string Canonical(std::string_view xml) {
  // The text goes to xmllint on standard input ("-") and its stderr is dropped, so a nonzero exit
  // becomes an "ERROR: xmllint exit N" string that callers compare like any other output.
  CommandResult r = Run("xmllint --nonet --c14n - 2>/dev/null", xml);
  if (r.exitCode != 0) return "ERROR: xmllint exit " + std::to_string(r.exitCode);
  return r.out;
}

std::vector<std::string> SamplePaths(std::string_view folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(SatDir() + "/samples/" + std::string(folder))) {
    const std::string p = entry.path().string();
    // Only names longer than the ".xml" suffix and ending in it are kept; the sort fixes the
    // order, which directory_iterator leaves unspecified.
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".xml") == 0) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace flnx::test
