/*
 * Exercises the sheets in which a task or event is made, changed or deleted, from the tap or key
 * press through to the stored row. A test hands its tables to the harness before start, opens a
 * sheet, and settles before it looks for the top sheet or reads what was stored. The helpers below
 * supply one known task and open the task sheet. Checks on stored columns matter as much as those
 * on the screen, since a save may write only what the user changed.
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
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/TaskSheet.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// ---- task and event sheets -------------------------------------------------

Json withTask(Json tables) {
  // Priority, due date and kind are all filled in, so that a test can change or clear each of
  // them. There is no updated_at, so the first real change has to add it.
  tables["tasks"] = {Json{{"id", "t1"},
                          {"title", "Hoofdstuk 3"},
                          {"course_id", "c1"},
                          {"due_date", "2024-06-12"},
                          {"priority", "medium"},
                          {"kind", "study"},
                          {"done", false},
                          {"created_at", "2024-06-01T10:00:00.000Z"}}};
  return tables;
}

// With a task in args the sheet edits it; with empty args it makes a new one. Settling comes first
// because the sheet is looked up as the top one, and callers assert the result before using it.
TaskSheet* openTask(ScreenHarness& screen, const TaskSheetArgs& args) {
  openTaskSheet(screen.place(), args);
  screen.settle();
  return topSheet<TaskSheet>(screen);
}

TEST(TaskSheetTest, TextsAndChoicesAreDutchInEveryLanguage) {
  // The app runs in German, so a label that followed the app's language would fail the Dutch
  // expectations below.
  ScreenHarness screen(ScreenSetup{kPhoneSize, Brightness::Light, QStringLiteral("de")});
  screen.study(twoCourses());
  screen.start();
  auto* sheet = openTask(screen, {});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Nieuwe taak"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(sheet->titleField())->placeholderText(), QStringLiteral("Wat moet er gebeuren?"));
  QStringList priorities, kinds;
  for (const auto& o : sheet->priorityChoice()->options()) priorities << o.label;
  for (const auto& o : sheet->kindChoice()->options()) kinds << o.label;
  EXPECT_EQ(priorities, (QStringList{"Hoog", "Normaal", "Laag"}));
  EXPECT_EQ(kinds, (QStringList{"Leren", "Opgaven", "Regelen", "Herhalen"}));
  EXPECT_EQ(sheet->priorityChoice()->value(), QVariant(QStringLiteral("medium")));
}

TEST(TaskSheetTest, SavesOnlyWhatChanged) {
  ScreenHarness screen;
  screen.study(withTask(twoCourses()));
  screen.start();
  const Task task = screen.store().tasks()->front();
  // Read before the sheet opens and compared byte for byte after the save: saving without a change
  // has to close the sheet and leave the file alone, not even setting a new update moment.
  const QByteArray untouched = testing::readBytes(screen.folder.studyFile());

  auto* sheet = openTask(screen, {.task = task});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Taak"));
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(topSheet<TaskSheet>(screen), nullptr);
  EXPECT_EQ(testing::readBytes(screen.folder.studyFile()), untouched);

  // Each change on its own writes its column and the moment of the change.
  const struct {
    // Serves both as the label in a failure and as the column whose new value is checked.
    const char* what;
    std::function<void(TaskSheet*)> change;
    // The complete set of columns that may differ, so a sheet that also wrote an untouched field
    // would fail.
    std::set<std::string> columns;
    Json value;
  } cases[] = {
      {"priority", [](TaskSheet* s) { tap(s->priorityChoice()->chip(QStringLiteral("high"))); },
       {"priority", "updated_at"}, "high"},
      {"due_date", [](TaskSheet* s) { tap(s->dueField()->pickBox()->clearButton()); },
       {"due_date", "updated_at"}, nullptr},
      // The chosen kind tapped again is no kind.
      {"kind", [](TaskSheet* s) { tap(s->kindChoice()->chip(QStringLiteral("study"))); }, {"kind", "updated_at"}, nullptr},
  };
  for (const auto& c : cases) {
    // A moment later, so each change has its own update moment.
    screen.advance(std::chrono::seconds(1));
    // The cases build on each other in one row: when the kind is cleared, the priority is already
    // high and the due date gone. Both the row and the task are therefore read again for each
    // case, so that only the latest change counts as a difference.
    const Json before = storedRow(screen, "tasks", "t1");
    sheet = openTask(screen, {.task = screen.store().tasks()->front()});
    ASSERT_TRUE(sheet);
    c.change(sheet);
    save(sheet->frame());
    screen.settle();
    const Json after = storedRow(screen, "tasks", "t1");
    EXPECT_EQ(changedColumns(before, after), c.columns) << c.what;
    EXPECT_EQ(after[c.what], c.value) << c.what;
  }
}

TEST(TaskSheetTest, ATitleOfSpacesIsNotSavedAndTheChosenPriorityStays) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  auto* sheet = openTask(screen, {});
  ASSERT_TRUE(sheet);
  // Medium is already chosen for a new task, and tapping it again keeps it. Kind behaves
  // differently: there a second tap clears the choice.
  tap(sheet->priorityChoice()->chip(QStringLiteral("medium")));
  EXPECT_EQ(sheet->values().priority, QStringLiteral("medium"));
  QTest::keyClicks(sheet->titleField(), QStringLiteral("   "));
  // Return in the title field submits the sheet, as a filled-in title would show. With only spaces
  // nothing is stored, the same sheet stays open and no error appears.
  QTest::keyClick(sheet->titleField(), Qt::Key_Return);
  screen.settle();
  EXPECT_EQ(topSheet<TaskSheet>(screen), sheet);
  EXPECT_FALSE(sheet->frame()->error());
  EXPECT_TRUE(screen.folder.stored()["tasks"].empty());
}

TEST(TaskSheetTest, ANewEventFromANewTaskOpensOnItsDueDate) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  // The date differs from the 10 June that a new event gets by itself, so finding 20 June in the
  // event sheet proves that it was passed on.
  auto* sheet = openTask(screen, {.due = QDate(2024, 6, 20)});
  ASSERT_TRUE(sheet);
  tap(sheet->newEventButton());
  screen.settle();
  EXPECT_EQ(topSheet<TaskSheet>(screen), nullptr);
  auto* event = topSheet<EventSheet>(screen);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->dateField()->value(), QDate(2024, 6, 20));
}

TEST(EventSheetTest, ANewEventIsALectureTodayWithoutTimes) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  // No date is given, so the sheet has to fill in 10 June 2024 itself, and the stored row must
  // carry that same day. The times are left alone and have to be stored as null.
  EventSheet::show(screen.place(), std::nullopt);
  screen.settle();
  auto* sheet = topSheet<EventSheet>(screen);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Nieuwe afspraak"));
  EXPECT_EQ(sheet->dateField()->value(), QDate(2024, 6, 10));
  QTest::keyClicks(sheet->titleField(), QStringLiteral("Hoorcollege"));
  save(sheet->frame());
  screen.settle();
  const Json events = screen.folder.stored()["events"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "lecture");
  EXPECT_EQ(events[0]["date"], "2024-06-10");
  EXPECT_EQ(events[0]["start_time"], nullptr);
  EXPECT_EQ(events[0]["end_time"], nullptr);
}

// ---- deletions offered back ------------------------------------------------

TEST(TaskSheetTest, ADeletedTaskOrEventComesBackWhole) {
  ScreenHarness screen;
  Json tables = withTask(twoCourses());
  tables["events"] = {Json{{"id", "e1"}, {"title", "College"}, {"date", "2024-06-11"}, {"kind", "lecture"},
                           {"created_at", "2024-06-01T10:00:00.000Z"}}};
  screen.study(tables);
  screen.start();
  // The store is read inside the lambda, so the row is fetched when the helper opens the sheet.
  // The task goes through its edit sheet and the event through openItem; both run in the same app,
  // one after the other.
  expectDeletedAndRestored(screen, "tasks", [&] { openTaskSheet(screen.place(), {.task = screen.store().tasks()->front()}); });
  expectDeletedAndRestored(screen, "events", [&] { openItem(screen.place(), screen.store().events()->front()); });
}

}  // namespace
}  // namespace vamsu::app
