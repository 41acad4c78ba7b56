// The "OS" line of a log header. The Windows wording is kept as a pure function over a version
// record (so logs read the same whatever produced them); on Linux the line describes the host from
// /etc/os-release and uname.
#pragma once

#include <cstdint>
#include <string>

namespace flnx {

struct OsVersionRecord {
  std::uint32_t major = 0, minor = 0, build = 0;
  std::uint32_t platformId = 2;  // VER_PLATFORM_WIN32_NT
  std::string servicePack;
  std::uint16_t suiteMask = 0;
  std::uint8_t productType = 1;  // VER_NT_WORKSTATION
  std::uint16_t architecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64
  std::uint32_t productInfo = 0;   // GetProductInfo, major version 6
  bool serverR2 = false;           // GetSystemMetrics(SM_SERVERR2)
};

// At most 255 characters.
std::string DescribeOperatingSystem(const OsVersionRecord& v);

// "Debian GNU/Linux 12 (bookworm), kernel 6.1.0, 64-bit"
std::string DescribeHostOperatingSystem();

}  // namespace flnx
