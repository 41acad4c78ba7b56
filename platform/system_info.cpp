/*
 * Answers host queries and supplies the clock. ExecutablePath is resolved once, and TickCount32
 * reads the monotonic clock. CurrentTime reads the wall clock unless SetClockForTests has pinned
 * it; once pinned, it hands out the pinned time from the three atomics it shares with the setter.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace flnx {
namespace {
std::atomic<bool> g_clockFixed{false};
std::atomic<std::time_t> g_fixedTime{0};
std::atomic<std::time_t> g_clockStep{0};
}  // namespace

std::string ExecutablePath() {
  static const std::string path = [] {
    char buf[4096];
    // readlink writes no NUL, so the string takes its length from n. A failure yields an empty
    // path, which then stays cached.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n <= 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
  }();
  return path;
}

std::uint32_t TickCount32() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
  // Truncating to 32 bits wraps the count about every 49.7 days.
  return static_cast<std::uint32_t>(ms);
}

std::string FormatPointer(const void* p) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  return buf;
}

std::time_t CurrentTime() {
  // fetch_add returns the time before the step: pinned at 1000 with step 5, readings give 1000,
  // 1005, 1010.
  if (g_clockFixed.load()) return g_fixedTime.fetch_add(g_clockStep.load());
  return std::time(nullptr);
}

void SetClockForTests(std::optional<std::time_t> fixed, std::time_t secondsPerReading) {
  g_clockStep.store(secondsPerReading);
  g_fixedTime.store(fixed.value_or(0));
  // The flag is stored last, so a reading that sees the clock pinned also finds the new time and
  // step.
  g_clockFixed.store(fixed.has_value());
}

HostSystem ReadHostSystem() {
  HostSystem host;
  utsname u{};
  if (uname(&u) == 0) {
    host.kernelRelease = u.release;
    host.machine = u.machine;
  }
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=". Matching quotes around the value are stripped, and a
    // later matching line overrides an earlier one.
    std::string v = line.substr(12);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    host.prettyName = v;
  }
  return host;
}

}  // namespace flnx
