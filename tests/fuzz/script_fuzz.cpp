// A script file of arbitrary bytes through the runner's validation pass: reading and folding the
// file, splitting statements, looking every name up in the table. The pass creates no document;
// the only file it writes is its own log, in the current folder, so each run steps into the
// scratch folder and back (the fuzzer's own paths may be relative to where it started).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "script/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = flnx::fuzz::WriteScratchFile("input.txt", data, size);
  const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0 || chdir(flnx::fuzz::ScratchDir().c_str()) != 0) std::abort();
  const int valid = flnx::script::CheckScriptFile(path);
  if (fchdir(home) != 0 || close(home) != 0) std::abort();
  // Text with no statement opener holds nothing to refuse.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (valid != 1 && text.find("|>|") == std::string_view::npos) std::abort();
  return 0;
}
