// How this build names itself in log banners and result files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

inline constexpr std::string_view kBuildTag = "flnx250215v2.0.0.2";
inline constexpr std::string_view kPlatformName = "x64";
// The module size the banners print, kept as the logs have always shown it.
inline constexpr std::int32_t kBannerModuleSize = 409600;

// "(409600B)": the module size as every banner prints it.
inline std::string BannerModuleSize() { return "(" + std::to_string(kBannerModuleSize) + "B)"; }

// The first lines of a service session's log: "FLNX", the build tag and
// "Plataforma: <platform> (409600B)", each ending in "\n".
inline std::string SessionBanner(std::string_view platform = kPlatformName) {
  return "FLNX\n" + std::string(kBuildTag) + "\nPlataforma: " + std::string(platform) + " " + BannerModuleSize() +
         "\n";
}

}  // namespace flnx
