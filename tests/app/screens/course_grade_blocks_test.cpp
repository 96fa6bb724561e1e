/*
 * Tests the grade, notes and task blocks by mounting them one at a time in a running app with a
 * small seeded study. start() fills the store and must come before theCourse() and mount(), which
 * read from it. The tests then look at object names and label texts to see which rows appear and
 * in what order, and tap links to see what their callbacks receive.
 */
#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/course/CourseGradeBlocks.h"
#include "app/ui/course/CourseParts.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/sheets/AssessmentSheet.h"
#include "app/ui/sheets/TaskView.h"
#include "tests/app/screens/ItemSheetHelpers.h"

// The course page's grade, notes and task blocks, which this platform's
// page does not place, each on its own.
namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// Fields in extra replace or add to the defaults, so a test names only what matters to it.
Json course(Json extra = Json::object()) {
  Json c{{"id", "c1"}, {"name", "Wiskunde"}, {"sort", 10}, {"color", 2}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// Has neither grade, date nor weight unless extra gives them, so a bare item counts as not
// decided.
Json item(const std::string& id, Json extra) {
  Json row{{"id", id}, {"course_id", "c1"}, {"name", "Toets " + id}, {"kind", "exam"}};
  for (auto& [k, v] : extra.items()) row[k] = v;
  return row;
}

class CourseGradeBlocks : public ::testing::Test {
 protected:
  void start(Json course, Json items = Json::array(), Json tasks = Json::array()) {
    screen.study(Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
                      {"courses", {std::move(course)}},
                      {"grade_items", std::move(items)},
                      {"tasks", std::move(tasks)}});
    screen.start();
  }
  // Takes the first course in the store, so start() has to have run; front() on an empty list is
  // undefined.
  const Course& theCourse() { return screen.store().courses()->front(); }
  // Adds screen.place() as the last constructor argument, so a block type used here must take its
  // place in the tree last. The layout has settled by the time the block is returned.
  template <typename Block, typename... Args>
  Block* mount(Args&&... args) {
    auto* block = screen.mount(new Block(std::forward<Args>(args)..., screen.place()));
    screen.settle();
    return block;
  }
  // Lists matching names in the order of the widget tree, which the tests take as the order of the
  // rows. Other named widgets in the block are kept out by the prefix.
  static QStringList names(const QWidget* block, const char* prefix) {
    QStringList out;
    for (const QWidget* w : block->findChildren<QWidget*>()) {
      if (w->objectName().startsWith(QLatin1String(prefix))) out << w->objectName();
    }
    return out;
  }
  // Takes every KitLabel below the block, hidden ones included.
  static QStringList texts(const QWidget* block) {
    QStringList out;
    for (const KitLabel* l : block->findChildren<KitLabel*>()) out << l->text();
    return out;
  }
  ScreenHarness screen;
};

TEST_F(CourseGradeBlocks, NotesShowBothTextsOrNothingYet) {
  start(course({{"assessment", "Mondeling en schriftelijk"}, {"notes", "Formuleblad mag mee"}}));
  auto* notes = mount<NotesBlock>(theCourse());
  // The exact list also says that the block holds no third label, such as a heading.
  EXPECT_EQ(texts(notes), (QStringList{"Mondeling en schriftelijk", "Formuleblad mag mee"}));
  EXPECT_EQ(notes->findChild<EmptyLine*>(), nullptr);
}

TEST_F(CourseGradeBlocks, WithoutNotesTheBlockSaysNothingYet) {
  // An empty string has to count as no notes, not as a note without text.
  start(course({{"notes", ""}}));
  auto* notes = mount<NotesBlock>(theCourse());
  ASSERT_NE(notes->findChild<EmptyLine*>(), nullptr);
  EXPECT_TRUE(texts(notes).contains("Nog niets"));
}

TEST_F(CourseGradeBlocks, TasksOpenBeforeDoneThenByDueDateAndATapOpensOne) {
  start(course(), Json::array(),
        Json{{{"id", "t1"}, {"course_id", "c1"}, {"title", "Later"}},
             {{"id", "t2"}, {"course_id", "c1"}, {"title", "Af"}, {"done", true}, {"due_date", "2024-06-01"}},
             {{"id", "t3"}, {"course_id", "c1"}, {"title", "Eerst"}, {"due_date", "2024-06-12"}},
             {{"id", "t4"}, {"course_id", "c2"}, {"title", "Ander vak"}}});
  auto* tasks = mount<TaskBlock>(QStringLiteral("c1"));
  // t3 leads because it has a due date and t1 has none. t2 has the earliest date of all but is
  // done, so it comes last. t4 belongs to c2 and is left out.
  EXPECT_EQ(names(tasks, "taak-"), (QStringList{"taak-t3", "taak-t1", "taak-t2"}));
  // Three rows give two lines, as a line stands only between rows.
  EXPECT_EQ(tasks->findChildren<RowLine*>().size(), 2);
  tap(tasks->findChild<QWidget*>("taak-t1"));
  screen.settle();
  auto* view = topSheet<TaskView>(screen);
  ASSERT_NE(view, nullptr);
}

TEST_F(CourseGradeBlocks, WithoutItemsNoTestsYetAndOnlyTheTestLink) {
  start(course());
  auto* block = mount<GradeBlock>(theCourse(), false, nullptr);
  EXPECT_TRUE(texts(block).contains("Nog geen toetsen"));
  EXPECT_EQ(block->findChild<NextChance*>(), nullptr);
  std::optional<int> asked;
  // asked is empty both before the tap and after a call without an attempt, so only this flag
  // shows that the callback ran.
  bool called = false;
  auto* links = mount<GradeLinks>(theCourse(), false, nullptr, [&](std::optional<int> attempt) {
    called = true;
    asked = attempt;
  });
  EXPECT_TRUE(links->whatIfText().isEmpty());
  EXPECT_EQ(links->planText(), "Toets");
  tap(links->findChild<QWidget*>("toets-link"));
  EXPECT_TRUE(called);
  EXPECT_EQ(asked, std::nullopt);
}

TEST_F(CourseGradeBlocks, AnOpenPartOffersWhatIfAndHoldsBackTheNextAttempt) {
  // b is listed first but dated later, so the order a, b below comes from the dates. b has no
  // grade, and while it is open no next attempt is offered, even though a has only a 5.0.
  start(course(), Json{item("b", {{"date", "2024-05-01"}, {"weight", 50}}),
                       item("a", {{"date", "2024-04-01"}, {"grade", 5.0}, {"weight", 50}})});
  auto* closed = mount<GradeBlock>(theCourse(), false, nullptr);
  EXPECT_EQ(names(closed, "toets-"), (QStringList{"toets-a", "toets-b"}));
  EXPECT_EQ(closed->findChild<WhatIf*>(), nullptr);
  EXPECT_EQ(closed->findChild<NextChance*>(), nullptr) << "b is not decided";
  // The second argument says whether the what-if part is open. It is given by the caller, so a tap
  // on the link only reports the wish through the callback and changes nothing in the block
  // itself.
  auto* open = mount<GradeBlock>(theCourse(), true, nullptr);
  EXPECT_NE(open->findChild<WhatIf*>(), nullptr);
  int toggled = 0;
  auto* links = mount<GradeLinks>(theCourse(), false, [&] { ++toggled; }, nullptr);
  EXPECT_EQ(links->whatIfText(), "Wat als?");
  tap(links->findChild<QWidget*>("wat-als-link"));
  EXPECT_EQ(toggled, 1);
  EXPECT_EQ(mount<GradeLinks>(theCourse(), true, nullptr, nullptr)->whatIfText(), "Sluit");
}

TEST_F(CourseGradeBlocks, AFailedCourseWithEveryItemDecidedOffersTheNextAttempt) {
  // Both parts are graded and weigh the same, so the course stands at (5.0 + 4.0) / 2 = 4.5 with
  // nothing left to decide.
  start(course(), Json{item("a", {{"date", "2024-04-01"}, {"grade", 5.0}, {"weight", 50}}),
                       item("b", {{"date", "2024-05-01"}, {"grade", 4.0}, {"weight", 50}})});
  int asked = 0;
  auto* block = mount<GradeBlock>(theCourse(), false, [&](int attempt) { asked = attempt; });
  auto* next = block->findChild<NextChance*>();
  ASSERT_NE(next, nullptr);
  tap(next->findChild<LinkBtn*>());
  // The expected attempt comes from the store's figures, so this checks that the link passes on
  // that number, not how it is worked out.
  EXPECT_EQ(asked, screen.store().figures().nextAttempt("c1"));
}

}  // namespace
}  // namespace vamsu::app
