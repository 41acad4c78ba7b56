// A GoogleTest fixture whose suite shares one plain-HTTP stand-in: started before the suite's
// first test, emptied (rules and recorded requests) before each test, stopped after the last.
// Short time-outs that a test sets through the HTTP client's seam are undone after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/http/http_request.h"
#include "standins/standin_server.h"

namespace flnx::test {

class StandInSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<StandIn>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { server_->Clear(); }
  void TearDown() override { http::SetStandardTimeoutsForTesting(std::nullopt); }
  static StandIn& Server() { return *server_; }

 private:
  static inline std::unique_ptr<StandIn> server_;
};

}  // namespace flnx::test
