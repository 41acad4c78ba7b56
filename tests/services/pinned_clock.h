// Session tests run at a fixed moment in the SAT's home zone, in a folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/system_info.h"
#include "support/test_support.h"

namespace flnx::test {

// 2025-02-17T09:05:03Z, 03:05:03 in Mexico City.
inline constexpr std::time_t kPinnedTime = 1739783103;

class PinnedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "America/Mexico_City", 1);
    tzset();
    SetClockForTests(kPinnedTime);
  }
  void TearDown() override { SetClockForTests(std::nullopt); }
  TempDir dir_;
};

}  // namespace flnx::test
