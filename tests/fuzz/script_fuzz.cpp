// A script file of arbitrary bytes through the runner's validation pass: reading and folding the
// file, splitting statements, looking every name up in the table. The pass creates no document;
// the only file it writes is its own log, in the current folder, so the harness works inside its
// scratch folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "fuzz_support.h"
#include "script/script_runner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(flnx::fuzz::ScratchDir().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = flnx::fuzz::WriteScratchFile("input.txt", data, size);
  const int valid = flnx::script::CheckScriptFile(path);
  // Text with no statement opener holds nothing to refuse.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (valid != 1 && text.find("|>|") == std::string_view::npos) std::abort();
  return 0;
}
