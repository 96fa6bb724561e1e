#include <gtest/gtest.h>

#include <string>

#include "platform/json/SmallJson.h"

namespace vamsu {
namespace {

// `depth` lists inside each other around a number, alternating with objects.
std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += i % 2 ? "{\"k\":" : "[";
    close.insert(0, i % 2 ? "}" : "]");
  }
  return open + "1" + close;
}

TEST(SmallJson, RefusesNestingBeyondTheLimitAndWhatIsNotJson) {
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  } cases[] = {
      {"a plain object", R"({"a":[1,{"b":null}]})", true},
      {"a number on its own", "6", true},
      {"at the limit", nested(kMaxJsonDepth), true},
      {"one beyond", nested(kMaxJsonDepth + 1), false},
      {"4 KB of lists", std::string(2000, '[') + std::string(2000, ']'), false},
      {"20,000 deep, never closed", std::string(20000, '['), false},
      {"not JSON", "{ kapot", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSmallJson(c.text).has_value(), c.parsed) << c.name;
  }
  EXPECT_EQ(*parseSmallJson(R"({"b":2,"a":6.0})"), Json::parse(R"({"b":2,"a":6.0})"))
      << "order and kinds as written";
}

}  // namespace
}  // namespace vamsu
