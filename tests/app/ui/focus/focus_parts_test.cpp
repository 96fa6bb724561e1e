/*
 * Checks what FocusTimerParts makes of a session: which button, pills and trailing control it
 * offers, what the clock says and what a tap starts. The fixture builds a session relative to the
 * store's clock, and parts() joins it to the harness's live store and lock bridge. Button actions
 * end either in the stop counter or in a recorder registered as the global touch, so a test can
 * read which way a tap went. The slot test also follows the meal tree through repeated updates of
 * one FocusSlot.
 */
#include <QAccessible>
#include <QPointer>

#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;

// The touch moment as the parts reach it, recording what they ask.
class RecordingTouch : public FocusTouch {
 public:
  // Registers itself as the one global instance, and the destructor takes it back so that no later
  // action reaches a dead recorder.
  RecordingTouch() { FocusTouch::setInstance(this); }
  ~RecordingTouch() override { FocusTouch::setInstance(nullptr); }
  void tikInApp(QWidget*) override { calls.push_back("tikInApp"); }
  void tapInWithoutTag(QWidget*) override { calls.push_back("tapInWithoutTag"); }
  void tapOut(QWidget*) override { calls.push_back("tapOut"); }
  void show(QWidget*, const ZuveziTap& tap) override { calls.push_back("show " + tap.outcome.toStdString()); }
  // The callback is dropped unanswered, here and in askStop, so a test sees the question but
  // nothing that would follow an answer.
  void emergency(QWidget*, std::function<void(std::optional<ZuveziTap>)>) override { calls.push_back("emergency"); }
  void steps(QWidget*) override { calls.push_back("steps"); }
  void askStop(QWidget*, std::function<void(bool)>) override { calls.push_back("askStop"); }
  std::vector<std::string> calls;
};

class CardParts : public ::testing::Test {
 protected:
  void SetUp() override { screen.start(); }

  // Session times are taken from the store's own clock, so an hour ago is exactly an hour for the
  // parts as well.
  Moment now() const { return screen.store().focus().focusNow(); }
  // A session on a phone, started an hour ago.
  FocusSession session() const {
    FocusSession s;
    s.id = QStringLiteral("s1");
    s.start = now() - 1h;
    s.device = QStringLiteral("iphone");
    return s;
  }
  // The session is taken by value: changing it afterwards does not touch parts already made, so
  // the tests call this again after each change.
  FocusTimerParts parts(std::optional<FocusSession> s) const {
    FocusTimerParts p;
    p.store = &screen.store().focus();
    p.lock = &screen.store().lockBridge();
    p.choice = &screen.store().choice();
    p.session = std::move(s);
    p.now = now();
    p.onStop = [this] { ++stops; };
    return p;
  }
  void deviceCannotTouch() {
    ZuveziState state;
    state.nfc = true;
    // NFC alone is not enough: without a point this device counts as one that cannot touch.
    state.hasPoint = false;
    screen.store().lockBridge().setZuvezi(state);
  }

  ScreenHarness screen;
  // Declared after the screen, so it is destroyed first and unregisters while the screen still
  // stands.
  RecordingTouch touch;
  // Mutable because the const parts() hands out a callback that counts here.
  mutable int stops = 0;
};

TEST_F(CardParts, AForeignSessionHasNoMainOrLockButton) {
  FocusSession s = session();
  s.mine = false;
  const auto p = parts(s);
  EXPECT_FALSE(p.button(120).has_value());
  EXPECT_EQ(p.trailing(), FocusTimerParts::Trailing::none);
  EXPECT_EQ(p.pills(), FocusTimerParts::Pills::courseRow);
  s.mine = true;
  EXPECT_EQ(parts(s).trailing(), FocusTimerParts::Trailing::lock);
  const auto own = parts(s).button(120);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->look.label, QStringLiteral("Stop"));
  EXPECT_EQ(own->key, QStringLiteral("uittikken"));
  // This session is not held, so the action goes to onStop and needs no widget.
  own->action(nullptr);
  EXPECT_EQ(stops, 1);
}

TEST_F(CardParts, AHeldSessionOnADeviceThatCannotTouchGetsAnInertDisc) {
  deviceCannotTouch();
  FocusSession s = session();
  s.slot = true;
  const auto p = parts(s);
  ASSERT_TRUE(p.held());
  const auto b = p.button(120);
  ASSERT_TRUE(b.has_value());
  // An empty action is what marks the disc as inert; with no label either, the icon's announcement
  // is the text left for a screen reader.
  EXPECT_FALSE(b->action);
  EXPECT_FALSE(b->look.label.has_value());
  ASSERT_TRUE(b->look.icon.has_value());
  EXPECT_EQ(b->look.icon->announce, QStringLiteral("Op slot"));
  auto* disc = screen.mount(new FocusRoundButton(b->look, {}, screen.place()));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(disc)->text(QAccessible::Name), QStringLiteral("Op slot"));
  EXPECT_EQ(p.trailing(), FocusTimerParts::Trailing::emergency);
}

TEST_F(CardParts, ACountdownHeldSessionOffersOnlyTheEmergencyStop) {
  FocusSession s = session();
  s.slot = true;
  s.source = QStringLiteral("tik");
  // Slot, the source and an end still ahead together make it a countdown hold. Once the end is
  // removed below, the same held session can be touched out.
  s.stopAt = now() + 20min;
  const auto p = parts(s);
  ASSERT_TRUE(p.countdownHeld());
  const auto b = p.button(120);
  ASSERT_TRUE(b.has_value());
  EXPECT_FALSE(b->action) << "no touch out or stop until the countdown ends";
  EXPECT_EQ(p.trailing(), FocusTimerParts::Trailing::emergency);
  EXPECT_EQ(FocusTimerParts::emergencyText(), QStringLiteral("Noodstop"));
  s.stopAt.reset();
  const auto free = parts(s).button(120);
  ASSERT_TRUE(free && free->action);
  EXPECT_EQ(free->look.label, QStringLiteral("Uittikken"));
  free->action(nullptr);
  EXPECT_EQ(touch.calls, std::vector<std::string>{"tapOut"});
}

TEST_F(CardParts, ATableSessionCountsUpUnderAanTafel) {
  FocusSession s = session();
  s.table = true;
  s.start = now() - 12min;
  const auto p = parts(s);
  EXPECT_EQ(p.clockText(), QStringLiteral("12:00"));
  EXPECT_EQ(p.subText(), QStringLiteral("Aan tafel"));
  EXPECT_EQ(p.clockAnnouncement(), QStringLiteral("Loopt, 12:00, Aan tafel"));
  EXPECT_EQ(p.pills(), FocusTimerParts::Pills::none);
}

TEST_F(CardParts, ATableSessionShowsTheMealTreeOnItsGround) {
  FocusSession s = session();
  s.table = true;
  auto* slot = screen.mount(new FocusSlot(screen.place()));
  // The size the roomy card layout gives its visual on a 390 by 844 window.
  slot->resize(310, 253);
  FocusSlot::Input in;
  in.store = &screen.store().focus();
  in.session = s;
  in.now = now();
  slot->set(in);
  ASSERT_TRUE(slot->table());
  EXPECT_EQ(slot->tree(), nullptr);
  auto* meal = slot->table()->findChild<CourseTree*>();
  ASSERT_TRUE(meal);
  const double grown = meal->config().state.growth;
  EXPECT_GT(grown, 0.0);
  // Thirty minutes on, the same tree has grown; the meal's hour and a half
  // fills it.
  QPointer<QWidget> table = slot->table();
  in.now = now() + 30min;
  slot->set(in);
  // The update keeps the same widget, which is also why the meal pointer found before it may still
  // be used.
  EXPECT_EQ(slot->table(), table.data());
  EXPECT_GT(meal->config().state.growth, grown);
  // The slot must delete the table within set() itself: the QPointer turns null when the widget is
  // destroyed, and nothing is settled in between.
  in.session->table = false;
  slot->set(in);
  EXPECT_FALSE(table);
}

TEST_F(CardParts, TheLockPulsePeaksAtOnePointThree) {
  EXPECT_DOUBLE_EQ(FocusTimerParts::pulseScale(0.5), 1.3);
  FocusSession s = session();
  s.slot = true;
  s.soft = true;
  auto p = parts(s);
  p.pulse = 0.5;
  const auto b = p.button(120);
  ASSERT_TRUE(b && b->look.icon);
  EXPECT_EQ(b->look.pulse, 0.5);
  EXPECT_EQ(b->look.label, QStringLiteral("Uittikken"));
}

TEST_F(CardParts, ResumingABreakOfASessionThatIsNotSoftStartsATouch) {
  FocusSession s = session();
  // The break began a minute ago and has four to go, so now falls inside it.
  s.breaks.push_back(FocusBreak{now() - 1min, now() + 4min});
  const auto p = parts(s);
  ASSERT_TRUE(p.onBreak());
  const auto b = p.button(120);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->key, QStringLiteral("pauze-tik-aan"));
  EXPECT_TRUE(b->look.primary);
  b->action(screen.place());
  // Lets pending work from the tap run before the recorded calls are read.
  screen.settle();
  EXPECT_EQ(touch.calls, std::vector<std::string>{"tikInApp"});
}

TEST_F(CardParts, AtZoomTheClockIsDrawnAtItsDrawnSize) {
  auto* page = screen.mount(new QWidget(screen.place()));
  AppTheme::setZoom(page, 1.6);
  auto* clock = FocusTimerParts::makeClock(page);
  parts(session()).applyClock(clock);
  EXPECT_DOUBLE_EQ(clock->style().scaledSize(), 56 * 1.6);
  // 56 x 1.6 is 89.6, and a font's pixel size is a whole number, so the face is drawn at 90.
  EXPECT_EQ(clock->style().font().pixelSize(), 90);
  EXPECT_EQ(clock->text(), QStringLiteral("1:00:00"));
}

}  // namespace
}  // namespace vamsu::app
