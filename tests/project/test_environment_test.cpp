#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace flnx {
namespace {

// NAME=value pairs of the intended test environment.
std::map<std::string, std::string> IntendedEnvironment() {
  std::map<std::string, std::string> out;
  std::istringstream in(FLNX_TEST_ENVIRONMENT);
  for (std::string entry; in >> entry;) {
    const auto eq = entry.find('=');
    out[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return out;
}

std::vector<std::string> Strings(const rapidjson::Value& value) {
  std::vector<std::string> out;
  if (value.IsString()) out.emplace_back(value.GetString());
  if (value.IsArray())
    for (const auto& v : value.GetArray())
      if (v.IsString()) out.emplace_back(v.GetString());
  return out;
}

// What a test's process sees of the variables ctest sets: ENVIRONMENT first, then the
// modifications in their order. Only "set", "unset" and "reset" are read; any other operation on
// a variable makes its value unknown ("?").
std::map<std::string, std::string> EffectiveEnvironment(const rapidjson::Value& properties) {
  std::map<std::string, std::string> env;
  std::vector<std::string> modifications;
  for (const auto& p : properties.GetArray()) {
    const std::string name = p["name"].GetString();
    if (name == "ENVIRONMENT") {
      for (const std::string& e : Strings(p["value"])) {
        const auto eq = e.find('=');
        if (eq != std::string::npos) env[e.substr(0, eq)] = e.substr(eq + 1);
      }
    } else if (name == "ENVIRONMENT_MODIFICATION") {
      modifications = Strings(p["value"]);
    }
  }
  for (const std::string& m : modifications) {
    const auto eq = m.find('='), colon = m.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos) continue;
    const std::string var = m.substr(0, eq), op = m.substr(eq + 1, colon - eq - 1), value = m.substr(colon + 1);
    if (op == "set")
      env[var] = value;
    else if (op == "unset" || op == "reset")
      env.erase(var);
    else
      env[var] = "?";
  }
  return env;
}

// ctest gives the environment: run by hand, the binary sees only the caller's.
TEST(TestEnvironment, ThisProcessHasEveryVariable) {
  const auto intended = IntendedEnvironment();
  ASSERT_FALSE(intended.empty());
  for (const auto& [name, value] : intended) {
    const char* actual = std::getenv(name.c_str());
    EXPECT_TRUE(actual && value == actual) << name << " is " << (actual ? actual : "unset");
  }
}

// Every test of the build, however it was added, is given the whole environment.
TEST(TestEnvironment, EveryTestOfTheBuildGetsEveryVariable) {
  const auto listing = test::Run("cd " + test::ShellQuote(test::BinaryDir()) + " && " +
                                 test::ShellQuote(FLNX_CTEST_COMMAND) + " --show-only=json-v1 2>/dev/null");
  ASSERT_EQ(listing.exitCode, 0);
  rapidjson::Document json;
  ASSERT_FALSE(json.Parse(listing.out.c_str()).HasParseError());
  ASSERT_TRUE(json.HasMember("tests") && json["tests"].IsArray());
  const auto intended = IntendedEnvironment();
  int tests = 0;
  for (const auto& t : json["tests"].GetArray()) {
    ++tests;
    const std::string name = t["name"].GetString();
    if (!t.HasMember("properties")) {
      ADD_FAILURE() << name << " has no properties";
      continue;
    }
    const auto env = EffectiveEnvironment(t["properties"]);
    for (const auto& [var, value] : intended) {
      const auto it = env.find(var);
      EXPECT_TRUE(it != env.end() && it->second == value)
          << name << ": " << var << " is " << (it == env.end() ? "unset" : it->second);
    }
  }
  EXPECT_GT(tests, 100);
}

}  // namespace
}  // namespace flnx
