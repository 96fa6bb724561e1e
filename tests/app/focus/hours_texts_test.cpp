/*
 * Checks the text, goal minutes and progress that activityHours gives for time spent against a
 * weekly goal, in four languages.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/data/focusmodel/HoursTexts.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

// Tear-down runs even when a test stops early, so the language does not carry over to the next
// one.
class HoursTexts : public ::testing::Test {
 protected:
  void TearDown() override { useAppLocale("nl"); }
};

TEST_F(HoursTexts, TimeAgainstTheWeeklyGoalInEachLanguage) {
  struct Case {
    const char* language;
    std::int64_t minutes;
    std::optional<double> goal;
    bool week;
    ActivityHours expected;
  };
  // A goal of 2.5 hours is 150 minutes, and 90 / 150 gives 0.6. At 200 minutes the progress stops
  // at 1.0 while the text shows the real time. The 0.004 hours are 0.24 minutes, which rounds to
  // none.
  const Case cases[] = {
      {"nl", 90, 2.5, true, {"1 u 30 van 2,5 u", 150, 0.6}},
      {"en", 90, 2.5, true, {"1 h 30 of 2.5 h", 150, 0.6}},
      {"fr", 90, 2.5, true, {"1 h 30 sur 2,5 h", 150, 0.6}},
      {"de", 90, 2.5, true, {"1 Std. 30 von 2,5 Std.", 150, 0.6}},
      {"nl", 200, 2.5, true, {"3 u 20 van 2,5 u", 150, 1.0}},
      {"nl", 0, 2, true, {"0 u van 2 u", 120, 0.0}},
      {"de", 0, std::nullopt, true, {"0 Std.", 0, 0.0}},
      {"nl", 45, std::nullopt, true, {"45 min", 0, 0.0}},
      // All time shows no goal; a goal that rounds to no minute is none.
      {"nl", 90, 2.5, false, {"1 u 30", 0, 0.0}},
      {"nl", 30, 0.004, true, {"30 min", 0, 0.0}},
      {"nl", 30, 0.0, true, {"30 min", 0, 0.0}},
      {"nl", 30, std::numeric_limits<double>::quiet_NaN(), true, {"30 min", 0, 0.0}},
  };
  for (const Case& c : cases) {
    useAppLocale(QString::fromLatin1(c.language));
    EXPECT_EQ(activityHours(c.minutes, c.goal, c.week), c.expected) << c.language << " " << c.minutes;
  }
}

}  // namespace
}  // namespace vamsu::app
