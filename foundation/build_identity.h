// How this build names itself in log banners and result files.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx {

inline constexpr std::string_view kBuildTag = "flnx250215v2.0.0.2";
inline constexpr std::string_view kPlatformName = "x64";
// The module size the banners print, kept as the logs have always shown it.
inline constexpr std::int32_t kBannerModuleSize = 409600;

}  // namespace flnx
