/*
 * Covers what opens when a registration or a task is tapped, and then the whole path of a task
 * from new sheet to view to edit sheet. Tables go into the harness before start, openItem puts the
 * matching sheet on top, and results are read from the widgets, the route and the stored rows. The
 * task view follows the store while it is open, so some tests change the store behind it and check
 * what it shows next. The last test runs at both desktop and phone size.
 */
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/TaskSheet.h"
#include "app/ui/sheets/TaskView.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/app/screens/ItemSheetHelpers.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// ---- registration sheet --------------------------------------------------------

TEST(RegistrationSheetTest, WithoutALinkOnlyRegisteredAndNotNeededSavesFalse) {
  // No registration address is set here, so there is nothing for the register button to open and
  // it stays hidden. The row also starts without registration_required, so the stored false can
  // only come from the tap, which closes the sheet as well.
  ScreenHarness screen;
  Json tables = twoCourses();
  tables["grade_items"] = {Json{{"id", "g1"}, {"course_id", "c1"}, {"name", "Tentamen"}, {"kind", "exam"},
                                {"attempt", 1}, {"date", "2024-07-01"}}};
  screen.study(tables);
  screen.start();
  openItem(screen.place(), Registration{screen.store().gradeItems()->front()});
  screen.settle();
  auto* sheet = topSheet<RegistrationSheet>(screen);
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->registerButton()->isVisible());
  EXPECT_TRUE(sheet->registeredButton()->isVisible());
  tap(sheet->notNeededButton());
  screen.settle();
  EXPECT_EQ(storedRow(screen, "grade_items", "g1")["registration_required"], false);
  EXPECT_EQ(topRoute(screen), nullptr);
}

// The programme's address comes from the synced study: only a web page is
// handed to the system to open, anything else shows the document link's error.
TEST(RegistrationSheetTest, OnlyAWebAddressIsOpened) {
  // Opened addresses arrive here (its signal is invoked by name) instead of
  // at the desktop.
  QTextBrowser opened;
  QSignalSpy urls(&opened, &QTextBrowser::anchorClicked);
  // The refused schemes get a handler too: if one were opened by mistake, the spy would count it
  // and the test would fail, instead of the desktop acting on it.
  for (const char* scheme : {"http", "https", "file", "javascript", "smb"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "anchorClicked");
  }
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://osiris.example.nl/inschrijven", true}, {"http://example.nl/a?b=1", true},
      {"file:///etc/passwd", false},                   {"javascript:alert(1)", false},
      {"smb://server/share", false},                   {"https://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The spy outlives the cases, so an address opened in the previous one would otherwise be
    // counted again. The harness, on the other hand, is new for each case.
    urls.clear();
    ScreenHarness screen;
    Json tables = twoCourses();
    tables["programs"][0]["registration_url"] = c.address;
    tables["grade_items"] = {Json{{"id", "g1"}, {"course_id", "c1"}, {"name", "Tentamen"}, {"kind", "exam"},
                                  {"attempt", 1}, {"date", "2024-07-01"}}};
    screen.study(tables);
    screen.start();
    openItem(screen.place(), Registration{screen.store().gradeItems()->front()});
    screen.settle();
    auto* sheet = topSheet<RegistrationSheet>(screen);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->registerButton()->isVisible());
    tap(sheet->registerButton());
    screen.settle();
    auto* frame = topRoute(screen)->findChild<SheetFrame*>();
    ASSERT_TRUE(frame);
    if (c.opens) {
      ASSERT_EQ(urls.size(), 1);
      EXPECT_EQ(urls[0][0].toUrl(), QUrl(QString::fromUtf8(c.address)));
      EXPECT_EQ(frame->error(), std::nullopt);
    } else {
      EXPECT_EQ(urls.size(), 0);
      EXPECT_EQ(frame->error(), QStringLiteral("Deze link kan niet worden geopend."));
    }
  }
  // URL handlers apply to the whole process and these point at the local browser object, so they
  // are taken out before it goes.
  for (const char* scheme : {"http", "https", "file", "javascript", "smb"}) {
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
}

// ---- task view ---------------------------------------------------------------

Json withTask(const Json& task) {
  // Lays the given columns over a basic open task: a key that is already there is replaced, a new
  // one added. Passing only a due_date thus gives a medium task for c1 with that date.
  Json tables = twoCourses();
  Json row{{"id", "t1"}, {"title", "Hoofdstuk 3"}, {"course_id", "c1"}, {"priority", "medium"}, {"done", false}};
  for (const auto& [k, v] : task.items()) row[k] = v;
  tables["tasks"] = {row};
  return tables;
}

TaskView* openView(ScreenHarness& screen) {
  openItem(screen.place(), screen.store().tasks()->front());
  screen.settle();
  return topSheet<TaskView>(screen);
}

TEST(TaskViewTest, AnOverdueOpenTaskShowsItsDateInBadADoneOneOffersToReopen) {
  ScreenHarness screen;
  screen.study(withTask(Json{{"due_date", "2024-06-08"}, {"notes", "Blz. 40 tot 52"}}));
  screen.start();
  auto* view = openView(screen);
  ASSERT_TRUE(view && view->dueLabel());
  EXPECT_EQ(view->dueLabel()->style().color, ThemeX::c(view).bad);
  EXPECT_EQ(view->frame()->saveButton()->label(), QStringLiteral("Klaar"));
  EXPECT_TRUE(view->actionRow());
  EXPECT_TRUE(view->editButton());

  // Changed in the store and not through the view, which has to pick it up while open. The label
  // is asked for again afterwards instead of being kept, as the view may have rebuilt its
  // contents. The date is still past, but a done task no longer shows it as bad.
  screen.store().edit("tasks", "t1", Json{{"done", true}});
  screen.settle();
  ASSERT_TRUE(view->dueLabel());
  EXPECT_EQ(view->dueLabel()->style().color, ThemeX::c(view).textSecondary);
  EXPECT_EQ(view->frame()->saveButton()->label(), QStringLiteral("Heropen"));
  EXPECT_EQ(view->actionRow(), nullptr);

  // Reopened through its save button, which closes the view.
  save(view->frame());
  screen.settle();
  EXPECT_EQ(topRoute(screen), nullptr);
  EXPECT_EQ(storedRow(screen, "tasks", "t1")["done"], false);
}

TEST(TaskViewTest, DueTextsAndADeletedTaskEmptiesTheView) {
  ScreenHarness screen;
  screen.study(withTask(Json{{"due_date", "2024-06-11"}}));
  screen.start();
  auto* view = openView(screen);
  ASSERT_TRUE(view && view->dueLabel());
  // 11 June reads as tomorrow because today is 10 June 2024 in these tests. The course label ends
  // in its separator, since the due text stands in a label of its own.
  EXPECT_EQ(view->dueLabel()->text(), QStringLiteral("morgen"));
  EXPECT_EQ(view->courseLabel()->text(), QStringLiteral("Wiskunde · "));
  // Deleting the task under an open view takes away its contents but not the view itself, so
  // asking it for its frame and label still works and gives null.
  screen.store().remove("tasks", "t1");
  screen.settle();
  EXPECT_EQ(view->frame(), nullptr);
  EXPECT_EQ(view->dueLabel(), nullptr);
}

TEST(TaskViewTest, FocusOnTheCourseWithoutATaskCounts) {
  Task task;
  task.id = QStringLiteral("t1");
  task.courseId = QStringLiteral("c1");
  Task loose;
  loose.id = QStringLiteral("t2");
  const QString c1 = QStringLiteral("c1"), t1 = QStringLiteral("t1"), t9 = QStringLiteral("t9");
  // The arguments are the task, then the focused task's id and the focused course's id. A focused
  // task decides by itself: t9 on the same course does not count for t1. Only without one does the
  // course decide, so focus on c1 counts for t1. In the last check neither side has a course, and
  // two missing courses must not pass as a match.
  EXPECT_TRUE(TaskView::focusOn(task, t1, std::nullopt));
  EXPECT_TRUE(TaskView::focusOn(task, std::nullopt, c1));
  EXPECT_FALSE(TaskView::focusOn(task, t9, c1));
  EXPECT_FALSE(TaskView::focusOn(task, std::nullopt, std::nullopt));
  EXPECT_FALSE(TaskView::focusOn(loose, std::nullopt, std::nullopt));
}

// ---- the task sheet end to end on the real root ------------------------------

TaskSheet* openTask(ScreenHarness& screen, const TaskSheetArgs& args) {
  openTaskSheet(screen.place(), args);
  screen.settle();
  return topSheet<TaskSheet>(screen);
}

// The parameter is the size of the screen, which also decides whether the sheet comes up as a
// dialog.
class TaskSheetEndToEnd : public ::testing::TestWithParam<QSize> {};

TEST_P(TaskSheetEndToEnd, ANewTaskIsStoredAndAKindChangeWritesOnlyTheKind) {
  ScreenHarness screen(ScreenSetup{GetParam()});
  screen.study(twoCourses());
  screen.start();
  auto* sheet = openTask(screen, {});
  ASSERT_TRUE(sheet);
  // On the desktop size the route is a dialog, on the phone size it is not.
  EXPECT_EQ(topRoute(screen)->asDialog(), GetParam() == kDesktopSize);
  QTest::keyClicks(sheet->titleField(), QStringLiteral("Opgaven 4.1 maken"));
  tap(sheet->courseChoice()->chip(QStringLiteral("c2")));
  tap(sheet->priorityChoice()->chip(QStringLiteral("high")));
  QTest::keyClick(sheet->titleField(), Qt::Key_Return);
  screen.settle();
  EXPECT_EQ(topRoute(screen), nullptr);
  // A copy of the rows from before the edit, kept to compare with the row after it.
  const Json tasks = screen.folder.stored()["tasks"];
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]["title"], "Opgaven 4.1 maken");
  EXPECT_EQ(tasks[0]["course_id"], "c2");
  EXPECT_EQ(tasks[0]["priority"], "high");
  EXPECT_TRUE(tasks[0]["id"].is_string());
  EXPECT_TRUE(tasks[0]["created_at"].is_string());

  openItem(screen.place(), screen.store().tasks()->front());
  screen.settle();
  auto* view = topSheet<TaskView>(screen);
  ASSERT_TRUE(view && view->editButton());
  tap(view->editButton());
  screen.settle();
  sheet = topSheet<TaskSheet>(screen);
  ASSERT_TRUE(sheet);
  // The new task's own view leads back to the edit sheet, where only the kind is touched. Title,
  // course and priority are in that sheet too and must not count as changed when it is saved.
  tap(sheet->kindChoice()->chip(QStringLiteral("exercises")));
  save(sheet->frame());
  screen.settle();
  const Json after = screen.folder.stored()["tasks"][0];
  EXPECT_EQ(changedColumns(tasks[0], after), (std::set<std::string>{"kind", "updated_at"}));
  EXPECT_EQ(after["kind"], "exercises");
}

// The names become part of the test names, where GoogleTest wants them unique and made of letters,
// digits or underscores. A third size would also be called phone here, so it needs a name of its
// own.
INSTANTIATE_TEST_SUITE_P(Sizes, TaskSheetEndToEnd, ::testing::Values(kDesktopSize, kPhoneSize),
                         [](const auto& info) { return info.param == kDesktopSize ? "desktop" : "phone"; });

}  // namespace
}  // namespace vamsu::app
