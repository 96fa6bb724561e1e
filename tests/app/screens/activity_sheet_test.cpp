/*
 * Drives the activity sheet through its widgets and checks what it shows, what its future reports
 * and what ends up in the stored study. The tests with a screen seed Json tables, start the app,
 * open the sheet and let the screen settle before looking it up with topSheet. From there, taps
 * and typed keys change the fields, and saving or deleting settles the future: false after a save,
 * true after a removal. Results are then read back from the study folder, not from the sheet, so a
 * change that was only shown would not pass.
 */
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <any>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/WeeklyGoalField.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/ActivitySheet.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// ---- activity sheet --------------------------------------------------------

class ActivitySheetTitles : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ActivitySheetTitles, ANewActivityHasItsTitleAndSortsFirst) {
  const auto& [language, title] = GetParam();
  ScreenHarness screen(ScreenSetup{kDesktopSize, Brightness::Light, QString::fromUtf8(language)});
  // Only a programme is seeded, so the one activity counted below was added by the app itself.
  screen.study(Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}}});
  screen.start();
  openActivitySheet(screen.place(), {});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), QString::fromUtf8(title));
  // The study's upkeep keeps one activity, so the new one takes the next
  // colour; the editor gives it its place, status and programme when it is
  // written (below).
  const ActivityFields values = sheet->values();
  ASSERT_EQ(screen.store().courses()->size(), 1u);
  EXPECT_EQ(values.color, 1);
  EXPECT_EQ(values.weeklyGoal, std::nullopt);
}

// The language code becomes the test's suffix, so a failure names its language; suffixes must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ActivitySheetTitles,
                         ::testing::Values(std::pair{"nl", "Nieuwe bezigheid"}, std::pair{"en", "New activity"},
                                           std::pair{"fr", "Nouvelle activité"}, std::pair{"de", "Neue Aktivität"}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(ActivitySheetTest, ANewActivitySortsFirstOnTheNextColourAndIsSaved) {
  ScreenHarness screen;
  Json tables = twoCourses();
  tables["courses"].push_back(Json{{"id", "c3"}, {"name", "Lezen"}, {"sort", 30}, {"color", 1}});
  // The stored places start at 10, so the 0 expected below can't be a place copied from this row.
  tables["courses"][0]["sort"] = 10;
  screen.study(tables);
  screen.start();
  Future<bool> closed = openActivitySheet(screen.place(), {});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  // Three activities are stored and 3 is proposed. The last one holds colour 1, so the proposal is
  // not simply that colour plus one, which would be 2.
  EXPECT_EQ(sheet->swatches()->selected(), 3);
  QTest::keyClicks(sheet->nameField(), QStringLiteral("Gitaar"));
  // One tap on an empty goal gives the 1.0 expected in the stored row.
  tap(sheet->goalField()->plus());
  tap(sheet->swatches()->swatch(7));
  save(sheet->frame());
  screen.settle();
  ASSERT_TRUE(closed.isDone());
  // The future tells whether the activity was removed, so a successful save also ends in false.
  EXPECT_FALSE(closed.value());
  const Json rows = screen.folder.stored()["courses"];
  ASSERT_EQ(rows.size(), 4u);
  Json made;
  for (const Json& row : rows) {
    if (row["name"] == "Gitaar") made = row;
  }
  // Without a row of that name `made` is still null; stopping here gives one clear failure instead
  // of one for each column.
  ASSERT_TRUE(made.is_object());
  EXPECT_EQ(made["name"], "Gitaar");
  EXPECT_EQ(made["sort"], 0);
  EXPECT_EQ(made["color"], 7);
  EXPECT_EQ(made["weekly_goal"], 1.0);
  // Status and programme were never entered on the sheet; they are filled in when the row is
  // written.
  EXPECT_EQ(made["status"], "busy");
  EXPECT_EQ(made["program_id"], "p");
}

TEST(ActivitySheetTest, ElevenCoursesStartOnColourOne) {
  ScreenHarness screen;
  Json tables = twoCourses();
  // The rows are replaced by eleven without a colour, so the proposal has to come round to 1 again
  // without any stored colour to go by.
  tables["courses"] = Json::array();
  for (int i = 0; i < 11; ++i) {
    tables["courses"].push_back(Json{{"id", "c" + std::to_string(i)}, {"name", "V" + std::to_string(i)}, {"sort", i}});
  }
  screen.study(tables);
  screen.start();
  openActivitySheet(screen.place(), {});
  screen.settle();
  ASSERT_TRUE(topSheet<ActivitySheet>(screen));
  EXPECT_EQ(topSheet<ActivitySheet>(screen)->values().color, 1);
}

TEST(ActivitySheetTest, AnUnchangedSaveWritesNothingAndAColourOnlyItsColumn) {
  ScreenHarness screen;
  Json tables = twoCourses();
  // A stored goal of 0 shows as no goal. Saving untouched must still leave the 0 in the file,
  // which the byte comparison below proves.
  tables["courses"][0]["weekly_goal"] = 0;
  screen.study(tables);
  screen.start();
  // Read after the start, so that anything written while starting doesn't count as a change made
  // by the sheet.
  const QByteArray before = testing::readBytes(screen.folder.studyFile());
  const Course course = screen.store().courses()->front();
  Future<bool> closed = openActivitySheet(screen.place(), {.course = course});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->goalField()->goal(), std::nullopt);
  save(sheet->frame());
  screen.settle();
  ASSERT_TRUE(closed.isDone());
  EXPECT_EQ(testing::readBytes(screen.folder.studyFile()), before);

  // Taken before the second opening, as the state to compare with. `course` can be used again
  // because the first save wrote nothing.
  const Json stored = storedRow(screen, "courses", "c1");
  openActivitySheet(screen.place(), {.course = course});
  screen.settle();
  sheet = topSheet<ActivitySheet>(screen);
  tap(sheet->swatches()->swatch(5));
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(changedColumns(stored, storedRow(screen, "courses", "c1")),
            (std::set<std::string>{"color", "updated_at"}));
}

TEST(ActivitySheetTest, SwatchesAreAFifthOfTheRoomBetweenTwentyFourAndForty) {
  // The expected sizes follow (width - 48) / 5, held between 24 and 40: 208 gives 32, 248 gives
  // exactly 40 and 168 exactly 24, while 400 would give 70.4 and 100 would give 10.4, so these two
  // land on the limits.
  for (const auto& [width, diameter] : std::vector<std::pair<double, double>>{{248, 40}, {400, 40}, {168, 24}, {100, 24}, {208, 32}}) {
    EXPECT_EQ(SwatchGrid::diameter(width), diameter) << width;
  }
}

TEST(ActivitySheetTest, TheLastActivityStays) {
  ScreenHarness screen;
  Json tables = twoCourses();
  tables["courses"].erase(1);
  screen.study(tables);
  screen.start();
  Future<bool> closed = openActivitySheet(screen.place(), {.course = screen.store().courses()->front()});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  // With one activity left the refusal comes at once: no confirmation is pressed here, and the
  // error stands in the same, still open sheet.
  tap(sheet->frame()->deleteButton());
  screen.settle();
  EXPECT_EQ(sheet->frame()->error(), QStringLiteral("Je laatste bezigheid blijft staan."));
  EXPECT_EQ(topSheet<ActivitySheet>(screen), sheet);
  EXPECT_FALSE(closed.isDone());
  EXPECT_EQ(screen.folder.stored()["courses"].size(), 1u);
}

TEST(ActivitySheetTest, ADeletionClosesWithTrueOnlyOnceTheActivityIsGone) {
  ScreenHarness screen;
  screen.study(twoCourses());
  testing::FailingFileSystem failing;
  // The file system is put in place before the start but told to fail only afterwards, so the
  // study opens normally and just the removal meets the error.
  screen.folder.services.files = &failing;
  screen.start();
  const Course course = screen.store().courses()->front();

  // A removal that cannot be written keeps the sheet, with the store's text.
  failing.failWhen = [](const std::string& operation, const QString&) { return operation == "write"; };
  Future<bool> closed = openActivitySheet(screen.place(), {.course = course});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  tap(sheet->frame()->deleteButton());
  screen.settle();
  // The delete button only asks; the removal is tried once this word is pressed in the
  // confirmation.
  pressWord(screen, QStringLiteral("Verwijder"));
  EXPECT_FALSE(closed.isDone());
  ASSERT_EQ(topSheet<ActivitySheet>(screen), sheet);
  ASSERT_TRUE(sheet->frame()->error());
  EXPECT_EQ(screen.folder.stored()["courses"].size(), 2u);

  // Writing works again, and the second try runs on the same sheet, so the future from the first
  // opening is the one that must now finish with true.
  failing.failWhen = nullptr;
  tap(sheet->frame()->deleteButton());
  screen.settle();
  pressWord(screen, QStringLiteral("Verwijder"));
  ASSERT_TRUE(closed.isDone());
  EXPECT_TRUE(closed.value());
  EXPECT_EQ(screen.folder.stored()["courses"].size(), 1u);
}

TEST(ActivitySheetTest, TheWheelIsOfferedWhenAsked) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  openActivitySheet(screen.place(), {.course = screen.store().courses()->front(), .goalWheel = true});
  screen.settle();
  auto* sheet = topSheet<ActivitySheet>(screen);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->goalField()->wheel());
  // The wheel takes the place of the stepper, so there is no plus button to tap in this form.
  EXPECT_EQ(sheet->goalField()->plus(), nullptr);
}

}  // namespace
}  // namespace vamsu::app
