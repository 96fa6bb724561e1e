/*
 * Drives the result sheet through a ScreenHarness: each test stores a study with one grade item,
 * opens the sheet on it, acts with key presses and taps, and checks the stored rows. The first
 * test types a grade and later a final grade for the course, the second passes an item with one
 * button. The settle calls between acting and checking matter, as sheets open and close in that
 * time.
 */
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/ResultSheet.h"
#include "app/ui/sheets/SheetForm.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// Lays item over a full default row, so a test names just the fields it cares about: kind replaces
// the default, weight is added. Rows already in grade_items are replaced, which makes g1 the front
// item.
Json withItem(Json tables, Json item) {
  Json base{{"id", "g1"}, {"course_id", "c1"}, {"name", "Tentamen"}, {"kind", "exam"}, {"attempt", 1},
            {"date", "2024-06-03"}, {"created_at", "2024-06-01T10:00:00.000Z"}};
  for (const auto& [k, v] : item.items()) base[k] = v;
  tables["grade_items"] = {base};
  return tables;
}

// ---- result sheet ------------------------------------------------------------

TEST(ResultSheetTest, AGradeTypedWithACommaAndTheFinalGradeOfTheCourse) {
  ScreenHarness screen;
  screen.study(withItem(twoCourses(), Json{{"weight", 100}}));
  screen.start();
  openItem(screen.place(), screen.store().gradeItems()->front());
  screen.settle();
  auto* sheet = topSheet<ResultSheet>(screen);
  ASSERT_TRUE(sheet);
  // Letters do nothing.
  QTest::keyClicks(sheet->gradeField(), QStringLiteral("zeven"));
  QTest::keyClick(sheet->gradeField(), Qt::Key_Return);
  screen.settle();
  // The same pointer means the refused Return neither closed nor replaced the sheet.
  EXPECT_EQ(topSheet<ResultSheet>(screen), sheet);
  qobject_cast<QLineEdit*>(sheet->gradeField())->clear();
  // Spaces around the grade and a decimal comma must still end as the number 7.5.
  QTest::keyClicks(sheet->gradeField(), QStringLiteral(" 7,5 "));
  QTest::keyClick(sheet->gradeField(), Qt::Key_Return);
  screen.settle();
  EXPECT_EQ(topSheet<ResultSheet>(screen), nullptr);
  EXPECT_EQ(storedRow(screen, "grade_items", "g1")["grade"], 7.5);

  // The same item, its grade taken back: the course's final grade instead.
  screen.store().edit("grade_items", "g1", Json{{"grade", nullptr}});
  screen.settle();
  openItem(screen.place(), screen.store().gradeItems()->front());
  screen.settle();
  // The first sheet has closed, so its old pointer must not be used again.
  sheet = topSheet<ResultSheet>(screen);
  ASSERT_TRUE(sheet && sheet->finalChoice());
  tap(sheet->finalChoice()->chip(true));
  EXPECT_TRUE(sheet->finalMode());
  EXPECT_FALSE(sheet->missedButton()->isVisible());
  QTest::keyClicks(sheet->gradeField(), QStringLiteral("6,8"));
  save(sheet->frame());
  screen.settle();
  const Json course = storedRow(screen, "courses", "c1");
  EXPECT_EQ(course["final_grade"], 6.8);
  EXPECT_EQ(course["final_attempt"], 1);
  // The final grade went to the course row; the item itself must stay without a grade.
  EXPECT_EQ(storedRow(screen, "grade_items", "g1")["grade"], nullptr);
}

TEST(ResultSheetTest, APassFailItemHasTwoButtonsAndNoSave) {
  ScreenHarness screen;
  screen.study(withItem(twoCourses(), Json{{"kind", "assignment"}, {"absent", true}}));
  screen.start();
  // Marked missed, it no longer asks for a result: the sheet is opened
  // by hand, as a pass/fail item shows it.
  ResultSheet* sheet = nullptr;
  const GradeItem item = screen.store().gradeItems()->front();
  // The builder hands the sheet out through the captured pointer, which stays null if the builder
  // never runs.
  showSheet(screen.place(), [&](QWidget* parent) { return sheet = new ResultSheet(item, parent); });
  screen.settle();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->frame()->saveButton(), nullptr);
  EXPECT_EQ(sheet->gradeField(), nullptr);
  ASSERT_TRUE(sheet->passedButton() && sheet->failedButton());
  tap(qobject_cast<PrimaryButton*>(sheet->passedButton())->pressable());
  screen.settle();
  const Json row = storedRow(screen, "grade_items", "g1");
  EXPECT_EQ(row["passed"], true);
  // The row began with absent set to true, so passing must also take that mark away.
  EXPECT_EQ(row.value("absent", Json()), nullptr);  // absent or null
  EXPECT_EQ(topRoute(screen), nullptr);
}

}  // namespace
}  // namespace vamsu::app
