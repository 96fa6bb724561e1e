/*
 * Drives the assessment and date sheets as a user would: the tests seed the study tables, start a
 * ScreenHarness, open a sheet, type or tap, and save. The outcome is judged in storage, where an
 * accepted value is read back as a stored row and a refused save leaves the bytes of the study
 * file as they were. The tables go in before start(), and settle() lets routes and store catch up
 * before the next check.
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
#include "app/ui/sheets/AssessmentSheet.h"
#include "app/ui/sheets/SheetForm.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// Key clicks insert at the cursor, so old text has to go first: typing "6,8" into a field that
// holds 7.5 would otherwise mix the two. A widget that is neither a line nor a text area just gets
// the keys.
void typeInto(QWidget* field, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->clear();
  if (auto* area = qobject_cast<QPlainTextEdit*>(field)) area->clear();
  QTest::keyClicks(field, text);
}

// ---- assessment and date sheets ----------------------------------------------

// Picks a day in a date field's calendar and presses OK.
void pickDate(ScreenHarness& screen, DateField* field, const QDate& day) {
  tap(field->pickBox()->box());
  screen.settle();
  // The calendar opens as a route of its own above the sheet, so this lookup is right only after
  // the settle() before it. A failed ASSERT leaves just this helper, and the calling test runs on.
  Route* route = topRoute(screen);
  ASSERT_TRUE(route);
  auto* calendar = route->findChild<QCalendarWidget*>();
  ASSERT_TRUE(calendar);
  calendar->setSelectedDate(day);
  auto* buttons = route->findChild<QDialogButtonBox*>();
  ASSERT_TRUE(buttons);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  screen.settle();
}

// Makes one row, g1 of course c1, the study's grade item. Fields in item win over the base:
// {"date": ...} adds a date and keeps weight 100, while a "weight" there would replace it.
Json withExam(Json tables, Json item) {
  Json base{{"id", "g1"}, {"course_id", "c1"}, {"name", "Tentamen"}, {"kind", "exam"}, {"attempt", 1},
            {"weight", 100}, {"created_at", "2024-06-01T10:00:00.000Z"}};
  for (const auto& [k, v] : item.items()) base[k] = v;
  tables["grade_items"] = {base};
  return tables;
}

// Without an item the sheet starts a new test, and preset is then the attempt it begins with. The
// result can be null, so callers check it before use.
AssessmentSheet* openAssessment(ScreenHarness& screen, std::optional<GradeItem> item, std::optional<int> preset = {}) {
  AssessmentSheet::show(screen.place(), QStringLiteral("c1"), item, preset);
  screen.settle();
  return topSheet<AssessmentSheet>(screen);
}

TEST(AssessmentSheetTest, ACommaGradeAndAMissedTestAreStoredAsTheyMean) {
  ScreenHarness screen;
  screen.study(withExam(twoCourses(), Json{{"date", "2024-06-03"}}));
  screen.start();
  auto* sheet = openAssessment(screen, screen.store().gradeItems()->front());
  ASSERT_TRUE(sheet);
  typeInto(sheet->gradeField(), QStringLiteral("6,8"));
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(storedRow(screen, "grade_items", "g1")["grade"], 6.8);

  // The item is fetched again after the save, so this sheet starts from the stored 6.8. Choosing
  // "absent" must empty that grade, or the row would hold both a grade and a missed test.
  sheet = openAssessment(screen, screen.store().gradeItems()->front());
  tap(sheet->outcomeChoice()->chip(QStringLiteral("absent")));
  EXPECT_EQ(fieldText(sheet->gradeField()), QString());
  save(sheet->frame());
  screen.settle();
  const Json row = storedRow(screen, "grade_items", "g1");
  EXPECT_EQ(row.value("grade", Json()), nullptr);
  EXPECT_EQ(row["absent"], true);
  EXPECT_EQ(row.value("passed", Json()), nullptr);  // absent or null
}

TEST(AssessmentSheetTest, AWeightOrGradeThatIsNoNumberBlocksTheSave) {
  ScreenHarness screen;
  screen.study(withExam(twoCourses(), Json{{"date", "2024-06-03"}, {"grade", 7.5}}));
  screen.start();
  // Read after start(), so that anything written while starting is already in the bytes compared
  // below.
  const QByteArray before = testing::readBytes(screen.folder.studyFile());
  // Field 0 is the grade and 1 the weight, so "7,5x" goes into the grade and "zes" into the
  // weight.
  for (const auto& [field, text] : std::vector<std::pair<int, const char*>>{{0, "7,5x"}, {1, "zes"}}) {
    auto* sheet = openAssessment(screen, screen.store().gradeItems()->front());
    ASSERT_TRUE(sheet);
    typeInto(field == 0 ? sheet->gradeField() : sheet->weightField(), QString::fromUtf8(text));
    save(sheet->frame());
    screen.settle();
    EXPECT_EQ(topSheet<AssessmentSheet>(screen), sheet) << text;
    EXPECT_EQ(testing::readBytes(screen.folder.studyFile()), before) << text;
    // The refused sheet is still open. It is popped so that the next round works on a fresh sheet
    // as the top route.
    topRoute(screen)->pop();
    screen.settle();
  }
}

TEST(AssessmentSheetTest, AFutureDateHidesTheResultUntilItIsToday) {
  ScreenHarness screen;
  screen.study(withExam(twoCourses(), Json{{"date", "2024-06-20"}}));
  screen.start();
  auto* sheet = openAssessment(screen, screen.store().gradeItems()->front());
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->gradeField()->isVisible());
  EXPECT_FALSE(sheet->outcomeBox()->isVisible());
  EXPECT_TRUE(sheet->weightField()->isVisible());
  // The user picks today in the calendar.
  pickDate(screen, sheet->dateField(), QDate(2024, 6, 10));
  EXPECT_TRUE(sheet->gradeField()->isVisible());
  EXPECT_TRUE(sheet->outcomeBox()->isVisible());
}

// Both parts belong to attempt 1, so a preset of 2 has to give a resit that weighs as much as they
// do together: 40 + 60 = 100.
TEST(AssessmentSheetTest, ALaterAttemptStartsAsAResitWithTheSummedWeight) {
  ScreenHarness screen;
  Json tables = twoCourses();
  tables["grade_items"] = {
      Json{{"id", "a"}, {"course_id", "c1"}, {"name", "Deel 1"}, {"kind", "midterm"}, {"attempt", 1}, {"weight", 40}},
      Json{{"id", "b"}, {"course_id", "c1"}, {"name", "Deel 2"}, {"kind", "exam"}, {"attempt", 1}, {"weight", 60}}};
  screen.study(tables);
  screen.start();
  auto* sheet = openAssessment(screen, std::nullopt, 2);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Herkansing"));
  EXPECT_EQ(fieldText(sheet->nameField()), QStringLiteral("Herkansing"));
  EXPECT_EQ(fieldText(sheet->weightField()), QStringLiteral("100"));
  EXPECT_EQ(sheet->values().kind, QStringLiteral("resit"));
  EXPECT_EQ(sheet->values().attempt, 2);
  // A course whose highest attempt is 1 offers two attempts.
  EXPECT_EQ(sheet->attemptChoices(), 2);
}

// The item has an end date but no date, and for such an item openItem() brings up the DateSheet.
// Saving it untouched has to leave the sheet open and the file unchanged.
TEST(DateSheetTest, NoDateNoSave) {
  ScreenHarness screen;
  screen.study(withExam(twoCourses(), Json{{"end_date", "2024-06-21"}}));
  screen.start();
  openItem(screen.place(), screen.store().gradeItems()->front());
  screen.settle();
  auto* sheet = topSheet<DateSheet>(screen);
  ASSERT_TRUE(sheet);
  const QByteArray before = testing::readBytes(screen.folder.studyFile());
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(topSheet<DateSheet>(screen), sheet);
  EXPECT_EQ(testing::readBytes(screen.folder.studyFile()), before);
}

TEST(AssessmentSheetTest, ADeletedTestComesBackWhole) {
  ScreenHarness screen;
  screen.study(withExam(twoCourses(), Json{{"grade", 7.5}}));
  screen.start();
  expectDeletedAndRestored(screen, "grade_items", [&] { openItem(screen.place(), screen.store().gradeItems()->front()); });
}

}  // namespace
}  // namespace vamsu::app
