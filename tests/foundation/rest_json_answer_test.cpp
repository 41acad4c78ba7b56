#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "foundation/http_transport.h"
#include "foundation/logger.h"

namespace flnx {
namespace {

struct AnswerOutcome {
  HResult hr;
  int callbacks;
  std::string lastText;
};

AnswerOutcome Read(const std::string& text, rapidjson::Document& answer) {
  Logger log;
  AnswerOutcome o{kS_OK, 0, {}};
  o.hr = ReadRestJsonAnswer(200, "OK", text, answer,
                            [&](std::int32_t, const std::string& t) { ++o.callbacks, o.lastText = t; }, log);
  return o;
}

// A service's answer nested far deeper than any real one is read or refused, never a crash.
TEST(RestJsonAnswer, DeepNestingIsReadWithoutRecursion) {
  constexpr std::size_t kDepth = 300000;  // the recursive reader overflowed at 200000
  rapidjson::Document closed;
  const AnswerOutcome ok = Read(std::string(kDepth, '[') + std::string(kDepth, ']'), closed);
  EXPECT_EQ(ok.hr, kS_OK);
  EXPECT_EQ(ok.callbacks, 0);
  EXPECT_TRUE(closed.IsArray());

  rapidjson::Document open;
  const AnswerOutcome bad = Read(std::string(kDepth, '['), open);
  EXPECT_EQ(bad.hr, kE_FAIL);
  EXPECT_EQ(bad.callbacks, 1);
  EXPECT_EQ(bad.lastText, "JSONINVALID");
}

}  // namespace
}  // namespace flnx
