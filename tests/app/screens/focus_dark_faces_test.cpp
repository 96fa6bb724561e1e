/*
 * Drives the two dark focus faces, FocusRest and FocusRunning, inside the real app root and checks
 * what they draw, which calls they send and what they show afterwards. A test first puts a lock
 * state into the store, then mounts a face, presses it or lets the harness clock run, and reads
 * back geometry, labels and recorded calls. FakeLock answers and logs the calls on the lock
 * channel; RecordingTouch logs the touch moments a face asks for. Replies and layouts come through
 * with settle or advance, so one of these usually stands between a cause and its check.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusCardPicker.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/focusscreen/FocusRest.h"
#include "app/ui/screens/focusscreen/FocusRunning.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeLock;
using testing::ScreenHarness;
using testing::RecordingTouch;
using testing::clickOn;

// The dark faces over the real root, with this device's lock core answering
// on its channel as each test says.
class DarkFaces : public ::testing::Test {
 protected:
  // The study data goes in before start, so the root opens with the course wis that the session
  // maps refer to. The marker is taken away after start and before a test first calls the lock.
  void SetUp() override {
    screen.study(Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
                      {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}})}});
    screen.start();
    FocusDark::setInView(true);
    // The lock core answers only outside the test marker.
    qunsetenv("VAMSU_TEST");
  }
  void TearDown() override {
    // The marker, the in-view flag and the platform state are set through process-wide or static
    // calls, so they outlive the fixture object. Put back here, they do not carry over into the
    // next test of the same process.
    qputenv("VAMSU_TEST", "true");
    FocusDark::setInView(false);
    ZuveziState::resetPlatform();
  }
  std::int64_t nowMs() const { return screen.store().clock().now().toMSecsSinceEpoch(); }
  Json lockMap(Json extra = Json::object()) const {
    // The set-up steps were seen, so the shell offers none over the face.
    Json state{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}, {"slotKan", true}};
    // A key in extra replaces the base value and a new key is added. running passes its own merged
    // map in here, so a test that gives slot as true gets true, not the false of the base.
    for (auto& [key, value] : extra.items()) state[key] = value;
    return state;
  }
  // This device's session, touched in ten minutes ago.
  Json running(Json extra = Json::object()) const {
    Json more{{"actief", true}, {"start", nowMs() - 600'000}, {"slot", false}, {"vakId", "wis"}, {"vak", "Wiskunde"}};
    for (auto& [key, value] : extra.items()) more[key] = value;
    return lockMap(more);
  }
  void adopt(const Json& map) {
    screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(map));
    screen.settle();
  }
  long calls(const std::string& method) const {
    return std::count_if(lock.calls.begin(), lock.calls.end(), [&](const auto& c) { return c.method == method; });
  }

  ScreenHarness screen;
  // Members are built in this order and destroyed in reverse: the screen stands before the fake
  // takes hold of the current Messenger, and the fake goes before the screen does.
  FakeLock lock{Messenger::current()};
  RecordingTouch touch;
};

// Trees off: the visual is the ring, and each second only the clock and the
// ring change; the slot around the ring keeps its pixels.
TEST_F(DarkFaces, ATickRepaintsTheClockAndTheRingAlone) {
  screen.store().settings().setTrees(false);
  adopt(running());
  auto* face = screen.mount(new FocusRunning(screen.place()));
  screen.settle();
  screen.advance(3s);
  auto* ring = face->findChild<FocusRing*>(QStringLiteral("vak-ring"));
  ASSERT_TRUE(ring && face->frame()->clock());
  testing::PaintCounter paints(face);
  screen.advance(1s);
  // Both rectangles are brought into the face's coordinates for the subtraction below: what is
  // left of the painted region without the ring and the clock must be empty. A repaint of the slot
  // around the ring would leave a strip.
  const auto inFace = [face](const QWidget* w) { return QRect(w->mapTo(face, QPoint()), w->size()); };
  EXPECT_TRUE(paints.painted().contains(face->frame()->clock()));
  EXPECT_TRUE((paints.region() - (QRegion(inFace(ring)) + inFace(face->frame()->clock()))).isEmpty())
      << paints.region().boundingRect().width() << "x" << paints.region().boundingRect().height();
}

TEST_F(DarkFaces, ALockPulsesOnceAndReadsFocusAanForTwelveHundredMillisecondsRestartedByASecond) {
  // A soft session may be locked from the app: its title row holds the lock.
  adopt(running({{"zacht", true}}));
  auto* face = screen.mount(new FocusRunning(screen.place()));
  lock.replies["slot"] = MethodResult(running({{"uitkomst", "slotErop"}, {"slot", true}, {"zacht", true}}));
  clickOn(face->findChild<QWidget*>(QStringLiteral("slot")));
  screen.settle();
  EXPECT_EQ(calls("slot"), 1);
  EXPECT_TRUE(face->actions().flash());
  // Labels are picked by their place among the frame's children, the title at 0 and this sub line
  // at 1. A label added ahead of them shifts both indexes.
  auto* sub = face->frame()->findChildren<KitLabel*>().at(1);
  EXPECT_EQ(sub->text(), QStringLiteral("Focus aan"));
  // 208 ms lands about half way through the pulse, hence the band from 0.4 to 0.6. After 600 ms
  // more, 808 ms in all, it reads exactly 1.
  screen.advance(208ms);
  EXPECT_GT(face->actions().pulse(), 0.4);
  EXPECT_LT(face->actions().pulse(), 0.6);
  screen.advance(600ms);
  EXPECT_EQ(face->actions().pulse(), 1) << "the pulse runs once";
  face->actions().lock();  // a second success 808 ms after the first
  screen.settle();
  // 1100 ms after the second success is 1908 ms after the first, well past the first one's 1200
  // ms, so a timer that was not restarted would have cleared the flash by now.
  screen.advance(1100ms);
  EXPECT_TRUE(face->actions().flash()) << "the second success started the 1200 ms afresh";
  screen.advance(100ms);
  EXPECT_FALSE(face->actions().flash());
  EXPECT_NE(sub->text(), QStringLiteral("Focus aan"));
}

TEST_F(DarkFaces, LockOutcomesOpenTheTouchMomentOrTheStepsAndOthersNothing) {
  adopt(running());
  auto* face = screen.mount(new FocusRunning(screen.place()));
  // Each outcome is paired with the calls the touch fake must have logged, in order. An empty list
  // means that neither a touch moment nor the steps may open. One face serves the whole table, so
  // the log is emptied for each row.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"teLaat", {"show teLaat"}}, {"instellen", {"steps"}}, {"uit", {}}, {"geweigerd", {}}};
  for (const auto& [outcome, expected] : cases) {
    touch.calls.clear();
    lock.replies["slot"] = MethodResult(running({{"uitkomst", outcome}}));
    face->actions().lock();
    screen.settle();
    EXPECT_EQ(touch.calls, expected) << outcome;
    EXPECT_FALSE(face->actions().flash()) << outcome;
  }
}

TEST_F(DarkFaces, APressWhileACallRunsStartsNone) {
  adopt(running());
  auto* face = screen.mount(new FocusRunning(screen.place()));
  std::vector<Responder> held;
  Messenger::current().setHandler(channels::kLock, [&](const std::string& method, const Json&, Responder r) {
    // Keeping the Responder without calling it leaves the lock call open, which is the state under
    // test. Moved into the vector, it can be answered at a moment the test picks.
    if (method == "slot") held.push_back(std::move(r));
  });
  face->actions().lock();
  face->actions().lock();
  face->actions().emergency();
  screen.settle();
  EXPECT_EQ(held.size(), 1u);
  EXPECT_TRUE(touch.calls.empty()) << "one busy flag for the lock and the emergency stop";
  held[0](MethodResult(running({{"uitkomst", "uit"}})));
  screen.settle();
  face->actions().emergency();
  EXPECT_EQ(touch.calls, std::vector<std::string>{"emergency"});
}

TEST_F(DarkFaces, AnEmergencyStopShowsItsOutcomeEvenWhenTheFaceHasGone) {
  adopt(running({{"slot", true}}));
  auto* face = screen.mount(new FocusRunning(screen.place()));
  clickOn(face->findChild<QWidget*>(QStringLiteral("noodstop")));
  ASSERT_TRUE(touch.emergencyDone);
  // The completion is held by the touch fake and runs after the face is destroyed. It therefore
  // may not reach into the face and has to show the outcome on something that lives longer;
  // shownOn checks that it was given such a place.
  delete face;
  ZuveziTap tap;
  tap.outcome = QStringLiteral("gestopt");
  touch.emergencyDone(tap);
  EXPECT_EQ(touch.calls.back(), "show gestopt");
  EXPECT_TRUE(touch.shownOn);
}

// The visual draws in an overhang around its area, yet the tree stands on
// the area's ground line, 18 above the clock row, on both dark faces.
TEST_F(DarkFaces, TheTreeStandsOnTheVisualAreasGroundAboveTheClock) {
  screen.store().settings().setTrees(true);
  for (bool running : {true, false}) {
    adopt(running ? this->running() : lockMap());
    FocusCardFrame* frame = nullptr;
    QWidget* face = nullptr;
    if (running) {
      auto* page = screen.mount(new FocusRunning(screen.place()));
      frame = page->frame();
      face = page;
    } else {
      auto* page = screen.mount(new FocusRest(screen.place()));
      frame = page->findChild<FocusCardFrame*>();
      face = page;
    }
    screen.settle();
    auto* slot = frame->findChild<FocusSlot*>();
    ASSERT_TRUE(slot && slot->tree()) << running;
    const FocusCardLayout& l = frame->cardLayout();
    const QRect tree(slot->tree()->mapTo(frame->area(), QPoint()), slot->tree()->size());
    // The foot is taken at 94 % of the tree widget's height: a top of 100 and a height of 200 give
    // 288. groundIn answers within the visual area, so that area's top is added to compare both in
    // the frame area's coordinates.
    const double foot = tree.top() + 0.94 * tree.height();
    EXPECT_NEAR(foot, FocusCardLayout::groundIn(l.visualRect.size()) + l.visualRect.top(), 1.5) << running;
    EXPECT_NEAR(tree.center().x(), l.visualRect.center().x(), 1.5) << running;
    EXPECT_LT(foot, l.clockTop) << running;
    delete face;
  }
}

// Under a routine lock without a session the running face's picture is the
// closed lock ring, min(d, 248) × 220 / 248 across for the visual area's
// ring of d, centred, with the lock in it; never a tree. With trees off too.
TEST_F(DarkFaces, ARoutineLockShowsTheClosedLockRing) {
  const std::int64_t hour = 3'600'000;
  for (const bool trees : {true, false}) {
    screen.store().settings().setTrees(trees);
    // The lock began an hour ago and ends two hours from now, so now lies inside it. The map
    // leaves actief out, which makes this a lock without a session.
    adopt(lockMap({{"routineSlot", Json{{"sinds", nowMs() - hour}, {"tot", nowMs() + 2 * hour}}}}));
    auto* face = screen.mount(new FocusRunning(screen.place()));
    screen.settle();
    auto* slot = face->frame()->findChild<FocusSlot*>();
    ASSERT_TRUE(slot) << trees;
    FocusRing* ring = slot->lockRing();
    ASSERT_TRUE(ring) << trees;
    EXPECT_FALSE(slot->tree()) << trees;
    EXPECT_FALSE(slot->ring()) << trees;
    EXPECT_TRUE(ring->look().full);
    EXPECT_TRUE(ring->look().ringToEdge);
    EXPECT_FALSE(ring->look().muted);
    const QRectF area = face->frame()->cardLayout().visualRect;
    // d is 0.82 of the shorter side with a ceiling of 220. A 300 by 260 area gives 213.2 and a
    // ring of about 189; at 300 by 300 the ceiling holds, 246 becomes 220 and the ring is about
    // 195.
    const double d = std::min(std::min(area.width(), area.height()) * 0.82, 220.0);
    EXPECT_NEAR(ring->width(), std::min(d, 248.0) * 220 / 248, 1.0) << trees;
    const QRect placed(ring->mapTo(face->frame()->area(), QPoint()), ring->size());
    EXPECT_NEAR(placed.center().x(), area.center().x(), 1.5);
    EXPECT_NEAR(placed.center().y(), area.center().y(), 1.5);
    // The lock of 28 in the accent colour in the middle.
    const QImage picture = ring->grab().toImage();
    const QColor accent = ThemeX::c(ring).accent;
    int lockPixels = 0;
    // Samples the 20 by 20 square in the middle, 400 points in widget coordinates. The grabbed
    // picture can be denser than the widget, so x and y are scaled: at two pixels per point, x =
    // 100 of 200 reads column 200 of 400. Equality is exact, so blended edge pixels do not count.
    for (int y = ring->height() / 2 - 10; y < ring->height() / 2 + 10; ++y) {
      for (int x = ring->width() / 2 - 10; x < ring->width() / 2 + 10; ++x) {
        lockPixels += picture.pixelColor(x * picture.width() / ring->width(), y * picture.height() / ring->height()) == accent;
      }
    }
    EXPECT_GT(lockPixels, 20) << trees;
    delete face;
  }
}

// The round button stands centred in its row, its glow whole around it and
// under the pills, on the rest face and the running face.
TEST_F(DarkFaces, TheRoundButtonIsCentredWithItsGlowUnderThePills) {
  adopt(lockMap());
  auto* face = screen.mount(new FocusRest(screen.place()));
  screen.settle();
  auto* frame = face->findChild<FocusCardFrame*>();
  auto* button = face->findChild<FocusRoundButton*>(QStringLiteral("tik-aan"));
  ASSERT_TRUE(frame && button);
  const FocusCardLayout& l = frame->cardLayout();
  const QRect disc(button->pressable()->mapTo(frame->area(), QPoint()), button->pressable()->size());
  EXPECT_NEAR(disc.center().x(), l.cardRect.center().x(), 1.0);
  EXPECT_NEAR(disc.top(), l.buttonTop, 1.0);
  EXPECT_NEAR(disc.width(), l.buttonSize, 1.0);
  EXPECT_EQ(button->contentsMargins().left(), int(FocusRoundButton::kGlowRoom));
  // Qt stacks siblings in child order, the first at the bottom, so index 0 puts the glow beneath
  // the pills. Raising the button or adding it after them would break this.
  EXPECT_EQ(frame->area()->children().indexOf(button), 0) << "the glow lies under every other piece";
  delete face;
}

// Where the card is taller than the window (the least window at twice the
// text size), it opens scrolled so that its main button stands clear of the
// floating tab bar, the title going out of view first; once the user has
// scrolled it, the view is theirs, also as the card lays out again.
TEST(FocusCardScroll, TheMainButtonOpensClearOfTheTabBarUntilTheUserScrolls) {
  testing::ScopedEnv env;
  env.set("VAMSU_LETTER", "2");
  ScreenHarness screen({QSize(390, 620)});
  screen.study(Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
                    {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}})}});
  screen.start();
  const auto state = [](bool strict) {
    return ZuveziState::fromMap(Json{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"},
                                     {"stappen", true}, {"streng", strict}});
  };
  screen.store().lockBridge().setZuvezi(state(false));
  auto* face = screen.mount(new FocusRest(screen.place()));
  screen.settle();
  auto* frame = face->findChild<FocusCardFrame*>();
  ASSERT_TRUE(frame && frame->button());
  auto* scroll = frame->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  ASSERT_TRUE(frame->cardLayout().scrolls) << "taller than the window";
  QScrollBar* bar = scroll->verticalScrollBar();
  // The glow room is taken off first, because the widget's own bottom lies below the disc. Mapping
  // to the viewport makes the result depend on how far the card is scrolled.
  const auto discBottom = [&] {
    QWidget* button = frame->button();
    const QRect disc = button->rect().marginsRemoved(button->contentsMargins());
    return button->mapTo(scroll->viewport(), disc.bottomLeft()).y();
  };
  const int barTop = scroll->viewport()->height() - int(std::ceil(FocusDark::tabBar(0)));
  EXPECT_GT(bar->value(), 0);
  EXPECT_LE(discBottom(), barTop) << "the button stands clear of the tab bar";
  // The user scrolls back up to the title.
  for (int turn = 0; turn < 10 && bar->value() > 0; ++turn) {
    // An angle delta of +120 is one wheel notch upwards. The loop ends at the top or after ten
    // notches, so a bar that does not move fails the check below and cannot hang the test.
    QWheelEvent up(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &up);
  }
  EXPECT_EQ(bar->value(), 0);
  // A changed strict flag and a window height of 600 in place of 620 bring new state and a new
  // size, so the card has to lay out again.
  screen.store().lockBridge().setZuvezi(state(true));
  screen.root().resize(390, 600);
  screen.settle();
  // With nothing to scroll the bar would read 0 anyhow, so the next check says something only
  // while the maximum is above 0.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0) << "the view stays where the user put it";
  delete face;
}

// On a phone the emergency stop keeps its words whole: the title row gives
// it its natural width, in every language.
TEST_F(DarkFaces, TheEmergencyStopStaysOnOneLineOnAPhone) {
  for (const char* language : {"nl", "en", "fr", "de"}) {
    screen.setLanguage(QString::fromUtf8(language));
    adopt(running({{"slot", true}}));
    auto* face = screen.mount(new FocusRunning(screen.place()));
    screen.settle();
    auto* stop = face->findChild<FocusQuietAction*>(QStringLiteral("noodstop"));
    ASSERT_TRUE(stop) << language;
    EXPECT_GE(stop->width(), stop->sizeHint().width()) << language;
    const QWidget* title = face->frame()->findChildren<KitLabel*>().at(0);
    EXPECT_LE(title->geometry().right(), stop->geometry().left()) << language;
    delete face;
  }
}

TEST_F(DarkFaces, TwoQuickModeSwitchesShowTheLastChoiceUntilBothWritesAreDone) {
  adopt(lockMap());
  // The lock core keeps its state through the plan and the settings.
  lock.answerAll = [this](const std::string& method) {
    return method == "instellen" || method == "plan" ? MethodResult(lockMap()) : MethodResult(Json());
  };
  auto* face = screen.mount(new FocusRest(screen.place()));
  auto* toggle = face->findChild<FocusModeToggle*>();
  ASSERT_FALSE(screen.store().lengths().focusCountsDown());
  clickOn(toggle->pill());
  EXPECT_EQ(toggle->pill()->look().label, QStringLiteral("Aftellen"));
  // No settle stands between the presses, so the second choice is made while the first write may
  // still be open. Once both are done, a late answer to the first must not bring Aftellen back.
  clickOn(toggle->pill());
  EXPECT_EQ(toggle->pill()->look().label, QStringLiteral("Uittikken"));
  screen.settle();
  EXPECT_EQ(toggle->pill()->look().label, QStringLiteral("Uittikken"));
  EXPECT_FALSE(screen.store().lengths().focusCountsDown());
}

TEST_F(DarkFaces, AnEqualLengthWritesNothingAndLeavingTheTabSavesAnOpenPicker) {
  const Json counting = lockMap({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}});
  adopt(counting);
  // Captured by reference below, so assigning to it later changes what the core answers from then
  // on: first a plan of 45 minutes, then one of 50.
  Json written = counting;
  lock.answerAll = [&](const std::string& method) {
    return method == "instellen" || method == "plan" ? MethodResult(written) : MethodResult(Json());
  };
  auto* face = screen.mount(new FocusRest(screen.place()));
  auto* clock = face->findChild<QWidget*>(QStringLiteral("tijd"));
  ASSERT_TRUE(clock) << "counting down, the length clock is pressable";
  clickOn(clock);
  ASSERT_TRUE(face->picking());
  auto* picker = face->findChild<FocusCardPicker*>();
  clickOn(picker->donePill());
  screen.settle();
  EXPECT_FALSE(face->picking());
  EXPECT_EQ(calls("instellen"), 0) << "the same length writes nothing";

  clickOn(clock);
  auto* wheel = picker->findChild<TimeWheel*>(QStringLiteral("tijdwiel"));
  ASSERT_TRUE(wheel);
  written = lockMap({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 50}}}}}});
  // One row up on the minutes: 45 → 50.
  QWidget* minutes = wheel->minuteWheel();
  const QPoint from = minutes->rect().center();
  // Five rows fill the wheel's height, so a fifth is one row. The drag goes up by one row in eight
  // small moves, 5 px each for a row of 40, and is released where it ended.
  const int row = minutes->height() / 5;
  QTest::mousePress(minutes, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 8; ++i) QTest::mouseMove(minutes, from - QPoint(0, row * i / 8));
  QTest::mouseRelease(minutes, Qt::LeftButton, {}, from - QPoint(0, row));
  screen.advance(500ms);
  // The done pill is not pressed this time: going out of view has to close and save by itself. The
  // count of 1 covers the whole test, as the first opening wrote nothing.
  FocusDark::setInView(false);
  screen.settle();
  EXPECT_FALSE(face->picking()) << "leaving the tab closes the picker";
  EXPECT_EQ(calls("instellen"), 1) << "and saves the chosen length";
  EXPECT_EQ(screen.store().lengths().focusCountdownMinutes(), 50);
}

TEST_F(DarkFaces, WithoutCountdownTheClockReadsZeroAndCannotBePressed) {
  adopt(lockMap());
  auto* face = screen.mount(new FocusRest(screen.place()));
  EXPECT_FALSE(face->findChild<QWidget*>(QStringLiteral("tijd")));
  EXPECT_FALSE(face->mayPick());
  auto* button = face->findChild<FocusRoundButton*>(QStringLiteral("tik-aan"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->look().label, QStringLiteral("Tik aan"));
  clickOn(button->pressable());
  screen.settle();
  EXPECT_EQ(touch.calls, std::vector<std::string>{"tikInApp"});
}

TEST_F(DarkFaces, ABreakEndsByATouchUnlessTheSessionIsSoft) {
  for (const bool soft : {false, true}) {
    touch.calls.clear();
    lock.calls.clear();
    // A break is a pair of start and end in milliseconds. This one began a minute ago and runs for
    // five more, so the face is mounted inside a six minute break.
    const Json breakNow = Json::array({Json::array({nowMs() - 60'000, nowMs() + 300'000})});
    adopt(running({{"zacht", soft}, {"slot", true}, {"pauzes", breakNow}}));
    // The reply carries no pauzes, so the state it brings has no break left in it.
    lock.replies["hervat"] = MethodResult(running({{"uitkomst", "hervat"}, {"zacht", soft}, {"slot", true}}));
    auto* face = screen.mount(new FocusRunning(screen.place()));
    auto* button = face->findChild<FocusRoundButton*>(QStringLiteral("pauze-tik-aan"));
    ASSERT_TRUE(button) << soft;
    EXPECT_EQ(button->look().label, QStringLiteral("Tik aan"));
    clickOn(button->pressable());
    screen.settle();
    if (soft) {
      EXPECT_EQ(calls("hervat"), 1) << "a soft session asks the lock core";
      EXPECT_EQ(touch.calls, std::vector<std::string>{"show hervat"});
    } else {
      EXPECT_EQ(calls("hervat"), 0);
      EXPECT_EQ(touch.calls, std::vector<std::string>{"tikInApp"}) << "only the touch with the touchpoint ends it";
    }
    delete face;
  }
}

}  // namespace
}  // namespace vamsu::app
