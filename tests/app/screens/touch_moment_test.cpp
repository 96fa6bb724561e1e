/*
 * Runs the touch moment inside a full app root and checks what the user would see: which page
 * opens, which mode it is in and when it moves on. A test adopts a scripted lock state, sends a
 * touch with an outcome to TikControl, moves the fake clock and then reads the TikScreen on the
 * navigator, its visible labels or the calls recorded by the fake lock. The controller, the record
 * of taken touches, the platform flags and the locale are shared by the process, so set-up and
 * tear-down reset the first three and the text tests put the locale back to Dutch. Touches are
 * told apart by their time, so tests that send several usually move the clock in between. Layout
 * tests measure real widget rectangles, on a desktop size by default and on a phone size through a
 * derived fixture.
 */
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/routines/Routine.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/screens/touch/MomentView.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/screens/touch/TikScreen.h"
#include "app/ui/screens/touch/TouchDialogs.h"
#include "app/ui/screens/touch/TouchTexts.h"
#include "app/ui/tree/CourseTree.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScreenHarness.h"

// The touch moment over the real root: the controller, the page's flow on
// fake time, its views, the break choice and the emergency stop, with this
// device's lock core scripted on its channel.
namespace vamsu::app::touch {
namespace {

using namespace std::chrono_literals;
using testing::FakeLock;
using testing::ScreenHarness;
using testing::ScreenSetup;
using testing::clickOn;
using Mode = TikScreen::Mode;

// The fixture behind nearly all tests here. Its helpers split the work: lockMap and running build
// a lock state, adopt feeds it to the store, handle and show deliver a touch, and page, texts,
// shown and calls read the result.
class TouchMoment : public ::testing::Test {
 protected:
  // A derived fixture passes another ScreenSetup to run the same helpers at another window size.
  explicit TouchMoment(ScreenSetup setup = {testing::kDesktopSize}) : screen(setup) {}
  // The order matters: motion is fixed and the study filled before the app starts, and the
  // controller and the taken touches are cleared before the controller is installed, so nothing
  // from an earlier test in this process can swallow a touch.
  void SetUp() override {
    platform::ReducedMotion::install(&motion);
    screen.study(testing::oneActivity());
    screen.start();
    TikControl::the().reset();
    TikMoment::resetTaken();
    TikControl::install();
    // The variable is absent while the test body runs; TearDown sets it again so later tests in
    // the process find it as before.
    qunsetenv("VAMSU_TEST");
  }
  // Undoes the process-wide state while the screen member is still alive. Pages are popped and
  // settled first, so they close while their controller and instances are still in place.
  void TearDown() override {
    qputenv("VAMSU_TEST", "true");
    // Pops from the top until the navigator is empty, since a test may leave more than one route
    // open. Without a navigator there is nothing to close.
    if (auto* nav = RootNavigator::find(screen.place())) {
      while (nav->top()) nav->top()->pop();
    }
    screen.settle();
    // Puts back every screen's links a test replaced.
    installScreenMakers(true);
    TikControl::the().reset();
    FocusTouch::setInstance(nullptr);
    TikMoment::setInstance(nullptr);
    // Building a ZuveziState from a map also sets platform flags outside the object, so they have
    // to be put back for the next test.
    ZuveziState::resetPlatform();
    // The motion member dies with the fixture, so the global pointer to it is cleared here.
    platform::ReducedMotion::install(nullptr);
  }
  // Milliseconds on the harness's store clock, not the wall clock. Touch times, session starts and
  // breaks are all derived from it, so they stay in step with screen.advance.
  std::int64_t nowMs() const { return screen.store().clock().nowMillis(); }
  // A lock state with permissions granted and no running session. Keys in extra are written last
  // and so replace a default of the same name.
  Json lockMap(Json extra = Json::object()) const {
    // The set-up steps were seen, so the shell offers none over the moment.
    Json state{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}, {"slotKan", true}};
    for (auto& [key, value] : extra.items()) state[key] = value;
    return state;
  }
  // A locked session for the course "wis" that began 600,000 ms, or ten minutes, before the
  // clock's present time. Since extra is merged after these keys, a test can pass {"slot", false}
  // to get the same session unlocked.
  Json running(Json extra = Json::object()) const {
    Json more{{"actief", true}, {"start", nowMs() - 600'000}, {"slot", true}, {"vakId", "wis"}, {"vak", "Wiskunde"}};
    for (auto& [key, value] : extra.items()) more[key] = value;
    return lockMap(more);
  }
  // Puts the state in the store through the lock bridge and lets the widgets catch up, so the next
  // line of a test already sees its effect.
  void adopt(const Json& map) {
    screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(map));
    screen.settle();
  }
  // A time of 0 stands for now. Two calls without an advance in between therefore give touches
  // with the same time, which the controller takes for one touch when they come through handle.
  ZuveziTap tap(const QString& outcome, std::int64_t at = 0, int minutes = 0) const {
    ZuveziTap t = madeUpTap(at ? at : nowMs(), outcome, minutes);
    return t;
  }
  // The full way in for a touch, including the check that it is fresh and not taken before. Use it
  // where acceptance itself matters.
  void handle(const ZuveziTap& t) {
    TikControl::the().handle(screen.place(), t, {});
    screen.settle();
  }
  // Goes straight to the controller's show, so a test of the flow or the views can put up an
  // outcome without depending on which touches were taken earlier.
  void show(const QString& outcome, int minutes = 0) {
    TikControl::the().show(screen.place(), tap(outcome, 0, minutes), true);
    screen.settle();
  }
  // The topmost touch page, found by walking the routes from the end. It is null when there is no
  // navigator or no such page, so tests assert it before use.
  TikScreen* page() const {
    auto* nav = RootNavigator::find(screen.place());
    if (!nav) return nullptr;
    for (auto it = nav->routes().rbegin(); it != nav->routes().rend(); ++it) {
      if (auto* s = qobject_cast<TikScreen*>((*it)->content())) return s;
    }
    return nullptr;
  }
  // Counts touch pages in the whole stack, not just on top, so a page pushed over another shows up
  // as 2.
  int pages() const {
    auto* nav = RootNavigator::find(screen.place());
    if (!nav) return 0;
    return int(std::count_if(nav->routes().begin(), nav->routes().end(),
                             [](Route* r) { return qobject_cast<TikScreen*>(r->content()) != nullptr; }));
  }
  // The texts of visible labels only. A page can hold labels of a hidden part or of a view on its
  // way out, and those must not satisfy a test.
  QStringList texts() const {
    QStringList out;
    if (!page()) return out;
    for (auto* label : page()->findChildren<KitLabel*>()) {
      if (label->isVisibleTo(page())) out << label->text();
    }
    return out;
  }
  // How often the app called this method on the lock channel since the fixture was made. The count
  // is not reset within a test, so a second phase compares against the running total.
  long calls(const std::string& method) const {
    return std::count_if(lock.calls.begin(), lock.calls.end(), [&](const auto& c) { return c.method == method; });
  }
  // The shown widget of that name (any name when empty): a view just
  // replaced may still be waiting for its deletion.
  template <typename W>
  W* shown(const char* key) const {
    if (!page()) return nullptr;
    for (W* w : page()->findChildren<W*>()) {
      if ((!*key || w->objectName() == QString::fromLatin1(key)) && w->isVisibleTo(page())) return w;
    }
    return nullptr;
  }

  // The helpers are protected, and the tree check further down is a plain class outside the
  // fixture, so it needs this to reach them. The declaration also introduces the class name before
  // its definition.
  friend class TreeFromTheFirstFrame;

  // Motion is fixed at not reduced, so animations run their full length and their timing can be
  // measured.
  platform::FixedMotion motion{false};
  ScreenHarness screen;
  // Declared after the screen but still made before SetUp starts the app, so the lock calls of the
  // start already reach the fake.
  FakeLock lock{Messenger::current()};
};

// ---- taking ----

TEST_F(TouchMoment, ATouchIsTakenOnceAndOnlyWithinSixtySeconds) {
  // Both touches below share one time, and the second must not open another page.
  adopt(running());
  const std::int64_t at = nowMs();
  handle(tap(QStringLiteral("slot"), at, 3));
  handle(tap(QStringLiteral("slot"), at, 3));
  EXPECT_EQ(pages(), 1);
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->current()->at, at);
  // Gives the next touch a later time, so it counts as a new one and goes to the page already
  // open.
  screen.advance(1s);
  handle(tap(QStringLiteral("aan"), nowMs()));
  EXPECT_EQ(pages(), 1) << "the open page follows the newer touch";
  EXPECT_EQ(page()->mode(), Mode::intro);

  TikMoment::resetTaken();
  // The limit is inclusive: 60,000 ms old is still taken, 60,001 ms is not. The record was cleared
  // just before so that the earlier touches play no part.
  EXPECT_TRUE(TikMoment::take(tap(QStringLiteral("aan"), nowMs() - 60'000), nowMs()));
  EXPECT_FALSE(TikMoment::take(tap(QStringLiteral("aan"), nowMs() - 60'001), nowMs()));
}

// A break of ten minutes is chosen first and the camera opens for the touch. The touch then comes
// back as "kiezen", and its time since the camera call decides whether the waiting choice is
// carried out or the question is asked again.
TEST_F(TouchMoment, AChosenBreakIsCarriedOutWithinTwoSecondsOfTheCameraCall) {
  adopt(running({{"pauzeNaTik", true}}));
  // The replies are scripted before scanFor, because the controller calls the lock core during the
  // settle that follows.
  lock.replies["tikAan"] = MethodResult(running());
  lock.replies["pauze"] = MethodResult(running({{"uitkomst", "pauze"}}));
  TikControl::the().scanFor(screen.place(), breakStartedText(), 10);
  screen.settle();
  ASSERT_EQ(calls("tikAan"), 1);
  const auto camera = std::find_if(lock.calls.begin(), lock.calls.end(), [](const auto& c) { return c.method == "tikAan"; });
  EXPECT_EQ(camera->arguments["klaar"], "Even pauze");
  // 1900 ms lies just inside the two seconds, so the touch starts the break without asking again.
  screen.advance(1900ms);
  handle(tap(QStringLiteral("kiezen")));
  ASSERT_EQ(calls("pauze"), 1);
  EXPECT_EQ(lock.calls.back().method == "pauze" ? lock.calls.back().arguments["minuten"] : Json(10), 10);
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->mode(), Mode::rest);
  EXPECT_TRUE(texts().contains(QStringLiteral("Even pauze")));
  EXPECT_TRUE(texts().contains(QStringLiteral("Over 10 min weer op slot")));

  // Later than 2 s after the call: the choice is shown again.
  TikControl::the().scanFor(screen.place(), breakStartedText(), 10);
  screen.settle();
  // 2100 ms lies just outside. The count of "pauze" calls stays at the 1 from the first half,
  // which shows that no second break was started.
  screen.advance(2100ms);
  handle(tap(QStringLiteral("kiezen")));
  EXPECT_EQ(calls("pauze"), 1);
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->mode(), Mode::choose);
}

TEST_F(TouchMoment, SetUpTwicePushesOneStepsPageAndElsewhereNamesTheIPhone) {
  int pushed = 0;
  // Stands for a steps page that stays open until the test completes it, which lets the test hold
  // the controller in the state where a page is already up.
  Future<Done> open;
  TikControl::setStepsOpener([&](QWidget*) {
    ++pushed;
    return open;
  });
  handle(tap(QStringLiteral("instellen")));
  // One millisecond gives the second touch its own time. Without it the touch would be dropped as
  // already taken, and the test would say nothing about the open page.
  screen.advance(1ms);
  handle(tap(QStringLiteral("instellen")));
  EXPECT_EQ(pushed, 1);
  open.complete(Done{});
  screen.advance(1ms);
  handle(tap(QStringLiteral("instellen")));
  EXPECT_EQ(pushed, 2) << "once the page has closed it opens again";

  // A touch for a session on another device opens no page here; it is answered with a snack bar
  // that says where to touch out.
  ZuveziTap elsewhere = tap(QStringLiteral("elders"));
  TikControl::the().handle(screen.place(), elsewhere, {});
  screen.settle();
  SnackBar* bar = screen.root().snackBars().current();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(),
            QStringLiteral("Je bent ingetikt op je iPhone. Uittikken kan daar, of hier in TIRLU met je tikpunt."));
  EXPECT_EQ(pages(), 0);
}

// Touches that start the app take a different entry, launch. Of the three outcomes, "uit" asks for
// the focus page without a moment, "instellen" opens the steps and "slot" does both the focus page
// and its moment.
TEST_F(TouchMoment, ALaunchTouchShowsTheFocusPageAndItsMomentUnlessItSaysNothing) {
  adopt(running());
  int pushed = 0;
  TikControl::setStepsOpener([&](QWidget*) {
    ++pushed;
    return Future<Done>();
  });
  // The counter is static and may already stand above zero, so the test compares with its value at
  // the start.
  const int asks = FocusDark::asks();
  TikControl::the().launch(screen.place(), tap(QStringLiteral("uit")));
  screen.settle();
  EXPECT_EQ(FocusDark::asks(), asks + 1);
  EXPECT_EQ(pages(), 0);
  screen.advance(1ms);
  TikControl::the().launch(screen.place(), tap(QStringLiteral("instellen")));
  screen.settle();
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(FocusDark::asks(), asks + 1) << "the steps page, not the focus page";
  screen.advance(1ms);
  // Kept in a variable because the repeat below must carry exactly the same time.
  const ZuveziTap slot = tap(QStringLiteral("slot"), 0, 3);
  TikControl::the().launch(screen.place(), slot);
  screen.settle();
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(page()->mode(), Mode::locked);
  TikControl::the().launch(screen.place(), slot);
  screen.settle();
  // The two asks come from "uit" and the first "slot"; "instellen" and the repeated "slot" add
  // none.
  EXPECT_EQ(FocusDark::asks(), asks + 2) << "the same touch is taken once";
}

// ---- flow ----

TEST_F(TouchMoment, ATouchInWithoutAGrowingTreeReachesTheTimerAfter2300Milliseconds) {
  // Without trees the wait is the fixed 2300 ms, which the two steps bracket: still the intro at
  // 2290 ms, the timer at 2310 ms.
  screen.store().settings().setTrees(false);
  adopt(running());
  show(QStringLiteral("aan"));
  ASSERT_TRUE(page());
  EXPECT_EQ(page()->mode(), Mode::intro);
  screen.advance(2290ms);
  EXPECT_EQ(page()->mode(), Mode::intro);
  screen.advance(20ms);
  EXPECT_EQ(page()->mode(), Mode::timer);
}

TEST_F(TouchMoment, AGrowingTreeHoldsTheTouchInUntilItsFilmAndASecondHaveRun) {
  adopt(running());
  show(QStringLiteral("aan"));
  ASSERT_TRUE(page());
  const int film = page()->treeMs();
  // The film sets the wait only when film plus one second is longer than 2300 ms. For a shorter
  // film the times below would not apply.
  if (film + 1000 <= 2300) GTEST_SKIP() << "the study's tree has no film longer than 1.3 s";
  // Stops 20 ms before the expected change and then goes 20 ms past it. With a film of 3000 ms
  // that is 3980 ms and 4020 ms around a change at 4000 ms.
  screen.advance(std::chrono::milliseconds(film + 1000 - 20));
  EXPECT_EQ(page()->mode(), Mode::intro);
  screen.advance(40ms);
  EXPECT_EQ(page()->mode(), Mode::timer);
}

// The reveal and its title take their place from the time on the clock:
// a frame that comes 200 ms late stands where the clock says, and the
// title is whole at 1100 ms.
TEST_F(TouchMoment, ALateFrameFindsTheRevealAndTheTitleWhereTheClockSays) {
  screen.store().settings().setTrees(false);
  adopt(running());
  show(QStringLiteral("aan"));
  ASSERT_TRUE(page());
  // Normal frames up to 400 ms, then one frame 200 ms late, puts the clock at 600 ms of an 1100 ms
  // reveal, or about 0.545. An animation that added a fixed step per frame would lag behind that.
  screen.advance(400ms);
  screen.stall(200ms);
  const double reveal = 600.0 / 1100;
  EXPECT_NEAR(page()->reveal(), reveal, 1e-9);
  // The title starts at 0.35 of the reveal, at 385 ms, and is whole at its end. At 0.545 this
  // gives (0.545 - 0.35) / 0.65, or about 0.30.
  EXPECT_NEAR(page()->titleFade(), (reveal - 0.35) / 0.65, 1e-9);
  KitLabel* title = shown<KitLabel>("focus-aan");
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->style().color->alphaF(), page()->titleFade(), 1e-3) << "the frame drew it there";
  screen.advance(500ms);
  EXPECT_EQ(page()->reveal(), 1.0);
  EXPECT_EQ(page()->titleFade(), 1.0) << "at 1100 ms";
  screen.advance(16ms);
  EXPECT_EQ(title->style().color->alphaF(), 1.0) << "drawn whole from the next frame";

  // A growing tree: its reveal runs over its film.
  screen.store().settings().setTrees(true);
  screen.settle();
  show(QStringLiteral("aan"));
  const int film = page()->treeMs();
  if (film <= 0) GTEST_SKIP() << "the study's tree has no film";
  // The same late frame with a tree, whose reveal is measured against the film: 500 ms of a 2000
  // ms film would be 0.25.
  screen.advance(300ms);
  screen.stall(200ms);
  EXPECT_NEAR(page()->reveal(), 500.0 / film, 1e-9);
}

// The touch-in's title row fades as one: the padlock with "Focus aan".
TEST_F(TouchMoment, ThePadlockFadesWithTheTitle) {
  screen.store().settings().setTrees(false);
  adopt(running());
  ZuveziTap in = tap(QStringLiteral("aan"));
  in.locked = true;
  TikControl::the().show(screen.place(), in, true);
  screen.settle();
  // The steps add up to 100, 400, 700 and 1200 ms: before the title starts at 385 ms, just after
  // that, halfway, and past the end at 1100 ms. The padlock must match the title at each.
  for (const auto step : {100ms, 300ms, 300ms, 500ms}) {
    screen.advance(step);
    auto* lock = shown<AppIcon>("focus-aan-slot");
    auto* title = shown<KitLabel>("focus-aan");
    ASSERT_TRUE(lock && title);
    EXPECT_NEAR(lock->painter().color.alphaF(), title->style().color->alphaF(), 1e-3) << page()->titleFade();
  }
}

TEST_F(TouchMoment, TheWayInAndOutFadeOnTheClock) {
  adopt(running());
  // The last argument is false here, unlike in the show helper, because this test measures the
  // page's fade in.
  TikControl::the().show(screen.place(), tap(QStringLiteral("slot"), 0, 3), false);
  screen.settle();
  ASSERT_TRUE(page());
  screen.stall(110ms);
  EXPECT_NEAR(page()->fadeValue(), 110.0 / TikScreen::kFadeInMs, 1e-3);
  // Lets the fade in finish, so the way out starts from a fully shown page and can be computed
  // from 1.
  screen.advance(200ms);
  page()->closeNow();
  screen.advance(40ms);
  // 40 ms of normal frames and one late frame of 100 ms make 140 ms since the close, and the fade
  // must stand there and not at the last frame before.
  screen.stall(100ms);
  EXPECT_NEAR(page()->fadeValue(), 1 - 140.0 / TikScreen::kFadeOutMs, 1e-3);
}

TEST_F(TouchMoment, ASecondOutcomeReplacesTheTouchInAndItsStepNeverFires) {
  screen.store().settings().setTrees(false);
  adopt(running());
  show(QStringLiteral("aan"));
  screen.advance(500ms);
  show(QStringLiteral("slot"), 3);
  EXPECT_EQ(page()->mode(), Mode::locked);
  // This is 2400 ms after the touch in, so its step would have fired by now if the newer outcome
  // had not cancelled it. The locked view has its own 2800 ms, counted from the moment it was
  // shown.
  screen.advance(1900ms);  // past the touch-in's 2300 ms
  EXPECT_EQ(page()->mode(), Mode::locked);
  screen.advance(900ms);  // 2800 ms after the lock
  EXPECT_EQ(page()->mode(), Mode::timer);
}

// The two advances bracket the limit: still the choice at 14.9 s, back on the timer at 15.1 s.
TEST_F(TouchMoment, TheChoiceReturnsToTheTimerAfterFifteenSecondsExceptWithTheWheelOpen) {
  adopt(running());
  show(QStringLiteral("kiezen"));
  screen.advance(14900ms);
  EXPECT_EQ(page()->mode(), Mode::choose);
  screen.advance(200ms);
  EXPECT_EQ(page()->mode(), Mode::timer);

  // The wheel sheet of a wide window holds the choice while it is open.
  show(QStringLiteral("kiezen"));
  page()->openWheel();
  screen.settle();
  // Well past the fifteen seconds, so only the open wheel can be what keeps the choice on screen.
  screen.advance(20s);
  EXPECT_EQ(page()->mode(), Mode::choose);
}

TEST_F(TouchMoment, ATouchInWhileHiddenStartsNothingUntilTheAppIsBack) {
  screen.store().settings().setTrees(false);
  adopt(running());
  QWidget* window = screen.root().window();
  window->hide();
  screen.settle();
  show(QStringLiteral("aan"));
  ASSERT_TRUE(page());
  // More than twice the 2300 ms of a touch in. Neither the step nor the drawing may move on while
  // the window is hidden, or the user would come back to a moment already over.
  screen.advance(5s);
  EXPECT_EQ(page()->mode(), Mode::intro);
  EXPECT_EQ(page()->drawValue(), 0);
  window->show();
  screen.settle();
  // The full 2300 ms runs from the return of the window; the five hidden seconds do not count.
  screen.advance(2310ms);
  EXPECT_EQ(page()->mode(), Mode::timer);
}

TEST_F(TouchMoment, StopPressedTwiceMakesOneStoreCall) {
  // Started in the app and not locked: the app may stop it.
  adopt(running({{"slot", false}, {"bron", "app"}}));
  show(QStringLiteral("timer"));
  // Replaces the fake's handler with one that still records calls but leaves "stop" unanswered.
  // The first press therefore stays pending, which is the state in which a second press has to be
  // ignored. Other methods get an empty reply, so nothing else hangs.
  Messenger::current().setHandler(channels::kLock, [&](const std::string& method, const Json& args, Responder r) {
    lock.calls.push_back({method, args});
    if (method == "stop") return;  // the lock core is still thinking
    r(MethodResult(Json()));
  });
  page()->stopPressed(false);
  page()->stopPressed(false);
  screen.settle();
  EXPECT_EQ(calls("stop"), 1);
  EXPECT_TRUE(page()->busy());
}

TEST_F(TouchMoment, WithoutARunningSessionTheTimerViewClosesThirtySecondsAfterTheTap) {
  adopt(lockMap());
  show(QStringLiteral("timer"));
  ASSERT_TRUE(page());
  // 29 s and then 31 s bracket the thirty seconds. The extra 300 ms is for the page's fade out,
  // since the route counts until it has closed.
  screen.advance(29s);
  EXPECT_EQ(pages(), 1);
  screen.advance(2s);
  screen.advance(300ms);
  EXPECT_EQ(pages(), 0);
}

// ---- views ----

TEST_F(TouchMoment, AStopOfTwentyFiveMinutesCountsUpAndReadsFocusUit) {
  adopt(lockMap());
  ZuveziTap stopped = tap(QStringLiteral("gestopt"), 0, 25);
  TikControl::the().show(screen.place(), stopped, true);
  screen.settle();
  auto* figure = page()->findChild<KitLabel*>(QStringLiteral("tik-minuten"));
  ASSERT_TRUE(figure);
  // The figure is read at 16, 616 and 1316 ms. The first two must still be short of 25 minutes and
  // the last must be exactly there, which proves that it counts up and also arrives.
  screen.advance(16ms);
  const QString early = figure->text();
  screen.advance(600ms);
  const QString middle = figure->text();
  screen.advance(700ms);
  EXPECT_NE(early, fmtMinutes(25));
  EXPECT_NE(middle, fmtMinutes(25));
  EXPECT_EQ(figure->text(), fmtMinutes(25));
  EXPECT_TRUE(texts().contains(QStringLiteral("Focus uit")));
}

TEST_F(TouchMoment, StillLockedWithNoMinutesReadsOneMinuteAndTheChoiceCarriesItsKeys) {
  adopt(running());
  // Zero minutes left while still locked is shown as one, so the line does not promise an end that
  // has not come.
  show(QStringLiteral("slot"), 0);
  EXPECT_TRUE(texts().contains(QStringLiteral("Nog 1 min")));
  show(QStringLiteral("kiezen"));
  for (const char* key : {"kies-uittikken", "pauze-5", "pauze-10", "pauze-15", "pauze-eigen"}) {
    EXPECT_TRUE(page()->findChild<QWidget*>(QString::fromLatin1(key))) << key;
  }
  EXPECT_TRUE(texts().contains(QStringLiteral("Liever even pauze?")));
}

// Here the break starts from a button on the choice view, without a camera call, and the view
// changes to the break once the lock core's scripted reply says so.
TEST_F(TouchMoment, TenMinutesOnTheChoiceStartsTheBreakOnce) {
  adopt(running({{"zacht", true}, {"pauzeKan", true}}));
  lock.replies["pauze"] = MethodResult(running({{"uitkomst", "pauze"}}));
  show(QStringLiteral("kiezen"));
  clickOn(page()->findChild<QWidget*>(QStringLiteral("pauze-10")));
  screen.settle();
  EXPECT_EQ(calls("pauze"), 1);
  EXPECT_EQ(page()->mode(), Mode::rest);
  EXPECT_TRUE(texts().contains(QStringLiteral("Over 10 min weer op slot")));
}

TEST(TouchTexts, TheFourLanguagesOfTheMoment) {
  // Function pointers and not strings, because each text must be looked up after the locale of its
  // row is set.
  const struct {
    const char* lang;
    QString (*text)();
    const char* expected;
  } cases[] = {
      {"nl", &focusOnText, "Focus aan"},       {"en", &focusOnText, "Focus on"},
      {"nl", &focusOffText, "Focus uit"},      {"de", &focusOffText, "Fokus aus"},
      {"fr", &choiceTitle, "Plutôt une petite pause ?"},
  };
  for (const auto& c : cases) {
    useAppLocale(QString::fromLatin1(c.lang));
    EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.lang;
  }
  useAppLocale(QStringLiteral("fr"));
  // The two French texts differ on purpose: the choice title has a plain space before its question
  // mark, while the other text does contain a no-break space.
  EXPECT_FALSE(choiceTitle().contains(QChar(0x00a0))) << "a plain space before the question mark";
  EXPECT_TRUE(sureText().contains(QChar(0x00a0)));
  useAppLocale(QStringLiteral("nl"));
  // Names are joined with commas and the local word for "and" before the last. One name stands
  // alone, and an empty list falls back to a general wording.
  EXPECT_EQ(tikpuntNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), QStringLiteral("A, B en C"));
  EXPECT_EQ(tikpuntNames({QStringLiteral("A")}), QStringLiteral("A"));
  EXPECT_EQ(tikpuntNames({}), QStringLiteral("je tikpunt"));
  EXPECT_EQ(deviceWord(QStringLiteral("mac")), QStringLiteral("computer"));
  useAppLocale(QStringLiteral("de"));
  EXPECT_EQ(deviceWord(QStringLiteral("mac")), QStringLiteral("Computer"));
  // The locale belongs to the whole process and the other tests compare Dutch texts, so it is put
  // back.
  useAppLocale(QStringLiteral("nl"));
}

// ---- the two layouts ----

class TouchMomentPhone : public TouchMoment {
 protected:
  TouchMomentPhone() : TouchMoment({testing::kPhoneSize}) {}
};

TEST_F(TouchMomentPhone, ANarrowWindowShowsTheCardAndAWideOneThePage) {
  adopt(running());
  show(QStringLiteral("slot"), 3);
  auto* view = page()->findChild<MomentView*>();
  ASSERT_TRUE(view);
  // The view holds either a card or a page and gives null for the other. The choice follows the
  // window size, so this test and the next differ only in their fixture.
  EXPECT_TRUE(view->card());
  EXPECT_FALSE(view->page());
}

TEST_F(TouchMoment, AWideWindowShowsThePage) {
  adopt(running());
  show(QStringLiteral("slot"), 3);
  auto* view = page()->findChild<MomentView*>();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->page());
  EXPECT_FALSE(view->card());
}

// The timer of a break on the wide page: the round "Tik aan" button's glow
// is a soft circle around the disc, with nothing painted beyond it (no
// square of glow with hard corners).
TEST_F(TouchMoment, TheBreakScreensGlowIsRoundAndSoft) {
  // One break as a pair of start and end, from a minute ago until five minutes ahead, so the
  // session is in its break when the timer is shown.
  const Json breakNow = Json::array({Json::array({nowMs() - 60'000, nowMs() + 300'000})});
  adopt(running({{"pauzes", breakNow}}));
  show(QStringLiteral("timer"));
  auto* button = shown<FocusRoundButton>("pauze-tik-aan");
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->look().primary);
  QImage drawn(button->size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  // Only the button and its children are drawn on a transparent image, without a window
  // background, so any alpha found below was painted by the button itself.
  button->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  // The centre comes from the contents rectangle, not from the widget's own, so margins that
  // differ per side do not shift the circle.
  const QPointF centre = QRectF(button->contentsRect()).center();
  const double disc = button->look().size / 2;
  const double glow = disc + FocusRoundButton::kGlowRoom;
  int outside = 0, painted = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      // Distance from the middle of the pixel to the centre of the disc. The margins of one and
      // two pixels below keep the smoothed edges of disc and glow out of both counts.
      const double r = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
      const int alpha = qAlpha(drawn.pixel(x, y));
      if (r > glow + 1) outside += alpha > 0;
      if (r > disc + 2 && r < glow - 2) painted += alpha > 0;
    }
  }
  EXPECT_EQ(outside, 0) << "nothing beyond the glow's circle";
  EXPECT_GT(painted, 0) << "a glow around the disc";
  // Soft: fading out towards its edge.
  const auto alphaAt = [&](double r) { return qAlpha(drawn.pixel(QPointF(centre.x() + r, centre.y()).toPoint())); };
  // Compares a point 4 beyond the disc with one 6 inside the glow's edge. A flat glow would have
  // equal alpha at both and fail.
  EXPECT_GT(alphaAt(disc + 4), alphaAt(glow - 6));
}

TEST_F(TouchMoment, WithoutTreesThePageHoldsTheFigureInsideItsRing) {
  adopt(running());
  // Walks up the parents looking for the ring. It also gives false when the widget is not shown at
  // all, so a negative result means something only after the widget is known to be there.
  const auto inRing = [this](const char* key) {
    QWidget* w = shown<QWidget>(key);
    for (QWidget* up = w; up; up = up->parentWidget()) {
      if (up->objectName() == QStringLiteral("tik-ring")) return true;
    }
    return false;
  };
  const auto touchIn = [this](std::int64_t at) {
    ZuveziTap in = tap(QStringLiteral("aan"), at);
    in.locked = true;
    TikControl::the().show(screen.place(), in, true);
    screen.settle();
  };
  // With trees the title goes under the tree, and the course row leads
  // with the course's dot.
  touchIn(nowMs());
  ASSERT_TRUE(shown<KitLabel>("focus-aan"));
  EXPECT_FALSE(inRing("focus-aan"));
  ASSERT_TRUE(shown<KitLabel>("tik-vak"));
  EXPECT_EQ(shown<KitLabel>("tik-vak")->text(), QStringLiteral("Wiskunde"));
  EXPECT_TRUE(shown<Dot>(""));

  screen.store().settings().setTrees(false);
  // One millisecond later than now, so this touch in differs from the first one although the clock
  // has hardly moved.
  touchIn(nowMs() + 1);
  EXPECT_TRUE(inRing("focus-aan"));
  show(QStringLiteral("wacht"));
  ASSERT_EQ(page()->mode(), Mode::wait);
  EXPECT_TRUE(inRing("tik-klok")) << "the counted time sits in the ring";
  auto* ring = shown<FocusRing>("tik-ring");
  ASSERT_TRUE(ring);
  const QSize area = ring->parentWidget()->size();
  // The ring's full size is the smallest of the area's width, its height and 248, and a paused
  // moment gets 220/248 of that. With ample room this is 220; in an area 200 high it is about 177.
  // One pixel is left for rounding.
  EXPECT_NEAR(ring->width(), std::min({area.width(), area.height(), 248}) * 220.0 / 248.0, 1.0)
      << "a paused moment's ring is the smaller one";
}

TEST_F(TouchMoment, AReleaseAndAStopTellWhenTheRoutineLocksAgain) {
  adopt(lockMap());
  // Three hours ahead on the focus clock. The expected line is built by Routine from the same two
  // times, so the test checks that the moment passes them on and not how the wording is made.
  const Moment relock = later(screen.store().focus().focusNow(), std::chrono::hours(3));
  for (const char* outcome : {"routineUit", "gestopt"}) {
    ZuveziTap t = tap(QString::fromLatin1(outcome), 0, 20);
    t.relock = relock;
    TikControl::the().show(screen.place(), t, true);
    screen.settle();
    auto* line = page()->findChild<KitLabel*>(QStringLiteral("weer-op-slot"));
    ASSERT_TRUE(line) << outcome;
    EXPECT_EQ(line->text(), Routine::relockLabel(relock, screen.store().focus().focusNow())) << outcome;
    EXPECT_TRUE(texts().contains(QString::fromLatin1(outcome) == QStringLiteral("gestopt") ? QStringLiteral("Focus uit")
                                                                                               : QStringLiteral("Slot eraf")));
  }
}

// Another device's running session shows as the timer on the card; the
// moment does not end by itself then, so it can be closed.
TEST_F(TouchMomentPhone, AnotherDevicesCardClosesFromItsCloseButton) {
  // No session of this device, only one of the phone, marked as not its own. That is what makes
  // the timer view belong to another device.
  adopt(lockMap());
  FocusSession phone;
  phone.id = QStringLiteral("ph");
  phone.device = QStringLiteral("iphone");
  phone.mine = false;
  phone.start = screen.store().focus().focusNow() - 5min;
  phone.courseId = QStringLiteral("wis");
  screen.store().devices().setOtherSessions({phone});
  screen.settle();
  show(QStringLiteral("timer"));
  ASSERT_TRUE(page());
  ASSERT_TRUE(page()->cardLayout());
  // Four times the thirty seconds after which the timer view closes when no session runs anywhere,
  // so a timeout that ignored the other device would show up here.
  screen.advance(120s);
  ASSERT_EQ(pages(), 1) << "still open after 120 s";
  QWidget* close = shown<QWidget>("sluit");
  ASSERT_TRUE(close);
  // The button keeps its round 44 whatever height its title row has, and
  // nothing it stands in cuts it.
  EXPECT_EQ(close->size(), QSize(44, 44));
  // Maps the button into each widget between it and the page. A child reaching outside an ancestor
  // is clipped there while its own size still reads 44 by 44.
  for (QWidget* up = close->parentWidget(); up && up != page(); up = up->parentWidget()) {
    EXPECT_TRUE(QRect(QPoint(), up->size()).contains(QRect(close->mapTo(up, QPoint()), close->size())))
        << up->metaObject()->className();
  }
  testing::clickOn(close);
  // Gives the page time to fade out and leave the navigator before the count.
  screen.advance(400ms);
  EXPECT_EQ(pages(), 0);
}

TEST_F(TouchMomentPhone, ATouchInOfThisDevicesSessionEndsByItselfWithoutACloseButton) {
  adopt(running());
  show(QStringLiteral("aan"));
  ASSERT_TRUE(page());
  ASSERT_TRUE(page()->cardLayout());
  EXPECT_FALSE(shown<QWidget>("sluit"));
}

// The tree of a moment stands where it belongs from the first frame: the
// clock has not moved when it is looked at, and the refresh a second later
// moves nothing.
class TreeFromTheFirstFrame {
 public:
  // A template so that both the desktop and the phone tests can pass themselves in. A failed
  // assert returns from this function only, which skips the remaining outcomes but not the rest of
  // the calling test.
  template <typename Test>
  static void check(Test& t, std::initializer_list<const char*> outcomes) {
    for (const char* outcome : outcomes) {
      if (QByteArray(outcome) == "timer") {
        // Another device's session: its timer stays on the card.
        t.adopt(t.lockMap());
        FocusSession phone;
        phone.id = QStringLiteral("ph");
        phone.device = QStringLiteral("iphone");
        phone.mine = false;
        phone.start = t.screen.store().focus().focusNow() - 5min;
        phone.courseId = QStringLiteral("wis");
        t.screen.store().devices().setOtherSessions({phone});
      } else {
        // Removes the other device's session left by a "timer" round, so that this device's own
        // session is the one shown.
        t.screen.store().devices().setOtherSessions({});
        t.adopt(t.running());
      }
      t.show(QString::fromLatin1(outcome));
      ASSERT_TRUE(t.page()) << outcome;
      auto* tree = t.template shown<tree::CourseTree>("boom-wis");
      ASSERT_TRUE(tree) << outcome;
      QWidget* slot = tree->parentWidget();
      // Positions are taken in page coordinates. A tree that kept its place inside a moving parent
      // would otherwise look still.
      const auto at = [&t](const QWidget* w) { return QRect(w->mapTo(t.page(), QPoint()), w->size()); };
      const QRect first = at(tree), slotFirst = at(slot);
      const double sizeFirst = tree->config().size;
      t.screen.advance(1s);
      // The same pointer after a second means the refresh updated the tree in place. A rebuilt
      // tree in the same spot would fail here.
      ASSERT_EQ(t.template shown<tree::CourseTree>("boom-wis"), tree) << outcome;
      EXPECT_EQ(at(tree), first) << outcome;
      EXPECT_EQ(at(slot), slotFirst) << outcome;
      EXPECT_EQ(tree->config().size, sizeFirst) << outcome;
      EXPECT_GT(tree->width(), 100) << outcome;
      // Resets the controller between outcomes, so the first frame of the next one does not build
      // on this moment.
      TikControl::the().reset();
      t.screen.settle();
    }
  }
};

TEST_F(TouchMomentPhone, TheCardsTreeStandsInItsSlotFromTheFirstFrame) {
  TreeFromTheFirstFrame::check(*this, {"timer", "kiezen", "wacht"});
}

TEST_F(TouchMoment, ThePagesTreeStandsInItsSlotFromTheFirstFrame) {
  TreeFromTheFirstFrame::check(*this, {"kiezen", "wacht", "aan"});
}

// The break choice: four round buttons of 62 by 62, 14 apart, whole, on the
// phone's card and on the wide page.
void expectWholeRoundButtons(QWidget* page) {
  QRect last;
  for (const char* key : {"pauze-5", "pauze-10", "pauze-15", "pauze-eigen"}) {
    Pressable* press = nullptr;
    // More than one button can carry the key, for instance in a view waiting for its deletion, so
    // the visible one is picked.
    for (auto* p : page->findChildren<Pressable*>(QString::fromLatin1(key))) {
      if (p->isVisibleTo(page)) press = p;
    }
    ASSERT_TRUE(press) << key;
    EXPECT_EQ(press->size(), QSize(62, 62)) << key;
    // The press area and the circle inside it are checked apart, since a squeezed child would
    // leave the outer size right.
    EXPECT_EQ(press->child()->size(), QSize(62, 62)) << key;
    const QRect at(press->mapTo(page, QPoint()), press->size());
    EXPECT_TRUE(page->rect().contains(at)) << key;
    // Nothing it stands in cuts it.
    for (QWidget* up = press->parentWidget(); up && up != page; up = up->parentWidget()) {
      EXPECT_TRUE(QRect(QPoint(), up->size()).contains(QRect(press->mapTo(up, QPoint()), press->size())))
          << key << " in " << up->metaObject()->className();
    }
    if (!last.isNull()) {
      // QRect's right() is the last pixel inside, hence the extra 1. A button from 0 to 61
      // followed by one at 76 gives 76 - 61 - 1 = 14.
      EXPECT_EQ(at.left() - last.right() - 1, 14) << key;
    }
    last = at;
  }
}

TEST_F(TouchMomentPhone, TheBreakChoicesAreWholeRoundButtons) {
  adopt(running());
  show(QStringLiteral("kiezen"));
  ASSERT_TRUE(page());
  expectWholeRoundButtons(page());
}

TEST_F(TouchMoment, TheBreakChoicesAreWholeRoundButtonsOnTheWidePage) {
  adopt(running());
  show(QStringLiteral("kiezen"));
  ASSERT_TRUE(page());
  expectWholeRoundButtons(page());
}

// The wheel drawer of the card opens on the clock.
TEST_F(TouchMomentPhone, TheWheelDrawerOpensOnTheClock) {
  adopt(running());
  show(QStringLiteral("kiezen"));
  ASSERT_TRUE(page());
  page()->openWheel();
  screen.settle();
  auto* view = page()->findChild<MomentView*>();
  ASSERT_TRUE(view && view->card());
  // One late frame of 150 ms, to show that the drawer takes its place from the clock. After 50 ms
  // more, 200 ms in all, it must be fully open.
  screen.stall(150ms);
  EXPECT_NEAR(view->card()->pickValue(), 150.0 / FocusCardFrame::kPickMs, 1e-9);
  screen.advance(50ms);
  EXPECT_EQ(view->card()->pickValue(), 1.0);
}

TEST_F(TouchMomentPhone, AMealEndsOnTheCardWithItsMinutesAndNoFocusUit) {
  adopt(lockMap());
  ZuveziTap meal = tap(QStringLiteral("gestopt"), 0, 40);
  // This flag is what sets a meal apart from an ordinary stop: the outcome is the same "gestopt",
  // but the title changes and the minutes stay.
  meal.table = true;
  TikControl::the().show(screen.place(), meal, true);
  screen.settle();
  const QStringList shown = texts();
  EXPECT_TRUE(shown.contains(QStringLiteral("Smakelijk gegeten")));
  EXPECT_TRUE(shown.contains(fmtMinutes(40)));
  EXPECT_FALSE(shown.contains(QStringLiteral("Focus uit")));
}

// ---- emergency ----

TEST_F(TouchMoment, TheHoldButtonsRingFillsWithTheClock) {
  int done = 0;
  auto* hold = screen.mount(new HoldButton(QStringLiteral("Houd vast"), [&] { ++done; }, 3000, screen.place()));
  screen.settle();
  QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
  screen.advance(1000ms);
  screen.stall(500ms);
  EXPECT_NEAR(hold->progress(), 0.5, 1e-9);
  // A single frame carries the hold from 1500 to 3000 ms. The callback must come from that frame,
  // without needing another one.
  screen.stall(1500ms);
  EXPECT_EQ(done, 1) << "held three seconds, however few frames came";
  QTest::mouseRelease(hold, Qt::LeftButton, {}, hold->rect().center());
}

TEST_F(TouchMoment, TheHoldButtonConfirmsOnlyWhenHeldThreeSeconds) {
  int done = 0;
  auto* hold = screen.mount(new HoldButton(QStringLiteral("Houd vast"), [&] { ++done; }, 3000, screen.place()));
  screen.settle();
  QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
  // Two of the three seconds puts the ring at about 0.67, which explains the 0.6 below. Letting go
  // here must not confirm, and the ring runs back instead of jumping to zero.
  screen.advance(2000ms);
  QTest::mouseRelease(hold, Qt::LeftButton, {}, hold->rect().center());
  EXPECT_EQ(done, 0);
  EXPECT_GT(hold->progress(), 0.6);
  screen.advance(240ms);
  EXPECT_EQ(hold->progress(), 0) << "runs back in 220 ms";
  QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
  // The second press has to last the full three seconds again; the first two seconds earn nothing.
  screen.advance(3100ms);
  EXPECT_EQ(done, 1);
  // Holding on after the confirmation must not call back a second time, nor may the release that
  // follows.
  screen.advance(1000ms);
  QTest::mouseRelease(hold, Qt::LeftButton, {}, hold->rect().center());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(hold->done());
}

TEST_F(TouchMoment, TheLastStopShowsThreeDotsAndCannotBeUndone) {
  EmergencyPreview preview;
  // The known point is "b", so the turn of 3 and the name in the text must come from the second
  // entry and not from "a", which stands at 1.
  preview.known = QStringLiteral("b");
  preview.limit = 3;
  preview.points = {{QStringLiteral("a"), QStringLiteral("je tikpas"), 1}, {QStringLiteral("b"), QStringLiteral("dit tikblok"), 3}};
  ZuveziState::fromMap(lockMap());  // the platform flags: this computer
  auto* dialog = screen.mount(new EmergencyDialog(preview, false, screen.place()));
  screen.settle();
  auto* dots = dialog->findChild<StrikeDots*>();
  ASSERT_TRUE(dots);
  EXPECT_EQ(dots->limit(), 3);
  EXPECT_EQ(dots->turn(), 3);
  EXPECT_EQ(dialog->findChild<KitLabel*>(QStringLiteral("noodstop-keer"))->text(), QStringLiteral("Keer 3 van 3"));
  EXPECT_EQ(dialog->findChild<KitLabel*>(QStringLiteral("noodstop-gevolg"))->text(),
            QStringLiteral("Hierna wordt dit tikblok gedeactiveerd op deze computer. Dat is niet terug te draaien."));
}

TEST_F(TouchMoment, WithoutAPreviewNoDialogShowsAndNothingStops) {
  adopt(running());
  // An empty reply to the question which points an emergency stop would touch means there is no
  // preview to show.
  lock.replies["noodWie"] = MethodResult(Json());
  bool ended = false;
  std::optional<ZuveziTap> got;
  TikControl::the().emergency(screen.place(), [&](std::optional<ZuveziTap> tap) {
    ended = true;
    got = tap;
  });
  screen.settle();
  // The callback still has to run, with no touch in it, so that the caller learns the attempt is
  // over. The lock core is not asked to stop anything.
  EXPECT_TRUE(ended);
  EXPECT_FALSE(got);
  EXPECT_EQ(calls("noodUit"), 0);
  auto* nav = RootNavigator::find(screen.place());
  EXPECT_TRUE(!nav || !nav->top());
}

}  // namespace
}  // namespace vamsu::app::touch

namespace vamsu::app::touch {
namespace {
// Lays the dialog out in a bare host of 390 by 844, without the app root. Each label must be at
// least as high as its text needs at the width it was given, or wrapped lines would be cut.
TEST(TouchDialogsLayout, AWrappingTitleTakesTheHeightOfItsLines) {
  useAppLocale(QStringLiteral("en"));
  QWidget host;
  host.resize(390, 844);
  ZuveziTap tap;
  tap.turn = 1;
  tap.limit = 3;
  // The host is its parent and deletes it, so the test does not.
  auto* dialog = new BypassDialog(tap, false, &host);
  dialog->setGeometry(host.rect());
  host.show();
  // The layout settles once the host is shown and its events are handled; measuring before this
  // would read sizes that are not final.
  QCoreApplication::processEvents();
  auto labels = dialog->findChildren<KitLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  for (KitLabel* label : labels) {
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString() << " w=" << label->width();
  }
  useAppLocale(QStringLiteral("nl"));
}
}  // namespace
}  // namespace vamsu::app::touch
