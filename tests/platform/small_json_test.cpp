#include <gtest/gtest.h>

#include <iterator>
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
      {"one beyond, the last empty", "{\"n\":" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "}",
       false},
      {"at the limit, the last empty", std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), true},
      {"brackets in a text", "[\"[[[[\\\"{{{{\"]", true},
      {"4 KB of lists", std::string(2000, '[') + std::string(2000, ']'), false},
      {"20,000 deep, never closed", std::string(20000, '['), false},
      {"not JSON", "{ kapot", false},
      {"empty", "", false},
      // The general library's reader, which reads numbers beyond 64 bits,
      // would end the text at the NUL byte.
      {"a NUL byte after it", std::string("{\"n\":18446744073709551616}") + '\0' + "{\"x\":1}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSmallJson(c.text).has_value(), c.parsed) << c.name;
  }
  EXPECT_EQ(*parseSmallJson(R"({"b":2,"a":6.0})"), Json::parse(R"({"b":2,"a":6.0})"))
      << "order and kinds as written";
}

TEST(SmallJson, ReadsAsTheGeneralLibraryReadsInLinearTime) {
  const char* const cases[] = {
      R"({"a":1,"b":2,"a":{"c":3}})",  // a repeated key: the last value, at the first place
      R"([18446744073709551616,-9223372036854775809,1])",  // beyond 64 bits
      R"({"n":-0,"f":-0.0,"e":1E2,"u":18446744073709551615,"s":"\u0000\u00e9\ud83d\ude00"})",
      "\xEF\xBB\xBF{\"bom\":true}",  // an editor's byte order mark first
      R"({"x":1e400})", "[1,]", "{\"a\":\"\xED\xA0\x80\"}", R"(["\ud800"])",
  };
  for (const char* text : cases) {
    const Json general = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    const std::optional<Json> read = parseSmallJson(text);
    ASSERT_EQ(read.has_value(), !general.is_discarded()) << text;
    if (read) {
      EXPECT_EQ(read->dump(), general.dump()) << text;
    }
  }
  // 80,000 keys: 73 s when each key searched the ones before it.
  std::string wide = "{";
  for (int i = 0; i < 80'000; ++i) wide += "\"k" + std::to_string(i % 79'990) + "\":" + std::to_string(i) + ",";
  wide.back() = '}';
  const std::optional<Json> read = parseSmallJson(wide);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 79'990u);
  EXPECT_EQ(read->begin().key(), "k0");
  EXPECT_EQ(std::next(read->begin(), 3).key(), "k3");
  EXPECT_EQ(read->at("k3"), 79'993);
}

}  // namespace
}  // namespace vamsu
