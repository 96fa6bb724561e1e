/*
 * Drives the focus page, its card and the whole app root with simulated clicks, pointer moves and
 * a stepped clock, then checks the face shown, the calls recorded on the touch fake and the rows
 * stored. Lock state and sessions are pushed into the store first, and the page is read back after
 * the harness settles. Sessions run from a click on the start button, or a call to startFocus,
 * through ticks of the clock to a click on the stop button. Two table tests check the frame's
 * sizes and the rule for showing a stop's outcome without any screen.
 */
#include <QAccessible>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/focusscreen/FocusCard.h"
#include "app/ui/screens/focusscreen/FocusCardFaces.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/focusscreen/FocusPage.h"
#include "app/ui/screens/focusscreen/FocusRunning.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clickOn;
using testing::RecordingTouch;
using testing::ScreenHarness;

TEST(PadPhoneFrame, ScalesToTheWindowsHeightAndClampsTheWidth) {
  // Expected scale and width for each window. The scale is height / 760 held between 1 and 1.6:
  // 900 gives about 1.18, 1300 would give 1.71 and stops at 1.6, 600 would give 0.79 and stays at
  // 1. The width stays between 320 and 460.
  struct Case {
    double width, height, s, w;
  };
  for (const Case& c : std::vector<Case>{{1200, 900, 900.0 / 760, 460},
                                         {1200, 1300, 1.6, 460},
                                         {1200, 600, 1, 460},
                                         {390, 600, 1, 390},
                                         {200, 600, 1, 320}}) {
    const auto fit = PadPhoneFrame::fit(c.width, c.height);
    EXPECT_DOUBLE_EQ(fit.s, c.s) << c.height;
    EXPECT_DOUBLE_EQ(fit.w, c.w) << c.width;
    // The frame's own height is the window's divided by the scale, so that scaling it up fills the
    // window again: 1300 / 1.6 = 812.5.
    EXPECT_DOUBLE_EQ(fit.h, c.height / c.s);
  }
}

// The harness, the store, the touch fake and the lock() helper used below come from the base
// fixture.
class FocusTab : public testing::FocusScreenTest {};

TEST_F(FocusTab, ChoosesItsFaceFromTheLockStateInTheFrameAndWithout) {
  for (const bool framed : {true, false}) {
    setMacLockInUse(framed);
    // Both rounds share one store, so the lock state and the mirrored session left by the first
    // round are cleared before the second page is built.
    store().lockBridge().setZuvezi(std::nullopt);
    store().devices().setOtherSessions({});
    auto* page = screen.mount(new FocusPage(screen.place()));
    screen.settle();
    EXPECT_EQ(page->frame() != nullptr, framed);
    if (framed) {
      EXPECT_DOUBLE_EQ(page->frame()->scale(), 800.0 / 760) << "800 high";
    }
    // Framed, the page is narrow; unframed the window is 1200 wide.
    const auto face = [&] { return page->body()->face(); };
    EXPECT_EQ(face(), FocusPageBody::Face::card) << framed;
    // A running session of this device, begun a minute ago. The dark running face needs the frame
    // as well: unframed, the same state keeps the card.
    lock({{"actief", true}, {"start", nowMs() - 60'000}, {"slot", false}});
    EXPECT_EQ(face(), framed ? FocusPageBody::Face::running : FocusPageBody::Face::card) << framed;
    if (framed) {
      EXPECT_TRUE(page->frame()->dark());
    }
    // Without fields the lock state holds no running session, so the framed page falls back to its
    // rest face.
    lock();
    EXPECT_EQ(face(), framed ? FocusPageBody::Face::rest : FocusPageBody::Face::card) << framed;
    // A session of another device (mine is false) that began five minutes ago. It takes the framed
    // page from the rest face to the card and turns the frame light again.
    FocusSession phone;
    phone.id = QStringLiteral("ph");
    phone.device = QStringLiteral("iphone");
    phone.mine = false;
    phone.start = store().focus().focusNow() - 5min;
    store().devices().setOtherSessions({phone});
    screen.settle();
    EXPECT_EQ(face(), FocusPageBody::Face::card) << "a mirrored session shows the light card";
    if (framed) {
      EXPECT_FALSE(page->frame()->dark());
    }
    // deleteLater acts once events are handled, so settling here removes this page before the next
    // round mounts its own.
    page->deleteLater();
    screen.settle();
  }
}

// The shell builds its focus tab out of sight and shows it later: the page
// in the frame is narrow from its first build, so this device's running
// session shows the dark face before, when and after it is shown, at every
// window size.
TEST_F(FocusTab, AFramedPageBuiltOutOfSightShowsTheDarkFaceAtEverySize) {
  // The lock must be in use before the page is built, since the frame is expected right after
  // construction.
  setMacLockInUse(true);
  lock({{"actief", true}, {"start", nowMs() - 60'000}, {"slot", false}});
  auto* page = new FocusPage(screen.place());
  ASSERT_TRUE(page->frame());
  // Read before any settling: the face has to be right from the constructor, not corrected by a
  // later layout.
  EXPECT_EQ(page->body()->face(), FocusPageBody::Face::running) << "at its first build";
  screen.settle();
  EXPECT_EQ(page->body()->face(), FocusPageBody::Face::running) << "out of sight";
  screen.mount(page);
  screen.settle();
  for (const QSize size : {QSize(1200, 800), QSize(900, 800), QSize(1600, 1000), QSize(390, 844)}) {
    screen.root().resize(size);
    screen.settle();
    EXPECT_EQ(page->body()->face(), FocusPageBody::Face::running) << size.width() << "x" << size.height();
    EXPECT_TRUE(page->frame()->dark());
    // The face must go on counting as narrow even when the window around the frame is 1600 wide.
    EXPECT_FALSE(ThemeX::wide(page->body()->faceWidget()));
  }
  page->hide();
  screen.settle();
  page->show();
  screen.settle();
  EXPECT_EQ(page->body()->face(), FocusPageBody::Face::running) << "shown again";
}

// On a desktop the pointer is the finger: moving it over the resting
// running page, or pressing beside the phone-sized column, brings the
// controls back as a touch on the card does.
TEST_F(FocusTab, TheRestingRunningPageWakesToThePointer) {
  setMacLockInUse(true);
  lock({{"actief", true}, {"start", nowMs() - 60'000}, {"slot", false}});
  auto* page = screen.mount(new FocusPage(screen.place()));
  screen.settle();
  ASSERT_EQ(page->body()->face(), FocusPageBody::Face::running);
  // The cast is valid because the assertion above established that the running face is the one
  // shown.
  auto* face = static_cast<FocusRunning*>(page->body()->faceWidget());
  FocusCardFrame* card = face->frame();
  // The card hushes only outside the test marker.
  testing::ScopedEnv env;
  env.unset("VAMSU_TEST");
  FocusDark::setInView(true);
  // The marker and the in-view flag changed after the card was built, so it is told to look at
  // them again.
  card->refresh();
  screen.settle();
  // A point 20 from the page's right edge at half its height. The assertion below makes sure it
  // misses the column, otherwise the card itself would receive the pointer.
  const QPoint beside(page->width() - 20, page->height() / 2);
  ASSERT_FALSE(page->frame()->screen()->geometry().contains(beside)) << "beside the column";

  // Without input the card is fully hushed after these 6.8 seconds.
  screen.advance(6000ms + 800ms);
  ASSERT_TRUE(card->hushed());
  QTest::mouseMove(page, beside);
  screen.advance(250ms);
  EXPECT_EQ(card->hushValue(), 0) << "a move over the page wakes it";
  // The second move comes 5.25 seconds after the first, before the card hushes. Checked 5.9
  // seconds later, the card is still awake although 11.15 seconds have passed since the first
  // move, so each of the two moves started the wait afresh.
  screen.advance(5000ms);
  QTest::mouseMove(page, beside + QPoint(-30, 10));
  screen.advance(5900ms);
  EXPECT_EQ(card->hushValue(), 0) << "and keeps it awake";

  screen.advance(1000ms);
  ASSERT_TRUE(card->hushed());
  // The press lands exactly where the pointer last moved to, so it is the press and not a move
  // that wakes the card.
  QTest::mouseClick(page, Qt::LeftButton, {}, beside + QPoint(-30, 10));
  screen.advance(250ms);
  EXPECT_EQ(card->hushValue(), 0) << "a press beside the column wakes it";
  // This flag was set through a static call and does not go away with the page, so it is put back
  // for the tests that follow.
  FocusDark::setInView(false);
}

TEST_F(FocusTab, AnAppOnlySessionStartedAndStoppedOnThePageWritesOneRowOfItsMinutes) {
  setMacLockInUse(true);
  auto* page = screen.mount(new FocusPage(screen.place()));
  screen.settle();
  auto* card = page->findChild<FocusCard*>();
  ASSERT_TRUE(card && card->rest());
  // The button is found by its object name; with the lock in use it is "tik-aan", while the root
  // test without a lock channel finds "start".
  auto* start = card->rest()->findChild<PrimaryButton*>(QStringLiteral("tik-aan"));
  ASSERT_TRUE(start) << "with the computer's lock the start reads Tik aan";
  EXPECT_EQ(start->label(), QStringLiteral("Tik aan"));
  const std::int64_t began = nowMs();
  clickOn(start->pressable());
  screen.settle();
  // The clock goes forward in 1500 steps of one second, so the session's ticks run as they would
  // in use rather than in one jump.
  for (int i = 0; i < 25 * 60; ++i) screen.advance(1s);
  auto* running = card->running();
  ASSERT_TRUE(running);
  // The ring is read as a screen reader would read it. The text ends in the time of starting, so
  // only its beginning is compared.
  const QString ring = QAccessible::queryAccessibleInterface(running->ring())->text(QAccessible::Name);
  EXPECT_TRUE(ring.startsWith(QStringLiteral("Loopt, 25:00, Sinds "))) << ring.toStdString();
  ASSERT_TRUE(running->action());
  EXPECT_EQ(running->action()->label(), QStringLiteral("Uittikken"));
  clickOn(running->action()->pressable());
  screen.settle();
  EXPECT_TRUE(touch.calls.empty()) << "the app-only stop shows nothing";
  ASSERT_TRUE(card->rest()) << "the rest face is back";
  const Json rows = screen.folder.stored()["study_sessions"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["course_id"], "wis");
  EXPECT_EQ(rows[0]["source"], "mac");
  // rfind with position 0 can match only at the start, so this tests the prefix "mac-".
  EXPECT_EQ(rows[0]["session_id"].get<std::string>().rfind("mac-", 0), 0u);
  EXPECT_EQ(rows[0]["minutes"], 25);
  (void)began;
}

TEST_F(FocusTab, AStopWithinAMinuteWritesNoRow) {
  auto* card = screen.mount(new FocusCard(screen.place()));
  // The session starts through the store here, without the start button; the stop is still a real
  // click.
  store().focus().startFocus();
  screen.settle();
  screen.advance(50s);
  ASSERT_TRUE(card->running() && card->running()->action());
  clickOn(card->running()->action()->pressable());
  screen.settle();
  // The key may be absent when nothing was written, so an empty array stands in for it.
  EXPECT_TRUE(screen.folder.stored().value("study_sessions", Json::array()).empty());
}

// The app as it opens on the focus tab (VAMSU_TAB=2) over a study of one
// activity, without a block length and without a lock channel.
class FocusTabOnTheRoot : public ::testing::Test {
 protected:
  // The variable is set just around the start, which reads it to choose the tab, and is removed so
  // that later tests open on their own tab.
  void SetUp() override {
    qputenv("VAMSU_TAB", "2");
    screen.study(testing::oneActivity());
    screen.start();
    qunsetenv("VAMSU_TAB");
  }
  FocusCard* card() const { return screen.root().findChild<FocusCard*>(); }
  // Starts with a real click, lets `length` of ticks pass and stops with a
  // real click; the time it started.
  QDateTime startAndStop(std::chrono::seconds length) {
    // Fatal assertions return from a function without a value, which a function returning a
    // QDateTime cannot do. They sit in a lambda called on the spot; a failure leaves that lambda
    // and not the whole helper.
    [&] {
      ASSERT_TRUE(card() && card()->rest());
      auto* start = card()->rest()->findChild<PrimaryButton*>(QStringLiteral("start"));
      ASSERT_TRUE(start && start->isVisible()) << "the focus tab is in view";
      EXPECT_EQ(start->label(), QStringLiteral("Start"));
      clickOn(start->pressable());
      screen.settle();
    }();
    // Taken after the click has settled and before the first tick, so it equals the session's own
    // start.
    const QDateTime began = screen.store().clock().now();
    for (std::chrono::seconds at{0}; at < length; at += 1s) screen.advance(1s);
    [&] {
      auto* running = card()->running();
      ASSERT_TRUE(running && running->action());
      // Kept in a member before the stop is clicked, because the running face is gone afterwards.
      ring = QAccessible::queryAccessibleInterface(running->ring())->text(QAccessible::Name);
      EXPECT_EQ(running->action()->label(), QStringLiteral("Stop"));
      clickOn(running->action()->pressable());
      screen.settle();
    }();
    return began;
  }
  // What the device's own file holds now, or an empty object when it cannot be opened, so a file
  // never written counts as holding no session.
  Json device() const {
    QFile file(screen.memory.filePath());
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
  }

  ScreenHarness screen{{testing::kDesktopSize}};
  RecordingTouch touch;
  QString ring;
};

TEST_F(FocusTabOnTheRoot, ARealStartAndStopWriteOneRowOfTheSessionsMinutes) {
  const QDateTime began = startAndStop(25min);
  EXPECT_EQ(ring, QStringLiteral("Loopt, 25:00, Sinds ") + began.toLocalTime().toString(QStringLiteral("H:mm")));
  EXPECT_TRUE(touch.calls.empty()) << "the app-only stop shows nothing";
  ASSERT_TRUE(card() && card()->rest()) << "the rest face is back";
  const Json rows = screen.folder.stored().value("study_sessions", Json::array());
  ASSERT_EQ(rows.size(), 1u);
  const Json& row = rows[0];
  EXPECT_EQ(row["course_id"], "wis");
  EXPECT_EQ(row["minutes"], 25);
  EXPECT_EQ(row["source"], "mac");
  EXPECT_EQ(row["session_id"].get<std::string>().rfind("mac-", 0), 0u);
  // A missing key becomes an empty string and then an invalid date, which the assertion below
  // catches before any times are compared.
  const auto at = [&](const char* key) {
    return QDateTime::fromString(QString::fromStdString(row.value(key, std::string())), Qt::ISODateWithMs);
  };
  ASSERT_TRUE(at("started_at").isValid() && at("ended_at").isValid());
  // The stamps must lie 1500 seconds apart, in agreement with the 25 minutes of the row.
  EXPECT_EQ(at("started_at").secsTo(at("ended_at")), 25 * 60);
  EXPECT_EQ(at("started_at").toSecsSinceEpoch(), began.toSecsSinceEpoch());
  EXPECT_FALSE(device().contains("sessie")) << "the device keeps no session";
}

TEST_F(FocusTabOnTheRoot, AStopWithinAMinuteWritesNoRow) {
  // One second short of a whole minute, the longest session in whole seconds that is still
  // dropped.
  startAndStop(59s);
  EXPECT_TRUE(screen.folder.stored().value("study_sessions", Json::array()).empty());
  EXPECT_FALSE(device().contains("sessie"));
  EXPECT_TRUE(card() && card()->rest());
}

TEST(TikStop, ShowsTheOutcomesThatSaySomething) {
  struct Case {
    const char* outcome;
    int minutes;
    bool nfc, wasLocked, shows;
  };
  // In these rows "slot" shows with 3 minutes left and not with 0, even when both flags are set.
  // "wacht" follows nfc, "gestopt" needs nfc and wasLocked together, and "uit" stays silent with
  // both.
  for (const Case& c : std::vector<Case>{{"slot", 3, false, false, true},
                                         {"slot", 0, true, true, false},
                                         {"wacht", 0, true, false, true},
                                         {"wacht", 0, false, false, false},
                                         {"gestopt", 20, true, true, true},
                                         {"gestopt", 20, true, false, false},
                                         {"gestopt", 20, false, true, false},
                                         {"uit", 20, true, true, false}}) {
    StopResult r;
    r.outcome = QString::fromLatin1(c.outcome);
    r.minutes = c.minutes;
    EXPECT_EQ(tikStopShows(r, c.nfc, c.wasLocked), c.shows) << c.outcome << " " << c.minutes;
  }
}

TEST_F(FocusTab, TheStopAsksBeforeWachtWithoutTheLockCoreAndOffersTheChoiceInASoftLock) {
  auto* card = screen.mount(new FocusCard(screen.place()));
  lock({{"pauzeKan", true}, {"zacht", true}});
  tikStop(card);
  // The whole list is compared, so a second call or another scene would fail as well.
  EXPECT_EQ(touch.calls, std::vector<std::string>{"show kiezen"});
}

}  // namespace
}  // namespace vamsu::app
