// The flnx program: `flnx SCRIPT` runs a script of recorded calls (validation, then execution);
// any other argument count does nothing. The exit code is always 0: outcomes are read from the
// logs and result files.
#include <exception>

#include "script/script_runner.h"

int main(int argc, char** argv) {
  if (argc != 2) return 0;
  try {
    flnx::script::ProcessScriptFile(argv[1]);
  } catch (const std::exception&) {
  }
  return 0;
}
