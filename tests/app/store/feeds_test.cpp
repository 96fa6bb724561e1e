/*
 * Opens a store with an exam in it and looks at both ends of the feeds: what leaves over the
 * channels and what the home-screen data holds. The fixture answers the notification and widget
 * channels itself and notes each method name, so an empty list after settling means no call was
 * made. The rounding test calls widgetData directly and feeds it the weekly goal through a
 * callback.
 */
#include <gtest/gtest.h>

#include "app/data/feeds/Reminders.h"
#include "app/data/feeds/WidgetData.h"
#include "tests/app/store/LockFixture.h"

// The reminder and home-screen feeds over the real store: their data, and
// that nothing is ever sent on this platform.
namespace vamsu::app {
namespace {

class FeedsTest : public LockMirror {
 protected:
  void SetUp() override {
    LockMirror::SetUp();
    for (const char* channel : {channels::kNotifications, channels::kWidget}) {
      messenger.setHandler(channel, [this](const std::string& method, const Json&, Responder r) {
        sent.push_back(method);
        r(Json(true));
      });
    }
  }
  std::vector<std::string> sent;
};

TEST_F(FeedsTest, NeitherFeedSendsAnythingHere) {
  // An exam far ahead gives the feeds something to report, so silence does not come from a lack of
  // data.
  open(Json{{"grade_items", {{{"id", "t"}, {"course_id", "wis"}, {"name", "Toets"}, {"date", "2099-01-05"}}}}});
  RemindersSync reminders(*store, store->figures(), store->clock(), memory);
  WidgetSync widget(*store, store->figures(), store->choice(), store->focus(), store->lockBridge(),
                    [] { return std::optional<std::int64_t>(90); });
  await(reminders.attach());
  widget.attach();
  EXPECT_FALSE(await(reminders.plan(true, true)));
  await(widget.push());
  settle();
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(memory.read("herinneringen"));
}

TEST_F(FeedsTest, TheWidgetRoundsTheWeeklyGoalToHoursFromHalfAnHour) {
  open(Json{{"grade_items", {{{"id", "t"}, {"course_id", "wis"}, {"name", "Toets"}, {"date", "2099-01-05"},
                              {"start_time", "10:00"}}}}});
  struct Case {
    std::optional<std::int64_t> goal;
    Json expected;  // null: no goal keys
  };
  // Goals are minutes: 90 is 1.5 hours and becomes 120, 150 is 2.5 hours and becomes 180. Below
  // half an hour the goal stays as it is, so 20 does not vanish to 0. Zero and no goal both leave
  // the keys out.
  for (const Case& c : {Case{20, 20}, Case{90, 120}, Case{150, 180}, Case{0, nullptr}, Case{std::nullopt, nullptr}}) {
    SCOPED_TRACE(c.goal.value_or(-1));
    const Json data = widgetData(*store, store->figures(), store->choice(), store->focus(), store->lockBridge(), [&] { return c.goal; });
    EXPECT_EQ(data.contains("weekdoel") ? data["weekdoel"] : Json(nullptr), c.expected);
    EXPECT_EQ(data.contains("weekdoelWeek"), !c.expected.is_null());
  }
  // Without a goal callback the rest is still built; "tijd" counts minutes from midnight, so 10:00
  // gives 600.
  const Json data = widgetData(*store, store->figures(), store->choice(), store->focus(), store->lockBridge(), nullptr);
  EXPECT_EQ(data["stand"], "focus");
  EXPECT_EQ(data["toetsen"], (Json::array({Json{{"naam", "Toets Wiskunde"}, {"datum", "2099-01-05"}, {"tijd", 600}}})));
  EXPECT_EQ(data["vakken"], (Json::array({Json{{"id", "wis"}, {"licht", 0xFF3A6CC2u}, {"donker", 0xFF84B2EEu}}})));
  EXPECT_EQ(data["zonderAlgemeen"], true);
  EXPECT_FALSE(data.contains("tikAan"));
}

}  // namespace
}  // namespace vamsu::app
