// Queries about the host that log headers print.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace flnx {

// Absolute path of the running executable (the host program when loaded as a library), as it
// was when first asked: every document's log names it, and it does not change while the process runs.
std::string ExecutablePath();
// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
std::uint32_t TickCount32();
// A pointer as Windows x64 prints "%p": 16 upper-case hexadecimal digits.
std::string FormatPointer(const void* p);

// Seconds since the epoch. Tests may pin the clock, and make each reading of it advance the pinned
// time by `secondsPerReading`; nothing else calls the setter.
std::time_t CurrentTime();
void SetClockForTests(std::optional<std::time_t> fixed, std::time_t secondsPerReading = 0);

// Kernel release, machine and the pretty name of /etc/os-release.
struct HostSystem {
  std::string prettyName;   // "Debian GNU/Linux 12 (bookworm)"
  std::string kernelRelease;  // "6.1.0-18-amd64"
  std::string machine;      // "x86_64"
};
HostSystem ReadHostSystem();

}  // namespace flnx
