/*
 * Checks how timetable events from a feed are merged into the stored rows of a study. Each test
 * builds a Study from Json rows, passes it with a list of feed events through merge, and looks at
 * the edit that comes back, or at its absence when nothing has to be written. Rows and events are
 * paired by external_id and key, so those two must agree in the test data.
 */
#include <gtest/gtest.h>

#include "app/data/rooster/RoosterMerge.h"
#include "platform/json/Json.h"

// The timetable merge: rows of source "rooster" follow the feed, a row
// written by hand never changes, and an unchanged feed writes nothing.
namespace vamsu::app {
namespace {

const QDateTime kNow(QDate(2024, 9, 2), QTime(12, 0));

Rows rowsOf(const Json& list) {
  Rows rows;
  for (const Json& row : list) rows.push_back(makeRow(row));
  return rows;
}

// One course with code ABC is the default, so a test that does not care about courses can pass
// events alone.
Study study(const Json& events, const Json& courses = Json::array({Json{{"id", "abc"}, {"code", "ABC"}}})) {
  Study s;
  s.put("programs", rowsOf(Json::array({Json{{"id", "p"}}})));
  s.put("courses", rowsOf(courses));
  s.put("events", rowsOf(events));
  return s;
}

RoosterEvent event(const char* key, const char* title, const char* date = "2024-09-04") {
  return RoosterEvent{key, title, date, QStringLiteral("09:00:00"), QStringLiteral("10:00:00"), std::nullopt,
                      "lecture", ""};
}

std::optional<StudyEdit> merge(const Study& s, const std::vector<RoosterEvent>& events) {
  int n = 0;
  // The counter starts again at each merge, so the first row a merge adds has the id "id1",
  // whatever earlier merges did.
  return mergeRooster(s, events, kNow, 0, [&n] { return "id" + std::to_string(++n); });
}

// The start is written without seconds while event gives 09:00:00, which lets the tests see that
// both forms count as equal. Two rows made with the same key also share their id.
Json row(const char* key, const char* date, const char* source = "rooster") {
  return Json{{"id", std::string("r-") + key}, {"title", "Oud"}, {"date", date}, {"start_time", "09:00"},
              {"source", source}, {"external_id", key}, {"course_id", nullptr}};
}

TEST(RoosterMerge, ACourseCodeMatchesAsAWholeCodeLongestFirst) {
  const Json courses = Json::array({Json{{"id", "abc"}, {"code", "ABC"}}, Json{{"id", "abc1"}, {"code", " ABC1 "}},
                                    Json{{"id", "ab"}, {"code", "AB"}}});
  struct Case {
    const char* title;
    Json course;
  };
  // ABC matches up to the hyphen and in lower case, but not inside ABCD or XABC. ABC1 is found
  // despite the spaces stored around its code and wins over ABC, which stands earlier in the
  // course list. AB is a stored code too, yet a title holding it gets no course: two letters are
  // too few to match on.
  for (const Case& c : {Case{"ABC-college", "abc"}, Case{"abc", "abc"}, Case{"ABCD", nullptr},
                        Case{"XABC", nullptr}, Case{"ABC1 en ABC", "abc1"}, Case{"AB werkgroep", nullptr}}) {
    SCOPED_TRACE(c.title);
    const auto edit = merge(study(Json::array(), courses), {event("k", c.title)});
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->tables.rows("events")[0]->json()["course_id"], c.course);
  }
}

TEST(RoosterMerge, RowsThatLeftTheFeedGoWithinTheWindowAndHandWrittenRowsStay) {
  // The row of 1 July lies before the window and stays although the feed lacks it; the one of 3
  // September lies inside and goes. Of the two rows with key "kept" the first is updated and the
  // second removed. The "hand" row is missing from the feed as well, but its source protects it.
  const Study s = study(Json::array({row("gone-before", "2024-07-01"), row("gone-inside", "2024-09-03"),
                                     row("kept", "2024-09-04"), row("kept", "2024-09-05"),
                                     row("mine", "2024-09-04", "hand")}));
  // The window starts at the feed's first event (1 Sep), not before 3 Aug.
  const auto edit = merge(s, {event("kept", "Nieuw"), event("first", "Eerste", "2024-09-01")});
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->removed, 2u) << "the one inside the window and the second row of a key";
  std::vector<std::string> ids;
  for (const Row& r : edit->tables.rows("events")) ids.push_back(r->json()["id"].get<std::string>());
  EXPECT_EQ(ids, (std::vector<std::string>{"r-gone-before", "r-kept", "r-mine", "id1"}));
  // The updated row keeps its id and its place in the list, while title and end time come from the
  // feed.
  const Json kept = edit->tables.rows("events")[1]->json();
  EXPECT_EQ(kept["title"], "Nieuw");
  EXPECT_EQ(kept["end_time"], "10:00:00");
  EXPECT_TRUE(kept.contains("updated_at"));
}

TEST(RoosterMerge, TheSameFeedTwiceWritesNothingAndAChosenCourseStays) {
  const std::vector<RoosterEvent> events{event("a", "ABC hoorcollege")};
  const auto first = merge(study(Json::array()), events);
  ASSERT_TRUE(first);
  EXPECT_FALSE(merge(first->tables, events)) << "a start without seconds equals one with them";
  // Everything the feed would change is already equal here, so the only difference left is the
  // course: the title would match "abc", but the row's own "zelf" must hold and cause no edit.
  Json chosen = row("a", "2024-09-04");
  chosen["title"] = "ABC hoorcollege";
  chosen["end_time"] = "10:00";
  chosen["course_id"] = "zelf";
  EXPECT_FALSE(merge(study(Json::array({chosen})), events));
  EXPECT_FALSE(merge(study(Json::array()), {})) << "an empty feed removes nothing";
}

}  // namespace
}  // namespace vamsu::app
