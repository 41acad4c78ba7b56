// The stamped-document check on arbitrary content: the input is written to a file whose path the
// check reads, and, when the input names no file, also given as the XML text itself. The SAT
// registry is never asked (consultSat 0), so nothing leaves the machine.
//
// Checked besides crashes and leaks: the result is one of the check's documented codes, and a
// document that passes the offline checks fails with -21 against a stamp certificate that cannot
// be read, and passes or fails with -21 against each of the SAT's stamping certificates.
//
// fuzz-extra-corpus: samples
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "flnx/services.h"
#include "foundation/logger.h"
#include "fuzz_expect.h"
#include "fuzz_support.h"

namespace {

bool KnownResult(std::int32_t r) {
  switch (r) {
    case 0: case -3: case -4: case -5: case -10: case -11: case -13: case -14: case -16: case -21:
      return true;
    default:
      return false;
  }
}

const std::vector<std::string>& StampCertificates() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(FLNX_SAT_DIR "/samples/sat-certs", ec))
      if (e.path().extension() == ".cer") found.push_back(e.path().string());
    return found;
  }();
  return paths;
}

void Check(const std::string& argument) {
  const std::int32_t r = FLNX_ValidaCFDITimbrado(argument.c_str(), "", "", 0);
  REQUIRE(KnownResult(r));
  if (r != 0) return;
  const std::string missing = flnx::fuzz::ScratchDir() + "/missing.cer";
  REQUIRE(FLNX_ValidaCFDITimbrado(argument.c_str(), "", missing.c_str(), 0) == -21);
  for (const std::string& certificate : StampCertificates()) {
    const std::int32_t stamp = FLNX_ValidaCFDITimbrado(argument.c_str(), "", certificate.c_str(), 0);
    REQUIRE(stamp == 0 || stamp == -21);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  Check(flnx::fuzz::WriteScratchFile("document.xml", data, size));
  // As text: a C string ends at its first NUL, and text that names a file would be read instead.
  if (!content.empty() && content.find('\0') == std::string::npos && !flnx::FileExists(content)) Check(content);
  return 0;
}
