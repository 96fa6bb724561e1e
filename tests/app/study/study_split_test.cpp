#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/data/study/StudySplit.h"

// The cut of the study's text at its rows, on its own: a wrong cut of a
// text that is JSON mostly makes a piece that does not parse, which the
// reader then reads whole, so only a direct look at the pieces shows it.
namespace vamsu::app {
namespace {

std::vector<std::string> rowsOf(const SplitStudy& split) { return {split.rows.begin(), split.rows.end()}; }

TEST(StudySplit, CutsOutEveryObjectInAListInAnObjectInTheDocument) {
  struct Case {
    const char* name;
    std::string text;
    std::string frame;
    std::vector<std::string> rows;
    int deepest;  // lists and objects open at once
  } cases[] = {
      {"the rows of two tables", R"({"version":1,"tables":{"a":[{"id":"1"},{"id":"2"}],"b":[{}],"c":[]}})",
       R"({"version":1,"tables":{"a":[{},{}],"b":[{}],"c":[]}})", {R"({"id":"1"})", R"({"id":"2"})", "{}"}, 4},
      {"escaped backslashes and quotes in strings",
       R"({"tables":{"t":[{"a":"a\\"},{"b":"a\\\""},{"c":"\\\\"},{"d":"\"}]\\","e\\\"":"\\\"{"}]}})",
       R"({"tables":{"t":[{},{},{},{}]}})",
       {R"({"a":"a\\"})", R"({"b":"a\\\""})", R"({"c":"\\\\"})", R"({"d":"\"}]\\","e\\\"":"\\\"{"})"}, 4},
      {"an escaped u is no backslash", R"({"tables":{"t\u005c":[{"a":"\u005c\"}"}]}})",
       R"({"tables":{"t\u005c":[{}]}})", {R"({"a":"\u005c\"}"})"}, 4},
      {"brackets and braces in strings and keys", R"({"a{":"}[","tables":{"t]":[{"k}":"]{","[":"{"}]},"z":"]}"})",
       R"({"a{":"}[","tables":{"t]":[{}]},"z":"]}"})", {R"({"k}":"]{","[":"{"})"}, 4},
      {"lists of lists: an object under a list in a list is no row",
       R"({"x":[[{"a":1}]],"tables":{"t":[{"id":"1"},[{"b":2}],[[]]]}})",
       R"({"x":[[{"a":1}]],"tables":{"t":[{},[{"b":2}],[[]]]}})", {R"({"id":"1"})"}, 5},
      // The reader counts the rows cut out before the tables' own.
      {"objects in lists in other objects of the document are cut as well",
       R"({"meta":{"log":[{"at":1},2,{"sub":{"l":[{"deep":1}]}}]},"tables":{"t":[{"id":"1"}]},"n":[{"top":1}]})",
       R"({"meta":{"log":[{},2,{}]},"tables":{"t":[{}]},"n":[{"top":1}]})",
       {R"({"at":1})", R"({"sub":{"l":[{"deep":1}]}})", R"({"id":"1"})"}, 7},
      {"an object in an object of a table is no row", R"({"tables":{"t":{"u":[{"a":1}]}}})",
       R"({"tables":{"t":{"u":[{"a":1}]}}})", {}, 5},
      {"a row holding objects and lists", R"({"tables":{"t":[{"a":{"b":[{"c":{}}]},"d":[[{}]]}]}})",
       R"({"tables":{"t":[{}]}})", {R"({"a":{"b":[{"c":{}}]},"d":[[{}]]})"}, 8},
      {"white space before, between and after", " \t\r\n{ \"tables\" : { \"t\" : [ { \"a\" : 1 } , {} ] } } \n",
       " \t\r\n{ \"tables\" : { \"t\" : [ {} , {} ] } } \n", {R"({ "a" : 1 })", "{}"}, 4},
      {"no rows", "{}", "{}", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SplitStudy> split = splitStudy(c.text);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->frame, c.frame);
    EXPECT_EQ(rowsOf(*split), c.rows);
    EXPECT_EQ(split->deepest, c.deepest);
    // The reader parses the frame where it lies and the rows where they lie
    // in the text, reading up to 64 bytes past the frame.
    EXPECT_GE(split->frame.capacity(), split->frame.size() + 64);
    for (const std::string_view row : split->rows) {
      EXPECT_TRUE(row.data() >= c.text.data() && row.data() + row.size() <= c.text.data() + c.text.size()) << row;
    }
  }
}

TEST(StudySplit, TextThatIsNoObjectOrDoesNotCloseIsNotCut) {
  const std::string cases[] = {
      "",
      " \n",
      R"([{"tables":{}}])",
      R"("{}")",
      "\xEF\xBB\xBF{}",
      R"({"tables":{"t":[{"a":1})",
      R"({"tables":{"t":[{"a":1}]})",
      R"({"tables":{"t":[{"a":"1}]}})",
      R"({"a":"x\"})",
      R"({"a":"\)",
      R"({"a":[})",
      R"({}})",
      R"({"tables":{"t":[{"a":1}]}}]})",
  };
  for (const std::string& text : cases) EXPECT_FALSE(splitStudy(text)) << text;
}

}  // namespace
}  // namespace vamsu::app
