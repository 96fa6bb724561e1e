/*
 * Tests the routine editor, the list of routines and the ring of a running routine lock, with a
 * FakeLock in place of the lock core. The editor tests open a sheet from a Routine, tap its
 * controls and read back the routine, the error line or the calls that reached the fake. The list
 * is fed by setting a lock state on the store's lock bridge, and the ring is measured directly.
 * Times of day are minutes since midnight and days are numbers from 1 to 7.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/RoutineTrial.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/base/WideChange.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/routines/ClockWheel.h"
#include "app/ui/routines/RoutineLockRing.h"
#include "app/ui/routines/RoutineSheet.h"
#include "app/ui/routines/RoutinesSheet.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::FakeLock;
using testing::ScreenHarness;

// Gives each test a started screen with two courses. The fake is built on messenger, so messenger
// has to be declared before it.
class RoutineScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.study(twoCourses());
    screen.start();
  }

  RoutineSheet* openEditor(RoutineSheet::Args args = {}) {
    openRoutineSheet(screen.place(), args);
    screen.settle();
    return topSheet<RoutineSheet>(screen);
  }
  QString errorLine(SheetFrame* frame) { return frame->error().value_or(QString()); }
  // The lock core answers every routine call with this state map; the test
  // marker is off while it does, so the calls are really sent.
  void lockAnswers(Json state) {
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
    // The set-up steps were seen, so the shell offers none over the editor.
    state["stappen"] = true;
    // The lambda copies state, so the answer outlives this call; the copy is taken after stappen
    // is set and so includes it.
    fake.answerAll = [state](const std::string&) { return MethodResult(state); };
  }
  // The messenger is a member and dies with the fixture, so the current pointer has to be cleared
  // first.
  void TearDown() override { Messenger::setCurrent(nullptr); }
  void settleCalls() {
    // One save is a call, its reply and the sheet's reaction; ten rounds leave room for these to
    // follow one another.
    for (int i = 0; i < 10; ++i) screen.settle();
  }

  ScreenHarness screen;
  testing::ScopedEnv env;
  Messenger messenger;
  FakeLock fake{messenger};
};

TEST_F(RoutineScreens, ANewRoutineStartsOnWeekdaysNineToFive) {
  RoutineSheet* sheet = openEditor();
  ASSERT_TRUE(sheet);
  // 540 is 9 × 60 and 1020 is 17 × 60, the nine and five of the test's name.
  EXPECT_EQ(sheet->routine(), Routine(540, {1, 2, 3, 4, 5}, 1020));
  // False stands for an end time of its own, true for an end at touch-out.
  EXPECT_EQ(sheet->endChoice()->value(), QVariant(false)) << "Eindtijd";
  EXPECT_EQ(sheet->findChild<KitLabel*>(QStringLiteral("sheetTitle"))->text(), "Routine toevoegen");

  // An until-touch-out routine waits with an end eight hours on.
  RoutineSheet* untilTap = openEditor({0, Routine(1320, {7}), std::nullopt});
  EXPECT_EQ(untilTap->endChoice()->value(), QVariant(true));
  EXPECT_TRUE(untilTap->endBox()->isHidden());
  tap(untilTap->endChoice()->chip(false));
  // 1320 is 22:00; eight hours on gives 1800, and modulo 1440 that is 360, or 06:00 the next
  // morning. Without the modulo the end would fall outside the day.
  EXPECT_EQ(untilTap->routine(), Routine(1320, {7}, (1320 + 480) % 1440));
}

TEST_F(RoutineScreens, TheMinuteWheelStepsAsTheTimeBegins) {
  struct Case {
    int begin;
    std::size_t choices;
    int selected;
  };
  // Minute 7 is not on a five-minute step, so the wheel offers 60 choices and selects index 7.
  // Minute 5 is, so it offers 12 choices and selects index 1.
  for (const Case& c : {Case{9 * 60 + 7, 60, 7}, Case{9 * 60 + 5, 12, 1}}) {
    // The third argument names the wheel that is open from the start.
    RoutineSheet* sheet = openEditor({0, Routine(c.begin, {1}, 1020), QStringLiteral("begin")});
    ASSERT_TRUE(sheet->beginBox()->wheel());
    EXPECT_EQ(sheet->beginBox()->wheel()->minuteChoices().size(), c.choices);
    EXPECT_EQ(sheet->beginBox()->wheel()->minuteWheel()->selected(), c.selected);
    EXPECT_EQ(sheet->beginBox()->wheel()->hourWheel()->selected(), 9);
  }
  // One wheel at a time; "Tot uittikken" closes the end wheel, and the end
  // comes back unchanged.
  RoutineSheet* sheet = openEditor();
  tap(sheet->beginBox()->row());
  // Opening the end wheel has to close the begin wheel, which the next two checks confirm.
  tap(sheet->endBox()->row());
  EXPECT_FALSE(sheet->beginBox()->open());
  EXPECT_TRUE(sheet->endBox()->open());
  tap(sheet->endChoice()->chip(true));
  EXPECT_EQ(sheet->openWheel(), std::nullopt);
  EXPECT_FALSE(sheet->endBox()->open());
  tap(sheet->endChoice()->chip(false));
  EXPECT_EQ(sheet->routine().end(), 1020);
}

TEST_F(RoutineScreens, ARoutineWithAProblemIsNeverSent) {
  lockAnswers(Json::object({{"nfc", true}}));
  // From 600 to 610 is ten minutes, under the minimum of fifteen.
  RoutineSheet* sheet = openEditor({0, Routine(600, {1}, 610), std::nullopt});
  save(sheet->frame());
  settleCalls();
  EXPECT_EQ(errorLine(sheet->frame()), "Minstens 15 minuten");
  // Day 1 was the one chosen day, so this tap leaves the routine without days.
  tap(sheet->days()->day(1));
  EXPECT_EQ(errorLine(sheet->frame()), "") << "an edit clears the line";
  // An end at touch-out has no length to check, so the missing day is the problem that remains.
  tap(sheet->endChoice()->chip(true));
  save(sheet->frame());
  settleCalls();
  EXPECT_EQ(errorLine(sheet->frame()), "Kies een dag");
  // The fake was ready to answer, so an empty list shows that the editor itself held back both
  // saves.
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(RoutineScreens, RefusalsStayInTheEditorAndASaveClosesIt) {
  struct Case {
    const char* refused;
    QString shown;
  };
  for (const Case& c : {Case{"vol", "Hooguit 5 routines"}, Case{"opSlot", "Wijzigen na uittikken"},
                        Case{"ongeldig", "Niet bewaard"}}) {
    // Each case replaces the fake's answer, with the reason for the refusal under geweigerd.
    lockAnswers(Json::object({{"nfc", true}, {"geweigerd", c.refused}}));
    RoutineSheet* sheet = openEditor();
    save(sheet->frame());
    settleCalls();
    ASSERT_EQ(topSheet<RoutineSheet>(screen), sheet);
    EXPECT_EQ(errorLine(sheet->frame()), c.shown);
    // A refused editor stays open, so it is closed by hand before the next case opens its own.
    tap(sheet->frame()->closeButton());
    screen.settle();
  }
  // The refused saves reached the fake too; without this the count below would include them.
  fake.calls.clear();
  const Routine office(540, {1, 2, 3, 4, 5}, 1020);
  // No geweigerd here, so the save counts as accepted, and the routines in the reply become the
  // store's lock state.
  lockAnswers(Json::object({{"nfc", true}, {"slotKan", true}, {"routines", Json::array({office.toMap()})}}));
  RoutineSheet* sheet = openEditor();
  save(sheet->frame());
  settleCalls();
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].method, "routineToevoegen");
  EXPECT_EQ(fake.calls[0].arguments["routine"], office.toMap());
  EXPECT_EQ(topSheet<RoutineSheet>(screen), nullptr) << "closed";
  EXPECT_EQ(screen.store().lockBridge().lockState()->routines, std::vector<Routine>{office}) << "adopted";
}

TEST_F(RoutineScreens, TheListShowsTheLocksRoutines) {
  const auto trial = routineTrial(QStringLiteral("routines"), momentOfMicros(screen.store().clock().nowMicros()));
  screen.store().lockBridge().setZuvezi(trial->first);
  openRoutinesSheet(screen.place());
  screen.settle();
  auto* sheet = topSheet<RoutinesSheet>(screen);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->row(1));
  EXPECT_FALSE(sheet->row(2));
  // findChildren follows the order of the widget tree, so index 0 is the time line and index 1 the
  // days line.
  const auto texts = sheet->row(1)->findChildren<KitLabel*>();
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts[0]->text(), "Vanaf 22:00");
  EXPECT_EQ(texts[1]->text(), "elke dag");
  ASSERT_TRUE(sheet->addButton());

  // Five routines: no add button; a trouble code shows its line.
  ZuveziState full = trial->first;
  // Five copies of one routine will do, as the add button depends on how many there are.
  full.routines = std::vector<Routine>(5, routineTrialList()[0]);
  full.routineError = QStringLiteral("rooster");
  // The sheet is still open, so it has to follow the new state in place.
  screen.store().lockBridge().setZuvezi(full);
  screen.settle();
  EXPECT_FALSE(sheet->addButton());
  ASSERT_TRUE(sheet->troubleLine());
  EXPECT_EQ(static_cast<KitLabel*>(sheet->troubleLine())->text(), "Werkt niet");
}

// The lock ring's two lines never stand over each other, in any frame: as
// it is made and before it was ever shown or given a size, when its end
// comes, and when its frame zooms it without giving it another size.
TEST_F(RoutineScreens, TheLockRingsLinesNeverStandOverEachOther) {
  using namespace std::chrono_literals;
  const Moment now = momentOfMicros(screen.store().clock().nowMicros());
  auto* holder = screen.mount(new KitWidget(screen.place()));
  // Moving each text rectangle by its label's position brings both into the same coordinates. Half
  // a pixel of overlap is let through for rounding. A failed ASSERT leaves the lambda, not the
  // test.
  const auto apart = [](const RoutineLockRing* ring, const char* when) {
    const QRectF title = ring->title()->textRect().translated(ring->title()->pos());
    const QRectF until = ring->until()->textRect().translated(ring->until()->pos());
    ASSERT_FALSE(ring->until()->text().isEmpty()) << when;
    EXPECT_LE(title.bottom(), until.top() + 0.5) << when << ": the title ends at " << title.bottom()
                                                 << ", the end's line starts at " << until.top();
  };
  auto* ring = new RoutineLockRing(RoutineLock{earlier(now, 1h), later(now, 2h)}, now, holder);
  // Measured before any size, show or settle, so the constructor itself must have placed the
  // lines.
  apart(ring, "as it is made");
  ring->setFixedSize(ring->sizeHint());
  ring->show();
  screen.settle();
  apart(ring, "shown");
  // Without an end the second line must still hold text, which apart asserts before it compares
  // positions.
  ring->setLock(RoutineLock{earlier(now, 1h), std::nullopt}, now);
  apart(ring, "until touch-out");
  AppTheme::setZoom(holder, 1.6);
  // The ring keeps its fixed size, so no resize would prompt a new layout; this announcement has
  // to. The check follows without a settle, so the lines must move at once.
  KitX::announceWidth(holder);
  apart(ring, "zoomed in its place");
}

}  // namespace
}  // namespace vamsu::app
