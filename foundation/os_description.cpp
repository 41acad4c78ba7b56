/*
 * Builds the operating-system text of a log header. DescribeOperatingSystem composes it from a
 * version record: a product name chosen by major and minor version and by workstation or server,
 * then an edition, the service pack, the build and the bitness, capped at 255 characters.
 * DescribeHostOperatingSystem builds the Linux host text once and returns that same copy on every
 * later call.
 */
#include "foundation/os_description.h"

#include <cstdio>

#include "platform/system_info.h"

namespace flnx {
namespace {

constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint16_t kSuiteEnterprise = 0x2, kSuiteDatacenter = 0x80, kSuitePersonal = 0x200,
                        kSuiteBlade = 0x400, kSuiteStorage = 0x2000, kSuiteCompute = 0x4000;
constexpr std::uint16_t kArchIntel = 0, kArchIa64 = 6, kArchAmd64 = 9;

// Unlisted product codes give an empty edition.
const char* EditionText(std::uint32_t product) {
  switch (product) {
    case 1: return "Ultimate Edition";
    case 2: return "Home Basic Edition";
    case 3: return "Home Premium Edition";
    case 4: return "Enterprise Edition";
    case 6: return "Business Edition";
    case 7: return "Standard Edition";
    case 8: return "Datacenter Edition";
    case 9: return "Small Business Server";
    case 10: return "Enterprise Edition";
    case 11: return "Starter Edition";
    case 12: return "Datacenter Edition (core installation)";
    case 13: return "Standard Edition (core installation)";
    case 14: return "Enterprise Edition (core installation)";
    case 15: return "Enterprise Edition for Itanium-based Systems";
    case 17: return "Web Server Edition";
    case 18: return "Cluster Server Edition";
    case 25: return "Small Business Server Premium Edition";
    default: return "";
  }
}

std::string Server2003Edition(const OsVersionRecord& v) {
  // Each branch tests datacenter before enterprise, so a mask carrying both bits reports
  // Datacenter.
  const bool dc = v.suiteMask & kSuiteDatacenter, ent = v.suiteMask & kSuiteEnterprise;
  if (v.architecture == kArchIa64)
    return dc ? "Datacenter Edition for Itanium-based Systems"
              : ent ? "Enterprise Edition for Itanium-based Systems" : "";
  if (v.architecture == kArchAmd64)
    return dc ? "Datacenter x64 Edition" : ent ? "Enterprise x64 Edition" : "Standard x64 Edition";
  if (v.suiteMask & kSuiteCompute) return "Compute Cluster Edition";
  if (dc) return "Datacenter Edition";
  if (ent) return "Enterprise Edition";
  if (v.suiteMask & kSuiteBlade) return "Web Edition";
  return "Standard Edition";
}

}  // namespace

std::string DescribeOperatingSystem(const OsVersionRecord& v) {
  // A platform other than 2 or a major version below 5 gives an empty string.
  if (v.platformId != 2 || v.major < 5) return {};
  const bool workstation = v.productType == kWorkstation;
  std::string s = "Microsoft ";
  // A major version above 6, or a minor outside the listed ones, adds no product name, so only the
  // service pack, build and bitness follow "Microsoft ".
  if (v.major == 6) {
    if (v.minor == 0) s += workstation ? "Windows Vista " : "Windows Server 2008 ";
    else if (v.minor == 1) s += workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
    // For example, major 6, minor 1, workstation, productInfo 1, service pack "Service Pack 1",
    // build 7601 and architecture 9 give "Microsoft Windows 7 Ultimate Edition Service Pack 1
    // (build 7601), 64-bit".
    s += EditionText(v.productInfo);
  } else if (v.major == 5) {
    if (v.minor == 2) {
      // The R2 flag wins over every other test here; the names ending in ", " leave room for the
      // server edition appended below.
      if (v.serverR2) s += "Windows Server 2003 R2, ";
      else if (v.suiteMask & kSuiteStorage) s += "Windows Storage Server 2003";
      else if (workstation && v.architecture == kArchAmd64) s += "Windows XP Professional x64 Edition";
      else s += "Windows Server 2003, ";
      // Workstations, including XP Professional x64, get no edition.
      if (!workstation) s += Server2003Edition(v);
    } else if (v.minor == 1) {
      s += "Windows XP ";
      s += (v.suiteMask & kSuitePersonal) ? "Home Edition" : "Professional";
    } else if (v.minor == 0) {
      s += "Windows 2000 ";
      s += workstation ? "Professional"
                       : (v.suiteMask & kSuiteDatacenter) ? "Datacenter Server"
                       : (v.suiteMask & kSuiteEnterprise) ? "Advanced Server" : "Server";
    }
  }
  // The service pack is cut to 127 characters and separated by one space.
  if (!v.servicePack.empty()) s += " " + v.servicePack.substr(0, 127);
  char build[80];
  // Eighty bytes hold " (build " plus the ten digits a 32-bit value can reach.
  std::snprintf(build, sizeof build, " (build %u)", v.build);
  s += build;
  // Bitness is named only from major version 6 on, and an architecture other than AMD64 or Intel
  // adds nothing.
  if (v.major >= 6) {
    if (v.architecture == kArchAmd64) s += ", 64-bit";
    else if (v.architecture == kArchIntel) s += ", 32-bit";
  }
  if (s.size() > 255) s.resize(255);
  return s;
}

// Every document's log names the host; it is read once per process rather than once per
// document (a file opened and read, a stream and its locale made, on every thread).
std::string DescribeHostOperatingSystem() {
  // The lambda runs on the first call only, and C++ makes that initialisation thread-safe, so
  // every caller shares one string.
  static const std::string description = [] {
    const HostSystem host = ReadHostSystem();
    // The kernel release is cut at its first '-', so "6.1.0-18-amd64" becomes "6.1.0"; without a
    // '-' it stays whole.
    std::string kernel = host.kernelRelease.substr(0, host.kernelRelease.find('-'));
    std::string s = host.prettyName.empty() ? "Linux" : host.prettyName;
    if (!kernel.empty()) s += ", kernel " + kernel;
    // Any machine name other than these two counts as 32-bit; an empty one adds no bitness.
    if (host.machine == "x86_64" || host.machine == "aarch64") s += ", 64-bit";
    else if (!host.machine.empty()) s += ", 32-bit";
    if (s.size() > 255) s.resize(255);
    return s;
  }();
  return description;
}

}  // namespace flnx
