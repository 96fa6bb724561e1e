/*
 * Feeds study data into task rows, assessment rows and the block clock, then checks the texts,
 * colours and marks they show. Most tests give the harness its JSON before start() and read the
 * store after it, with due dates counted from the harness's own today. Rows are stacked by
 * mountRows and inspected through the object names of their labels. Tests with a session start and
 * stop it in the store and settle the screen before looking at the widgets. The last test needs no
 * widgets and asks BlockClock::faceOf what it would show for a fake store.
 */
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/BlockClock.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/app/focus/FakeFocusStore.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using ::vamsu::testing::kDesktopSize;
using ::vamsu::testing::kPhoneSize;
using ::vamsu::testing::ScreenHarness;

// Expected colours come from the light palette, so the tests that compare them depend on the
// harness running in light mode.
const AppColors& light() { return AppColors::light(); }

// The two courses differ on purpose in what the tests need: "wis" has a short name and a pass mark
// of 5.75, while "bio" has no short name and passes at 5.5. A 5.6 thus fails in the first and
// passes in the second.
Json study(Json tasks = Json::array(), Json items = Json::array()) {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses",
               {Json{{"id", "wis"}, {"name", "Wiskunde"}, {"short_name", "WIS"}, {"pass_mark", 5.75}, {"sort", 1}},
                Json{{"id", "bio"}, {"name", "Biologie"}, {"pass_mark", 5.5}, {"sort", 2}}}},
              {"tasks", std::move(tasks)},
              {"grade_items", std::move(items)}};
}

// The day `n` days from the harness's today, as the study stores it.
std::string dayFrom(const AppStore& store, int n) {
  // Counts from the store's clock and not the system date, so "yesterday" stays yesterday whatever
  // day the test runs on.
  return today(store.clock()).date().addDays(n).toString(Qt::ISODate).toStdString();
}

// Rows stacked on a page, as a list shows them.
template <typename Row>
std::vector<Row*> mountRows(ScreenHarness& screen, std::vector<Row*> rows) {
  auto* page = new QWidget(screen.place());
  auto* column = new QVBoxLayout(page);
  // Adding a row to the layout makes the page its parent. The page then owns the rows, and the
  // returned pointers last only as long as it does.
  for (Row* row : rows) column->addWidget(row);
  // The stretch takes up the spare height; without it the rows would be pulled taller and the
  // height checks would prove nothing.
  column->addStretch(1);
  screen.mount(page);
  // Drawing and settling before the return means callers can read sizes and positions at once.
  screen.grab();
  screen.settle();
  return rows;
}

// Returns null when the row has no label of that name, which the tests use to check that a text is
// left out.
KitLabel* label(const QWidget* row, const char* name) { return row->findChild<KitLabel*>(QString::fromLatin1(name)); }

// A label without a colour of its own counts as the ordinary text colour, so a check against
// light().text accepts both an explicit and an unset colour.
QColor colourOf(const KitLabel* label) { return label->style().color.value_or(light().text); }

TEST(TaskRow, DueTextsAndMarks) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  const AppStore& store = screen.store();
  struct Case {
    int due;
    bool done;
    QString text;
    bool bad;
  };
  // Three days ahead is past "morgen", so the row falls back to the formatted day. The expected
  // text is built with the same formatter and clock.
  const QString inThree = fmtDay(addDays(today(store.clock()), 3));
  const QString yesterday = fmtDay(addDays(today(store.clock()), -1));
  const std::vector<Case> cases = {
      {-1, false, "1 dag te laat", true},  {-3, false, "3 dagen te laat", true}, {0, false, "vandaag", false},
      {1, false, "morgen", false},         {3, false, inThree, false},
      {-1, true, yesterday, false},  // a done task's passed day is just its day
  };
  std::vector<TaskRow*> rows;
  for (const Case& c : cases) {
    rows.push_back(new TaskRow(Task::fromRow(*makeRow(Json{{"id", "t"},
                                                   {"title", "Opgaven"},
                                                   {"due_date", dayFrom(store, c.due)},
                                                   {"done", c.done}})),
                               {}));
  }
  // An extra row beyond the cases. The loop below runs over `cases` and so leaves it out; it is
  // checked separately at the end.
  rows.push_back(new TaskRow(Task::fromRow(*makeRow(Json{{"id", "n"}, {"title", "Zonder datum"}})), {}));
  mountRows(screen, rows);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    TaskRow* row = rows[i];
    ASSERT_TRUE(label(row, "taskDue")) << i;
    EXPECT_EQ(label(row, "taskDue")->text(), c.text) << i;
    EXPECT_EQ(row->overdue(), c.bad) << i;
    // Overdue needs both a passed day and an open task: -1 is marked when open, but a done task
    // with the same day keeps the soft colour.
    EXPECT_EQ(colourOf(label(row, "taskDue")), c.bad ? light().bad : light().textSoft) << i;
    EXPECT_EQ(colourOf(label(row, "rowTitle")), c.done ? light().textSoft : light().text) << i;
    EXPECT_EQ(bool(row->findChild<QWidget*>("taskDone")), c.done) << i;
    EXPECT_FALSE(row->findChild<Pill*>()) << i;
  }
  EXPECT_FALSE(label(rows.back(), "taskDue")) << "no due date, no due text";
}

TEST(TaskRow, ShowsBusyWhileTheRunningSessionIsOnItAndTapsOnItsWholeBox) {
  ScreenHarness screen({kDesktopSize});
  // Both tasks belong to the same course, so the busy mark must follow the session's task;
  // matching on the course alone would mark both rows.
  screen.study(study(Json::array({Json{{"id", "t1"}, {"course_id", "wis"}, {"title", "Opgaven"}},
                                  Json{{"id", "t2"}, {"course_id", "wis"}, {"title", "Samenvatting"}}})));
  screen.start();
  AppStore& store = screen.store();
  int taps = 0;
  auto rows = mountRows(screen, std::vector<TaskRow*>{new TaskRow((*store.tasks())[0], [&] { ++taps; }),
                                                      new TaskRow((*store.tasks())[1], {})});
  EXPECT_FALSE(rows[0]->findChild<Pill*>());

  store.focus().startFocus(QStringLiteral("wis"), (*store.tasks())[0]);
  // The row learns of the session through the store, so the screen has to settle before the pill
  // can be looked up.
  screen.settle();
  ASSERT_TRUE(store.focus().focusRunning());
  auto* pill = rows[0]->findChild<Pill*>("taskBusy");
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->accessibleName(), "bezig");
  EXPECT_FALSE(rows[1]->findChild<Pill*>()) << "the session is on the other task";

  store.focus().stopFocus();
  screen.settle();
  EXPECT_FALSE(rows[0]->findChild<Pill*>());

  EXPECT_GE(rows[0]->height(), 52);
  // The padding above the title is part of the tappable row.
  QTest::mouseClick(rows[0]->pressable(), Qt::LeftButton, {}, QPoint(2, 1));
  EXPECT_EQ(taps, 1);
}

// Each case has facts that could point to more than one result, and the order decides. Being
// absent beats a grade, a grade or a passed flag beats the date, and only then does the date or
// its absence choose between a fill-in line, a countdown and nothing.
TEST(AssessmentRow, ResultsByTheFirstRuleThatApplies) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  const AppStore& store = screen.store();
  const auto item = [&](Json values) {
    Json row{{"id", "g"}, {"course_id", "wis"}, {"name", "Tentamen"}, {"kind", "exam"}};
    // The given values overwrite the default exam of "wis", so a case names only what sets it
    // apart.
    for (auto& [key, value] : values.items()) row[key] = value;
    return GradeItem::fromRow(*makeRow(row));
  };
  enum class Shows { text, glyph, fillIn, countdown, nothing };
  struct Case {
    const char* what;
    GradeItem item;
    Shows shows;
    // What this holds depends on `shows`: the label's text, the glyph's object name, the fill-in's
    // text or the countdown's day.
    QString text;
    QColor colour;
  };
  // The grades probe the edge of the pass mark of 5.75. 5.74 warns, 5.75 does not, and 5.75 less
  // 0.0000000005 still counts as a pass, so the comparison allows for tiny rounding. With an
  // unknown course 5.74 warns too, so a pass mark applies even then. An exam without a date asks
  // for one, while an assignment without a date stays empty.
  const std::vector<Case> cases = {
      {"absent with a grade", item({{"absent", true}, {"grade", 8.0}}), Shows::text, "NV", light().warn},
      {"below the pass mark", item({{"grade", 5.74}}), Shows::text, "5,74", light().warn},
      {"at the pass mark", item({{"grade", 5.75}}), Shows::text, "5,75", light().text},
      {"a hair below the pass mark", item({{"grade", 5.75 - 0.0000000005}}), Shows::text, "5,75", light().text},
      {"the course's own pass mark", item({{"course_id", "bio"}, {"grade", 5.6}}), Shows::text, "5,6",
       light().text},
      {"a course that is gone", item({{"course_id", "weg"}, {"grade", 5.74}}), Shows::text, "5,74", light().warn},
      {"passed", item({{"kind", "assignment"}, {"passed", true}}), Shows::glyph, "resultPassed", {}},
      {"not passed", item({{"kind", "assignment"}, {"passed", false}}), Shows::glyph, "resultFailed", {}},
      {"a past exam without result", item({{"date", dayFrom(store, -2)}}), Shows::fillIn, "Cijfer invullen", {}},
      {"a past assignment without result", item({{"kind", "assignment"}, {"date", dayFrom(store, -2)}}),
       Shows::fillIn, "Gehaald?", {}},
      {"an exam without a date", item({}), Shows::fillIn, "Datum invullen", {}},
      {"an assignment without a date", item({{"kind", "assignment"}}), Shows::nothing, {}, {}},
      {"an exam to come", item({{"date", dayFrom(store, 2)}}), Shows::countdown, "2", {}},
      {"an exam today", item({{"date", dayFrom(store, 0)}}), Shows::countdown, "vandaag", {}},
  };
  std::vector<AssessmentRow*> rows;
  for (const Case& c : cases) rows.push_back(new AssessmentRow(c.item, {}));
  mountRows(screen, rows);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const AssessmentRow* row = rows[i];
    KitLabel* result = label(row, "rowResult");
    auto* countdown = row->findChild<Countdown*>();
    auto* fillIn = row->findChild<FillIn*>();
    auto* glyph = row->findChild<GlyphView*>();
    // All four kinds are checked for every case, so a row that shows a second result beside the
    // right one fails as well.
    EXPECT_EQ(bool(result), c.shows == Shows::text) << c.what;
    EXPECT_EQ(bool(glyph), c.shows == Shows::glyph) << c.what;
    EXPECT_EQ(bool(fillIn), c.shows == Shows::fillIn) << c.what;
    EXPECT_EQ(bool(countdown), c.shows == Shows::countdown) << c.what;
    if (result) {
      EXPECT_EQ(result->text(), c.text) << c.what;
      EXPECT_EQ(colourOf(result), c.colour) << c.what;
      EXPECT_TRUE(result->style().tabular) << c.what;
    }
    if (glyph) {
      EXPECT_EQ(glyph->objectName(), c.text) << c.what;
    }
    if (fillIn) {
      EXPECT_TRUE(fillIn->findChildren<KitLabel*>().size() == 1 &&
                  fillIn->findChildren<KitLabel*>().front()->text() == c.text)
          << c.what;
      EXPECT_FALSE(label(row, "rowMeta")) << c.what << ": no meta text under a fill-in line";
    }
    if (countdown) {
      EXPECT_EQ(countdown->dayText(), c.text) << c.what;
    }
  }
}

TEST(AssessmentRow, MetaTextSpacingAndTheCoursesChanges) {
  ScreenHarness screen;
  screen.study(study(Json::array(), Json::array({Json{{"id", "g1"},
                                                      {"course_id", "wis"},
                                                      {"name", "Herkansing"},
                                                      {"kind", "exam"},
                                                      {"weight", 40},
                                                      {"attempt", 2},
                                                      {"grade", 5.6}}})));
  screen.start();
  AppStore& store = screen.store();
  // This is a copy: changing its kind and date below leaves the stored item alone, and the row
  // made later still shows the exam without a date.
  GradeItem item = (*store.gradeItems())[0];
  EXPECT_EQ(assessmentMeta(item), "40% · herkansing");
  item.kind = "resit";
  EXPECT_EQ(assessmentMeta(item), "40%") << "a resit says so itself";
  item.date = QDate(2024, 6, 20);
  EXPECT_EQ(assessmentMeta(item), whenText(item) + " · 40%");

  auto rows = mountRows(screen, std::vector<AssessmentRow*>{new AssessmentRow((*store.gradeItems())[0], {})});
  AssessmentRow* row = rows[0];
  ASSERT_TRUE(label(row, "rowMeta"));
  EXPECT_EQ(label(row, "rowMeta")->text(), "40% · herkansing");
  // 5.6 is below the 5.75 of "wis", which sets up the change of colour at the end.
  EXPECT_EQ(colourOf(label(row, "rowResult")), light().warn);
  // QRect's bottom() is top + height - 1, hence the extra 1. A title at 0 with height 20 has
  // bottom 19, and a meta line at 20 then gives a gap of 0, which still passes.
  EXPECT_GE(label(row, "rowMeta")->y() - label(row, "rowTitle")->geometry().bottom() - 1, 0);
  EXPECT_GE(row->height(), 48);

  // The course lowers its pass mark: the grade passes now.
  Json lower = study(Json::array(), Json::array({Json{{"id", "g1"},
                                                       {"course_id", "wis"},
                                                       {"name", "Herkansing"},
                                                       {"kind", "exam"},
                                                       {"weight", 40},
                                                       {"attempt", 2},
                                                       {"grade", 5.6}}}));
  // The first course in the list is "wis"; nothing else in the data changes.
  lower["courses"][0]["pass_mark"] = 5.5;
  // The row is not built again, so the new colour can only come from the mounted row following the
  // store.
  screen.changeElsewhere(lower);
  ASSERT_TRUE(label(row, "rowResult"));
  EXPECT_EQ(colourOf(label(row, "rowResult")), light().text);
}

// The title takes the short name if there is one, else the full name. For an unknown course it
// drops the separator along with the name.
TEST(AssessmentRow, TitleNamesTheCourseShortly) {
  ScreenHarness screen;
  screen.study(study());
  screen.start();
  GradeItem item;
  item.name = "Deeltoets 1";
  item.courseId = "wis";
  EXPECT_EQ(assessmentTitle(screen.store().figures(), item), "Deeltoets 1 · WIS");
  item.courseId = "bio";
  EXPECT_EQ(assessmentTitle(screen.store().figures(), item), "Deeltoets 1 · Biologie");
  item.courseId = "weg";
  EXPECT_EQ(assessmentTitle(screen.store().figures(), item), "Deeltoets 1");
}

// The touch moment as the kit sees it, recording each stop it is asked for.
class RecordingTikMoment : public TikMoment {
 public:
  // Registers itself as the one instance the kit asks, and clears that again on destruction so no
  // pointer to a dead object stays behind.
  RecordingTikMoment() { TikMoment::setInstance(this); }
  ~RecordingTikMoment() override { TikMoment::setInstance(nullptr); }

  // Only records the request and ends no session, so the test can tell the kit's own doing from
  // that of the stop handler.
  void stop(QWidget* context) override { stops.push_back(context); }
  void show(QWidget*, const ZuveziTap&, bool) override {}
  std::optional<Moment> lastMealEnd() const override { return std::nullopt; }

  std::vector<QWidget*> stops;
};

TEST(BlockClock, NothingWithoutASessionThenTheRunningClockWithItsStop) {
  // Declared before the harness and so destroyed after it: the widgets never outlive the instance
  // they call.
  RecordingTikMoment moments;
  ScreenHarness screen({kDesktopSize});
  screen.study(study());
  screen.start();
  AppStore& store = screen.store();
  auto* page = new QWidget(screen.place());
  auto* column = new QVBoxLayout(page);
  auto* clock = new BlockClock;
  column->addWidget(clock);
  column->addStretch(1);
  screen.mount(page);
  screen.grab();
  screen.settle();
  EXPECT_FALSE(clock->showing());
  // An idle clock takes no room on the page, though it is still part of the layout.
  EXPECT_EQ(clock->height(), 0);

  store.focus().startFocus(QStringLiteral("wis"));
  screen.settle();
  ASSERT_TRUE(store.focus().focusRunning());
  screen.grab();
  EXPECT_TRUE(clock->showing());
  EXPECT_GT(clock->height(), 0);
  EXPECT_EQ(clock->ring()->look().size, 36);
  EXPECT_EQ(clock->ring()->look().stroke, 3.5);
  EXPECT_FALSE(clock->ring()->look().full);
  const QString first = clock->clock()->text();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(colourOf(clock->status()), light().textSecondary);
  ASSERT_TRUE(clock->stopButton()->isVisible());
  EXPECT_EQ(clock->stopButton()->label(), "Stop");

  // Just over a minute, so the text has to differ whether it shows seconds or only minutes.
  screen.advance(61s);
  EXPECT_NE(clock->clock()->text(), first) << "the clock follows the store's ticks";

  QTest::mouseClick(clock->stopButton()->pressable(), Qt::LeftButton, {},
                    clock->stopButton()->pressable()->rect().center());
  ASSERT_EQ(moments.stops.size(), 1u);
  EXPECT_EQ(moments.stops[0], clock) << "the stop runs with the clock's own view";
  EXPECT_TRUE(store.focus().focusRunning()) << "the kit itself stops nothing";

  // Ending the session in the store is what hides the clock, since the click above only passed on
  // a request.
  store.focus().stopFocus();
  screen.settle();
  EXPECT_FALSE(clock->showing());
}

// No session is started here: the stop button has its label in the chosen language even while the
// clock has nothing to show.
TEST(BlockClock, StopLabelFollowsTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"nl", "Stop"}, {"en", "Stop"}, {"fr", "Arrêter"},
                                                       {"de", "Stopp"}};
  for (const auto& [language, text] : cases) {
    ScreenHarness screen({kPhoneSize, Brightness::Light, language});
    screen.study(study());
    screen.start();
    auto* clock = screen.mount(new BlockClock(screen.place()));
    EXPECT_EQ(clock->stopButton()->label(), QString::fromUtf8(text)) << language;
  }
}

TEST(BlockClock, FaceOfOwnMirroredAndTouchHeldSessions) {
  testing::FakeFocusStore store;
  // Every moment below is an offset from this one, taken from the fake store's clock, so the
  // expected times are exact.
  const Moment start = momentOfMicros(store.time.nowMicros());
  store.setNow(start + 5min);
  EXPECT_FALSE(BlockClock::faceOf(store, start + 5min));

  FocusSession mirrored;
  mirrored.id = "m";
  mirrored.start = start;
  mirrored.mine = false;
  mirrored.device = "iphone";
  store.mirrored = mirrored;
  auto face = BlockClock::faceOf(store, start + 5min);
  ASSERT_TRUE(face);
  // A session without an end counts up, here the 5 minutes since its start.
  EXPECT_EQ(face->clock, fmtClock(5min));
  EXPECT_EQ(face->ring.size, 36);
  EXPECT_FALSE(face->stop) << "another device's session is stopped there";

  FocusSession own;
  own.id = "o";
  own.start = start + 1min;
  own.stopAt = start + 31min;
  store.own = own;
  face = BlockClock::faceOf(store, start + 5min);
  ASSERT_TRUE(face);
  // The session runs from minute 1 to minute 31, so at minute 5 there are 26 left. The mirrored
  // session is still set, which shows that the own one wins.
  EXPECT_EQ(face->clock, fmtClock(26min)) << "the own session first, counting down to its end";
  EXPECT_TRUE(face->stop);

  // Touched in on a phone in a strict session: only a touch ends it.
  own.device = "iphone";
  own.source = "tik";
  own.strict = true;
  // The store holds its own copy, so the changed session has to be assigned again.
  store.own = own;
  // Checks the premise first: if the session could be ended without a touch, the missing stop
  // below would prove nothing.
  ASSERT_TRUE(own.tapOnlyAt(start + 5min));
  face = BlockClock::faceOf(store, start + 5min);
  ASSERT_TRUE(face);
  EXPECT_FALSE(face->stop);
}

}  // namespace
}  // namespace vamsu::app
