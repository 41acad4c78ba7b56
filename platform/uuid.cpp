/*
 * Makes version 4 UUID texts from OpenSSL's RAND_bytes. Tests can instead pin a text or force
 * failure through the setters, and g_mutex guards that state.
 */
#include "platform/uuid.h"

#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace flnx {
namespace {

std::mutex g_mutex;
std::optional<std::string> g_fixed;
bool g_fail = false;

}  // namespace

std::optional<std::string> NewUuidText() {
  {
    std::lock_guard lock(g_mutex);
    // Forced failure wins over a pinned text; the lock is released before the random bytes are
    // drawn.
    if (g_fail) return std::nullopt;
    if (g_fixed) return g_fixed;
  }
  std::uint8_t b[16];
  if (RAND_bytes(b, sizeof b) != 1) return std::nullopt;
  b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so the first digit of the fourth group is 8, 9, a or b.
  b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  // 32 hex digits and 4 hyphens fill 36 of the 37 bytes, and the last byte holds the NUL.
  return std::string(text, 36);
}

void SetUuidForTests(std::optional<std::string> fixed) {
  std::lock_guard lock(g_mutex);
  g_fixed = std::move(fixed);
}

void SetUuidFailureForTests(bool fail) {
  std::lock_guard lock(g_mutex);
  g_fail = fail;
}

}  // namespace flnx
