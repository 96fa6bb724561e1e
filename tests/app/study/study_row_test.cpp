/*
 * Holds rows to the behaviour of the general JSON library, for rows read from a study's text and
 * rows made from a Json value alike. The sample texts run through both routes, and values, size,
 * written text and equality must agree. The other tests fix how columns are looked up, what makes
 * two rows differ and which values can become a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyRow.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// One row as the file's reader makes it, from the text of its object.
Row readFromFile(const std::string& object) {
  // Wraps the object in a study with one table, so that the file's own reader makes the row. The
  // study is gone on return, so the row must stay usable without it.
  const Study study = parseStudy(R"({"tables":{"t":[)" + object + "]}}");
  return study.rows("t").at(0);
}

// Rows of every kind of value, known and unknown columns, and lengths past
// what one byte of a length holds.
std::vector<std::string> rowTexts() {
  const std::string longKey(200, 'k');
  const std::string longText(300, 'x');
  // The third row has both ends of the 64-bit range, the lowest signed and the highest unsigned
  // number. The fourth has 6.0 and -0.0, which must stay floating and keep their sign when
  // written.
  return {
      R"({})",
      R"({"id":"gwzaayjym80","created_at":"2024-06-10T06:13:20.000Z","minutes":25,"course_id":null})",
      R"({"a":true,"b":false,"c":null,"d":-7,"e":-9223372036854775808,"f":18446744073709551615,"g":0})",
      R"({"weight":6.0,"grade":-0.0,"ec":7.5,"big":1e300,"small":1e-7})",
      R"({"":"empty key","s":"","u":"\u00e9\ud83d\ude00 \"quoted\" \\ \n\t\u0001"})",
      R"({"list":[1,2.0,"x",[],{}],"object":{"nested":{"deep":[null,true]}},"empty":[],"none":{}})",
      "{\"" + longKey + "\":\"" + longText + "\",\"id\":1}",
  };
}

TEST(StudyRow, EveryValueReadsWritesAndComparesAsTheGeneralLibraryHasIt) {
  for (const std::string& text : rowTexts()) {
    // Cut short because the last row alone is over 500 characters.
    SCOPED_TRACE(text.substr(0, 80));
    const Json general = Json::parse(text);
    const Row fromFile = readFromFile(text);
    const Row fromValue = makeRow(general);
    EXPECT_EQ(fromFile->json(), general);
    EXPECT_EQ(fromValue->json(), general);
    // The file's reader and the edits make the same row: a table read again
    // with rows an edit made compares equal, and nothing is read twice.
    EXPECT_TRUE(*fromFile == *fromValue);
    EXPECT_EQ(fromFile->size(), general.size());
    // The row's own writer and the general one get the same arguments, so any difference lies in
    // how the row stores its values.
    for (const int indent : {-1, 2}) {
      std::string written;
      fromFile->appendJson(written, indent, 3);
      std::string expected;
      appendJson(expected, general, indent, 3);
      EXPECT_EQ(written, expected) << "indent " << indent;
    }
  }
}

TEST(StudyRow, ColumnsAreFoundByNameAndAbsentIsNotNull) {
  const Row row = readFromFile(R"({"id":"s1","course_id":null,"eigen":"x","minutes":25,"id2":3})");
  // find tells a stored null from an absent column; operator[] gives a null cell for both.
  ASSERT_TRUE(row->find("course_id"));
  EXPECT_TRUE(row->find("course_id")->isNull());
  EXPECT_FALSE(row->find("task_id"));
  EXPECT_TRUE((*row)["task_id"].isNull());
  EXPECT_EQ((*row)["eigen"].text(), "x");
  // A whole number keeps its kind even though number() hands it out as a double.
  EXPECT_EQ((*row)["minutes"].kind(), Cell::Kind::whole);
  EXPECT_EQ((*row)["minutes"].number(), 25.0);
  EXPECT_EQ(idText((*row)["id2"]), "3");
  std::vector<std::string> keys;
  // Columns come in stored order, with the unfamiliar "eigen" still between the others.
  row->forEach([&](std::string_view key, const Cell&) { keys.emplace_back(key); });
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "course_id", "eigen", "minutes", "id2"}));
}

TEST(StudyRow, RowsDifferInAnyValueTheirKindOrTheirOrder) {
  const Row row = makeRow(Json{{"id", "a"}, {"minutes", 5}});
  // Signed and unsigned 5 are the same whole number; the floating 5.0 below is not.
  EXPECT_TRUE(*row == *makeRow(Json{{"id", "a"}, {"minutes", 5u}}));
  // Each of these differs from the row in one respect. An extra column counts even when its value
  // is null.
  for (const Json& other : {Json{{"id", "a"}, {"minutes", 5.0}}, Json{{"minutes", 5}, {"id", "a"}},
                            Json{{"id", "a"}, {"minutes", 6}}, Json{{"id", "a"}, {"minutes", 5}, {"x", nullptr}},
                            Json{{"id", "b"}, {"minutes", 5}}, Json{{"id", "a"}, {"minutes", Json::array({5})}}}) {
    EXPECT_FALSE(*row == *makeRow(other)) << other.dump();
  }
  // Lists are compared by what they contain, as two separately built rows show.
  const Row nested = makeRow(Json{{"list", Json::array({1, 2})}});
  EXPECT_TRUE(*nested == *makeRow(Json{{"list", Json::array({1, 2})}}));
  EXPECT_FALSE(*nested == *makeRow(Json{{"list", Json::array({1, 3})}}));
}

TEST(StudyRow, OnlyAnObjectIsARow) {
  // Null is the one exception and makes a row without columns.
  EXPECT_EQ(makeRow(Json())->size(), 0u);
  for (const Json& value : {Json(5), Json("x"), Json::array({1})}) {
    EXPECT_THROW(makeRow(value), std::invalid_argument) << value.dump();
  }
}

}  // namespace
}  // namespace vamsu::app
