/*
 * Checks the faces of the focus card on a real root: the resting face with its time chip and start
 * control, and the running face with its clock, lock button, stop control and course pills. Each
 * test opens a screen, brings the store or the lock state into a situation, lets the screen
 * settle, and reads the widgets or clicks them. Lock states go in as a whole through the bridge,
 * and the touches they lead to are collected by a recorder. Other tests measure geometry and
 * pixels, or count which widgets repaint on a tick of the controlled clock.
 */
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/focusscreen/FocusCard.h"
#include "app/ui/screens/focusscreen/FocusCardFaces.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clickOn;
using testing::RecordingTouch;
using testing::ScreenHarness;
using testing::ScreenSetup;

// The one course is the id that the phone session names and the only one a new session can show,
// which the last test relies on.
Json study() {
  return Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
              {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}, {"color", 2}}})}};
}

// The light card made directly on the real root, narrow unless asked.
class LightCard : public ::testing::Test {
 protected:
  // May be called again within a test for another size. The new harness is built before the old
  // one is released, and card then points into the new screen, so widgets fetched earlier must be
  // fetched again.
  void open(ScreenSetup setup = {}) {
    screen = std::make_unique<ScreenHarness>(setup);
    screen->study(study());
    screen->start();
    card = screen->mount(new FocusCard(screen->place()));
  }
  // TearDown also runs after a failed ASSERT, so a lock state set by one test does not reach the
  // next.
  void TearDown() override { ZuveziState::resetPlatform(); }
  AppStore& store() { return screen->store(); }
  // Taken from the store's clock and not the system's, so starts computed from it fit the time
  // that screen->advance() moves.
  std::int64_t nowMs() { return store().clock().now().toMSecsSinceEpoch(); }
  void lock(Json extra = Json::object()) {
    // The set-up steps were seen, so the shell offers none over the face.
    Json state{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}};
    // Extras are laid over the base, and the state is built anew on each call. A key left out is
    // therefore gone again: a second lock() without "streng" ends the strict state set by the
    // first.
    for (auto& [key, value] : extra.items()) state[key] = value;
    store().lockBridge().setZuvezi(ZuveziState::fromMap(state));
    screen->settle();
  }
  // A session of another device, marked as not mine, that began 20 minutes ago by the store's
  // focus clock.
  FocusSession phone() {
    FocusSession s;
    s.id = QStringLiteral("ph");
    s.device = QStringLiteral("iphone");
    s.mine = false;
    s.start = store().focus().focusNow() - 20min;
    s.courseId = QStringLiteral("wis");
    s.courseName = QStringLiteral("Wiskunde");
    return s;
  }

  std::unique_ptr<ScreenHarness> screen;
  FocusCard* card = nullptr;
  RecordingTouch touch;
};

TEST_F(LightCard, WithTheLockCoreAndNoCountdownTheFigureIsInertAndTheEndChipReadsUittikken) {
  open();
  lock();
  auto* rest = card->rest();
  ASSERT_TRUE(rest);
  // The cast is unchecked, so the figure's child has to be a KitLabel for this line to hold.
  EXPECT_EQ(static_cast<KitLabel*>(rest->figure()->child())->text(), QStringLiteral("0:00"));
  EXPECT_FALSE(rest->figure()->tappable());
  // The time control's type depends on the lock, so the checked cast doubles as a test that it is
  // a single pill here.
  auto* chip = qobject_cast<FocusPill*>(rest->timeControl());
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->objectName(), QStringLiteral("einde"));
  EXPECT_EQ(chip->look().label, QStringLiteral("Uittikken"));
  EXPECT_FALSE(chip->look().trail.has_value()) << "no chevron";
  EXPECT_FALSE(chip->pressable()->tappable());
}

TEST_F(LightCard, WithoutTheLockCoreTheTimeChipSetsAndClearsTheBlockLength) {
  open();
  auto* rest = card->rest();
  auto* main = rest->findChild<FocusPill*>(QStringLiteral("tijd-kies"));
  auto* clear = rest->findChild<FocusPill*>(QStringLiteral("tijd-wissen"));
  ASSERT_TRUE(main && clear);
  EXPECT_EQ(main->look().label, QStringLiteral("Tijd instellen"));
  EXPECT_TRUE(clear->isHidden());
  // The chip sits whole between the ring and the course choice.
  const auto placed = [rest] {
    // The chip, the ring and the course choice are compared by geometry(), which is relative to
    // the parent. At least 18 must lie above the chip and 16 below it, and its middle may be off
    // by 1 because of whole pixels.
    const QRect chip = rest->timeControl()->geometry();
    EXPECT_GE(chip.height(), 36);
    EXPECT_GE(chip.top(), rest->ring()->geometry().bottom() + 18);
    EXPECT_LE(chip.bottom() + 16, rest->courses()->geometry().top());
    EXPECT_NEAR(chip.center().x(), rest->width() / 2, 1);
  };
  placed();
  // The hidden clear button must not reserve room, so the control is exactly as wide as its main
  // part. With a length set, the width grows by the clear button.
  EXPECT_EQ(rest->timeControl()->width(), main->width());
  store().lengths().setFocusLength(50);
  screen->settle();
  EXPECT_EQ(main->look().label, QStringLiteral("50 min"));
  ASSERT_FALSE(clear->isHidden());
  placed();
  EXPECT_EQ(rest->timeControl()->width(), main->width() + clear->width()) << "the clear button within the chip";
  clickOn(clear);
  screen->settle();
  // Zero minutes stands for no block length, and the chip goes back to its inviting text.
  EXPECT_EQ(store().lengths().blockMinutes(), 0);
  EXPECT_EQ(main->look().label, QStringLiteral("Tijd instellen"));
  auto* start = rest->findChild<PrimaryButton*>(QStringLiteral("start"));
  ASSERT_TRUE(start) << "under the test marker the computer's lock is not in use";
  EXPECT_EQ(start->label(), QStringLiteral("Start"));
}

TEST_F(LightCard, NarrowWithTheLockCoreABigRoundTikAanWideTheOutlinedPill) {
  open();
  lock();
  auto* big = card->rest()->findChild<FocusRoundButton*>(QStringLiteral("tik-aan"));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->look().size, 112);
  EXPECT_EQ(big->look().label, QStringLiteral("Tik aan"));
  // Its glow lies around it, whole inside the face, and takes no place in
  // the column: the disc stands 24 under the course choice.
  const double z = ThemeX::zoom(big);
  // The button's widget includes the glow, so the disc is taken from the pressable inside it and
  // mapped to the face's coordinates.
  const QRect disc(big->pressable()->mapTo(card->rest(), QPoint()), big->pressable()->size());
  const QWidget* courses = card->rest()->findChild<FocusCoursePills*>();
  ASSERT_TRUE(courses);
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With the choice
  // ending at row 199 and the disc starting at 224, the gap is 224 - 199 - 1 = 24.
  EXPECT_NEAR(disc.top() - courses->geometry().bottom() - 1, 24 * z, 1.5);
  EXPECT_TRUE(card->rest()->rect().contains(big->geometry())) << "the glow is not cut";
  EXPECT_GT(big->width(), disc.width());
  clickOn(big->pressable());
  EXPECT_EQ(touch.calls, std::vector<std::string>{"tikInApp"});

  // The same object name is used at both sizes, so the type given to findChild() tells the wide
  // pill from the narrow round button.
  open({testing::kDesktopSize});
  lock();
  auto* pill = card->rest()->findChild<FocusPill*>(QStringLiteral("tik-aan"));
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->look().label, QStringLiteral("Tik aan"));
  EXPECT_FALSE(card->rest()->findChild<FocusRoundButton*>(QStringLiteral("tik-aan")));
}

TEST_F(LightCard, AMirroredPhoneSessionShowsItsChipNoStopAndTheFollowTouchOut) {
  open();
  store().devices().setOtherSessions({phone()});
  screen->settle();
  auto* running = card->running();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->action()) << "no stop for another device's session";
  EXPECT_FALSE(running->deviceChip()->isHidden());
  EXPECT_EQ(running->deviceChip()->look().label, QStringLiteral("iPhone"));
  EXPECT_FALSE(running->follow());
  // The face is already showing when the lock state arrives, and the follow button must appear on
  // that same face without it being fetched again.
  lock({{"volg", "iphone"}});
  ASSERT_TRUE(running->follow());
  EXPECT_EQ(running->follow()->objectName(), QStringLiteral("mee-uittikken"));
  clickOn(running->follow()->pressable());
  EXPECT_EQ(touch.calls.back(), "tikInApp");
}

TEST_F(LightCard, AHeldSessionTouchesOutStrictWithTheTouchpoint) {
  open();
  // 600'000 ms is ten minutes. The strict state changes only the label of the action here, and the
  // next lock() leaves "streng" out to get the plain one.
  lock({{"actief", true}, {"start", nowMs() - 600'000}, {"slot", true}, {"streng", true}});
  auto* running = card->running();
  ASSERT_TRUE(running && running->action());
  EXPECT_EQ(running->action()->label(), QStringLiteral("Uittikken met tikpunt"));
  lock({{"actief", true}, {"start", nowMs() - 600'000}, {"slot", true}});
  ASSERT_TRUE(running->action());
  EXPECT_EQ(running->action()->label(), QStringLiteral("Uittikken"));
  clickOn(running->action()->pressable());
  // Ending a held session on this device goes out as tapOut, while starting and following a phone
  // use tikInApp.
  EXPECT_EQ(touch.calls.back(), "tapOut");
  EXPECT_EQ(running->lock()->look().leadIcon->opacity, 1) << "not in a pause";
  // Three minutes into the pause after a block of 50.
  lock({{"actief", true}, {"start", nowMs() - 53 * 60'000}, {"slot", true}, {"blok", 50}, {"pauze", 10}});
  // The start lies 53 minutes back: 50 of block and 3 of the 10 minute pause. The lock stays on
  // screen but is drawn faint.
  ASSERT_FALSE(running->lock()->isHidden());
  EXPECT_DOUBLE_EQ(running->lock()->look().leadIcon->opacity, 0.35) << "in a pause";
}

// The lock button is a circle: 48 across narrow, 40 wide, its lock in the
// middle.
TEST_F(LightCard, TheLockButtonIsACircleOfFortyEightOrFortyWide) {
  for (const ScreenSetup& setup : {ScreenSetup{}, ScreenSetup{testing::kDesktopSize}}) {
    open(setup);
    lock({{"actief", true}, {"start", nowMs() - 600'000}, {"slot", true}, {"apparaat", true}});
    auto* running = card->running();
    ASSERT_TRUE(running && running->lock()) << setup.name();
    FocusPill* button = running->lock();
    ASSERT_FALSE(button->isHidden()) << setup.name();
    // From a width of 780 the smaller, wide form is expected.
    const int side = setup.size.width() >= 780 ? 40 : 48;
    EXPECT_EQ(button->size(), QSize(side, side)) << setup.name();
    // The lock's strokes lie as far left of the middle as right of it.
    const QImage picture = button->grab().toImage();
    const QColor accent = ThemeX::c(button).accent;
    // Both start outside the picture on the wrong side, so if no pixel has the accent colour,
    // right stays below left and the ASSERT stops the test.
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        // Only exact matches count, which leaves out blended pixels at the edges of the strokes.
        if (picture.pixelColor(x, y) != accent) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(right, left) << setup.name();
    // Columns run from 0 to width - 1, so the middle of 48 columns is 23.5. Strokes from column 14
    // to 33 give (14 + 33) / 2 = 23.5 as well.
    EXPECT_NEAR((left + right) / 2.0, (picture.width() - 1) / 2.0, 1.5) << setup.name();
  }
}

TEST_F(LightCard, ATickRepaintsTheClockAndItsRingAlone) {
  for (const ScreenSetup& setup : {ScreenSetup{}, ScreenSetup{testing::kDesktopSize}}) {
    open(setup);
    store().focus().startFocus();
    screen->settle();
    screen->advance(3s);
    auto* running = card->running();
    ASSERT_TRUE(running);
    // Made after the session has run for three seconds, so the paints of opening and starting are
    // not counted, only those of the one second that follows.
    testing::PaintCounter paints(card);
    screen->advance(1s);
    EXPECT_TRUE(paints.painted().contains(running->clock())) << setup.name();
    const QRect ring(running->ring()->mapTo(card, QPoint()), running->ring()->size());
    // The bounding box of everything painted must fit inside the ring, so one repaint elsewhere on
    // the card stretches it and fails. The list of widget names is built only for the failure
    // message.
    EXPECT_TRUE(ring.contains(paints.region().boundingRect()))
        << setup.name() << ": " << paints.region().boundingRect().width() << "x"
        << paints.region().boundingRect().height() << [&] {
             std::string names;
             for (const QWidget* w : paints.painted())
               names += std::string(" ") + w->metaObject()->className() + "/" + w->objectName().toStdString();
             return names;
           }();
  }
}

TEST_F(LightCard, TheRunningRingIsAnnouncedAndTheCourseSwitchClosesBeforeItChooses) {
  open();
  store().focus().startFocus();
  screen->settle();
  screen->advance(2min);
  auto* running = card->running();
  ASSERT_TRUE(running);
  EXPECT_EQ(running->clock()->text(), QStringLiteral("2:00"));
  // The ring is read through the accessibility interface, where the name has to begin with the
  // state and the same time as the clock shows.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(running->ring())
                  ->text(QAccessible::Name)
                  .startsWith(QStringLiteral("Loopt, 2:00")));
  EXPECT_EQ(running->courseRow()->look().label, QStringLiteral("Wiskunde"));
  EXPECT_TRUE(running->pills()->isHidden());
  clickOn(running->courseRow());
  screen->settle();
  EXPECT_TRUE(card->pillsOpen());
  ASSERT_FALSE(running->pills()->coursePills().empty());
  // With one course in the study, the first pill is the course already shown. Choosing it must
  // only close the pills, and the session goes on with its Stop button.
  clickOn(running->pills()->coursePills().front());
  screen->settle();
  EXPECT_FALSE(card->pillsOpen()) << "picking the course shown closes the pills and asks nothing";
  ASSERT_TRUE(running->action());
  EXPECT_EQ(running->action()->label(), QStringLiteral("Stop"));
}

}  // namespace
}  // namespace vamsu::app
