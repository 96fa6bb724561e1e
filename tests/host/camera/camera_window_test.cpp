/*
 * Runs a real MacTikCamera against a fake camera, clock, recognition and planning, and checks its
 * windows, its answers and what it stores. open() calls run() and then takes the posted steps one
 * at a time: the window, its camera, the work on the queue. From there frames() moves the clock,
 * hands an image to the sink that FakeSource left in CameraLog, runs the queue and lets the UI
 * catch up. Answers gather in `results`, and the light the window reports goes into the log, so a
 * test can paint a card that reflects it.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "host/camera/CameraTexts.h"
#include "host/camera/CameraViews.h"
#include "host/camera/FlashTest.h"
#include "host/camera/MacTikCamera.h"
#include "host/camera/MacTikCameraStore.h"
#include "host/camera/TikCameraLoop.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/camera/FrameSource.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/MonotonicClock.h"
#include "tests/host/camera/FakeRecognition.h"
#include "tests/lock/core/RecordingPlanning.h"
#include "tests/support/FakeBootClock.h"
#include "tests/support/FakeTime.h"

namespace vamsu::host {
namespace {

using camera::FrameSource;

// What the test's cameras did, kept by the test while the windows own them.
struct CameraLog {
  FrameSource::Access access = FrameSource::Access::granted;
  bool opens = true;
  // Counts sources built, while `starts` counts only starts that succeeded. A window cancelled
  // early therefore shows 1 here and 0 there.
  int made = 0;
  int starts = 0;
  int stops = 0;
  std::vector<bool> holds;
  // Empty before a start and after a stop, so it must be tested before each call.
  FrameSource::Sink sink;
  // The screen's light, as (moment, opacity).
  std::vector<std::pair<double, double>> light;
};

// Writes into a log it does not own, so the log has to outlive the window that holds the source.
// The fixture declares `log` before `camera` for this.
class FakeSource final : public FrameSource {
 public:
  FakeSource(CameraLog& log, const MonotonicClock& clock) : log_(log), clock_(clock) { ++log_.made; }
  Access access() const override { return log_.access; }
  bool start(Sink sink) override {
    // A refused start leaves both the count and the sink as they were, so no frame can reach a
    // camera that did not open.
    if (!log_.opens) return false;
    ++log_.starts;
    log_.sink = std::move(sink);
    return true;
  }
  void stop() override {
    ++log_.stops;
    log_.sink = nullptr;
  }
  void holdExposure(bool hold) override { log_.holds.push_back(hold); }
  // Stamped with the fake clock, so that lightBefore() can look back in time.
  void screenLight(double opacity) override { log_.light.emplace_back(clock_.seconds(), opacity); }

 private:
  CameraLog& log_;
  const MonotonicClock& clock_;
};

// Turns the fake time's microseconds into seconds. It keeps a reference, so one advance() moves
// timers and timestamps together.
struct FakeSeconds final : MonotonicClock {
  explicit FakeSeconds(const vamsu::testing::FakeTime& time) : time(time) {}
  double seconds() const override { return time.nowMicros() / 1e6; }
  const vamsu::testing::FakeTime& time;
};

// Frames of the test: a letters card or nothing, as the fake recognition
// reads their corner, lit by the screen of 100 ms before when asked.
QImage frame(bool card, int grey) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(qRgb(grey, grey, grey));
  // The mark is a red of exactly 1 in the corner. It lies outside the centre half that the flash
  // measurement averages, so it tells card from no card without changing the measured light.
  picture.setPixel(0, 0, qRgb(card ? 1 : 0, 0, 0));
  return picture;
}

class CameraWindow : public ::testing::Test {
 protected:
  CameraWindow() {
    camera = std::make_unique<MacTikCamera>(MacTikCamera::Services{
        standard, core, [this] { return std::make_unique<FakeSource>(log, seconds); },
        CameraServices{standard, seconds, time,
                       [] {
                         auto recognition = std::make_unique<testing::FakeRecognition>();
                         recognition->letters = [](const QImage& picture, std::optional<camera::Orientation>) {
                           TikTekst::Seen seen;
                           // Only a red of exactly 1 counts: a corner left at the plain grey of 90
                           // would not be read as a card.
                           seen.found = qRed(picture.pixel(0, 0)) == 1;
                           if (seen.found) seen.orientation = camera::Orientation::up;
                           return seen;
                         };
                         return std::unique_ptr<TikRecognition>(std::move(recognition));
                       },
                       camera::CameraQueue::Mode::manual}});
  }
  ~CameraWindow() override {
    // Goes first, while `results` still exists: that member is declared after `camera` and would
    // otherwise be destroyed before it, leaving answer() with a dead vector.
    camera.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // A box left open would be found by alert() in the next test, since that searches the
      // top-level widgets of the whole application.
      if (qobject_cast<QMessageBox*>(w)) delete w;
    }
  }

  std::function<void(const QString&)> answer() {
    return [this](const QString& result) { results.push_back(result); };
  }
  // Runs what the UI thread has waiting, once round.
  static void ui() { QCoreApplication::sendPostedEvents(); }

  // Opens a window and starts its camera.
  MacTikCameraWindow* open() {
    camera->run(answer());
    ui();  // the window
    ui();  // its camera
    MacTikCameraWindow* window = camera->window();
    if (window) window->queue().runPending();
    ui();
    return window;
  }

  // One frame every 1/30 s, for at most `seconds` and until `done`, through
  // the queue and the UI.
  void frames(double seconds, const std::function<QImage(double)>& show,
              const std::function<bool()>& done = [] { return false; }) {
    // `this->` is needed because the parameter `seconds` hides the clock of the same name. `show`
    // gets the time since this call, which is about 0.033 for the first frame.
    const double from = this->seconds.seconds();
    // Rounding guards against a product just under a whole number: 4.2 s gives 126 frames, 0.6 s
    // gives 18. `done` is asked before each frame, so none is sent once it holds.
    for (int i = 0; i < std::lround(seconds * 30) && !done(); ++i) {
      time.advance(std::chrono::microseconds(33'333));
      // The frame goes in before the queue runs, and the queue runs before the UI, so each turn
      // ends with the window showing the outcome of its own frame.
      if (log.sink) log.sink(show(this->seconds.seconds() - from));
      // Fetched anew each turn, because a frame may have ended the window.
      if (MacTikCameraWindow* w = camera->window()) w->queue().runPending();
      ui();
    }
  }
  // The screen light 100 ms before now.
  double lightBefore() const {
    double level = 0;
    // Entries are in order of time, so the last one old enough wins. With entries at 1.00 and 1.05
    // s and the clock at 1.12, the limit is 1.02 and the first counts; with none old enough the
    // screen was dark.
    for (const auto& [moment, opacity] : log.light) {
      if (moment <= seconds.seconds() - 0.1) level = opacity;
    }
    return level;
  }

  // Hidden boxes are passed over, so one that has been answered but not yet deleted is not taken
  // for a new alert.
  QMessageBox* alert() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
  }

  // Comes first because the preferences and the core keep their files in it; members are destroyed
  // in reverse, so the folder goes last.
  QTemporaryDir folder;
  PreferenceStore standard{folder.filePath("standaard.json")};
  vamsu::testing::FakeTime time;
  FakeSeconds seconds{time};
  vamsu::testing::FakeBootClock boot;
  lock::testing::RecordingPlanning planning;
  lock::ZuveziCore core{folder.filePath("groep.json"), time, boot, planning};
  CameraLog log;
  std::unique_ptr<MacTikCamera> camera;
  std::vector<QString> results;
};

// Both ways of having no camera take one path: run() only posts, the alert appears in the next
// round, and the answer waits until OK is clicked.
TEST_F(CameraWindow, WithoutAVideoDeviceAnAlertThenKanNiet) {
  for (auto [access, text] : {std::pair(FrameSource::Access::noDevice, CameraTexts::noCamera()),
                              std::pair(FrameSource::Access::denied, CameraTexts::noAccess())}) {
    log.access = access;
    results.clear();
    camera->run(answer());
    EXPECT_EQ(alert(), nullptr) << "never inside the caller's call";
    ui();
    QMessageBox* box = alert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
    EXPECT_EQ(camera->window(), nullptr);
    EXPECT_TRUE(results.empty());
    box->buttons()[0]->click();
    ui();
    EXPECT_EQ(results, std::vector<QString>{"kanNiet"});
  }
  EXPECT_EQ(log.starts, 0);
}

TEST_F(CameraWindow, TheWindowsFramesAndFirstPrompt) {
  MacTikCameraWindow* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(720, 620));
  // Equal smallest and largest sizes are what keep the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  // Measured from the bottom left: the guide at (210, 150), 300 square.
  EXPECT_EQ(window->guide()->geometry(), QRect(210, 620 - 150 - 300, 300, 300));
  EXPECT_EQ(window->guide()->borderColor(), QColor(Qt::white));
  EXPECT_EQ(CameraGuide::kBorder, 3);
  EXPECT_EQ(CameraGuide::kRadius, 26);
  EXPECT_EQ(window->title()->geometry(), QRect(20, 26, 680, 34));
  EXPECT_EQ(window->subtitle()->geometry(), QRect(20, 65, 680, 25));
  EXPECT_EQ(window->cancelButton()->geometry(), QRect(280, 560, 160, 36));
  EXPECT_EQ(window->cancelButton()->text(), CameraTexts::cancel());
  EXPECT_EQ(window->preview()->geometry(), window->rect());
  EXPECT_EQ(window->wash()->geometry(), window->rect());
  EXPECT_EQ(window->wash()->opacity(), 0.0);
  EXPECT_EQ(window->title()->text(), CameraTexts::holdTitle());
  EXPECT_EQ(window->subtitle()->text(), CameraTexts::holdSubtitle());
  EXPECT_EQ(log.starts, 1);

  // The picture is the camera's, mirrored: its red left half on the right.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter(&picture).fillRect(0, 0, 32, 48, Qt::red);
  window->preview()->offer(picture);
  ui();
  const QImage shown = window->preview()->grab().toImage();
  // In a grab 720 wide the two samples are at x 620 and 100, on either side of the seam between
  // the colours at 360.
  EXPECT_EQ(shown.pixelColor(shown.width() - 100, shown.height() / 2), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(100, shown.height() / 2), QColor(Qt::black));
}

TEST_F(CameraWindow, EscapeTheCancelButtonAndTheCloseButtonEachGiveWeg) {
  const std::function<void(MacTikCameraWindow*)> ways[] = {
      [](MacTikCameraWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
      [](MacTikCameraWindow* w) { QTest::mouseClick(w->cancelButton(), Qt::LeftButton); },
      [](MacTikCameraWindow* w) { w->close(); },
  };
  for (const auto& way : ways) {
    results.clear();
    MacTikCameraWindow* window = open();
    ASSERT_NE(window, nullptr);
    // Makes the window the active one before the input is sent to it.
    QApplication::setActiveWindow(window);
    way(window);
    EXPECT_EQ(results, std::vector<QString>{"weg"});
    // The window is still read after it has ended, so it must not be destroyed inside the call
    // that ends it.
    EXPECT_FALSE(window->isVisible());
    // The log is not cleared between the ways, so the two counts are compared with each other and
    // not with 1.
    EXPECT_EQ(log.stops, log.starts) << "the camera stops with the window";
    ui();
  }
}

TEST_F(CameraWindow, ASecondRunEndsTheFirstWithWegBeforeItsWindowShows) {
  MacTikCameraWindow* first = open();
  ASSERT_NE(first, nullptr);
  std::vector<QString> second;
  camera->run([&](const QString& result) { second.push_back(result); });
  // The second run() answers nobody inside the call. The first window is ended in the next round,
  // before the new one takes its place.
  EXPECT_TRUE(results.empty());
  ui();
  EXPECT_EQ(results, std::vector<QString>{"weg"});
  ASSERT_NE(camera->window(), nullptr);
  EXPECT_NE(camera->window(), first);
  EXPECT_TRUE(camera->window()->isVisible());
  EXPECT_TRUE(second.empty());
}

TEST_F(CameraWindow, EndTwiceCallsBackOnce) {
  MacTikCameraWindow* window = open();
  ASSERT_NE(window, nullptr);
  window->end("weg");
  // A different answer is given on purpose: it shows that the first one stands and the later one
  // is dropped.
  window->end("ok");
  EXPECT_EQ(results, std::vector<QString>{"weg"});
}

TEST_F(CameraWindow, CancelledBeforeTheCameraStartsItNeverStarts) {
  camera->run(answer());
  ui();  // the window, whose camera is asked for next
  ASSERT_NE(camera->window(), nullptr);
  QTest::mouseClick(camera->window()->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(results, std::vector<QString>{"weg"});
  // Two rounds give the pending request for the camera its chance to run, so a count of 0 starts
  // means it was dropped and not merely late.
  ui();
  ui();
  EXPECT_EQ(log.made, 1);
  EXPECT_EQ(log.starts, 0);
}

TEST_F(CameraWindow, ACameraThatCannotBeOpenedGivesKanNietWithoutAnAlert) {
  // Access stays granted and only start() fails, which separates this case from the alerts for a
  // missing or refused camera.
  log.opens = false;
  open();
  EXPECT_EQ(results, std::vector<QString>{"kanNiet"});
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(CameraWindow, PairingOnlyForAFirstTouchpointOutsideALock) {
  // Opens a fresh window for each question, so the answer reflects the settings of that moment,
  // and ends it so that the next case starts without one.
  const auto mayLearn = [&] {
    MacTikCameraWindow* window = open();
    const bool may = window && window->loop().mayLearn();
    if (window) window->end("weg");
    ui();
    return may;
  };
  EXPECT_TRUE(mayLearn());
  planning.routine = [](lock::Date now) { return std::optional(lock::RoutineLock{now, std::nullopt}); };
  EXPECT_FALSE(mayLearn()) << "a routine lock";
  // Cleared before the next case, so that the lock session alone has to cause the refusal.
  planning.routine = nullptr;
  core.defaults.set(lock::keys::active, true);
  EXPECT_FALSE(mayLearn()) << "a lock session";
  core.defaults.set(lock::keys::active, false);
  EXPECT_TRUE(mayLearn());
  // Comes last because nothing here takes the key away again.
  standard.set(MacTikCameraStore::kKnownKey, PrefValue(true));
  EXPECT_FALSE(mayLearn()) << "a camera touch has succeeded before";
}

TEST_F(CameraWindow, ARecognisedCardThatFollowsTheScreenGivesOk) {
  MacTikCameraWindow* window = open();
  ASSERT_NE(window, nullptr);
  // Eighteen steady frames are enough for the search to find the card and ask to hold still.
  frames(0.6, [](double) { return frame(true, 90); });
  ASSERT_EQ(window->title()->text(), CameraTexts::holdStill());
  EXPECT_EQ(log.holds, std::vector<bool>{true});
  // The card before the screen brightens as the overlay does.
  double brightest = 0;
  frames(
      4.2,
      [&](double) {
        brightest = std::max(brightest, window->wash()->opacity());
        // The card's grey is 80 plus 60 times the opacity of 100 ms ago: an opacity of 0.5 gives
        // 110. The test of the screen therefore has to find this delay to see that the card
        // follows.
        return frame(true, 80 + static_cast<int>(std::lround(60 * lightBefore())));
      },
      [&] { return window->title()->text() == CameraTexts::success(); });
  EXPECT_NEAR(brightest, FlashTest::kOpacity, 0.01);
  EXPECT_EQ(window->wash()->opacity(), 0.0);
  // The exposure is held for the length of the flash test and released after it; a camera that
  // adapted meanwhile would even out the change being measured.
  EXPECT_EQ(log.holds, (std::vector<bool>{true, false}));
  EXPECT_EQ(window->guide()->borderColor(), QColor(52, 199, 89));
  EXPECT_EQ(window->title()->text(), CameraTexts::success());
  EXPECT_TRUE(window->subtitle()->text().isEmpty());
  EXPECT_EQ(standard.boolValue(MacTikCameraStore::kKnownKey), true);
  // Success is shown first and answered later. The steps of 590 and 20 ms pin the answer to
  // between 590 and 610 ms, and advance() itself runs the timer, without a ui().
  EXPECT_TRUE(results.empty());
  time.advance(std::chrono::milliseconds(590));
  EXPECT_TRUE(results.empty());
  time.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(results, std::vector<QString>{"ok"});
  EXPECT_EQ(camera->window(), nullptr);
}

TEST_F(CameraWindow, ThreeFailedTriesEndWithWeg2Point2SecondsLater) {
  MacTikCameraWindow* window = open();
  ASSERT_NE(window, nullptr);
  // The card is read, but a photo of it does not follow the screen.
  frames(20, [](double) { return frame(true, 90); },
         [&] { return window->loop().attempts() == 3; });
  EXPECT_EQ(window->title()->text(), CameraTexts::flashFailed());
  EXPECT_TRUE(window->subtitle()->text().isEmpty());
  EXPECT_TRUE(results.empty());
  // Together the two steps make 2210 ms, so the answer must fall in the last 20 ms of them.
  time.advance(std::chrono::milliseconds(2190));
  EXPECT_TRUE(results.empty());
  time.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(results, std::vector<QString>{"weg"});
}

TEST_F(CameraWindow, PairedIsTheStoredPairingsTest) {
  // Asked through the interface, on one object throughout: paired() must read the preferences at
  // each call, since they change between the checks.
  const TouchCamera& touch = *camera;
  EXPECT_FALSE(touch.paired());
  MacTikCameraStore::save(standard, {{testing::scalarPrint(1)}, 0.5f});
  EXPECT_TRUE(touch.paired());
  standard.remove(MacTikCameraStore::kPairingKey);
  EXPECT_FALSE(touch.paired());
  // The key for an earlier success is enough alone, even with the pairing removed.
  standard.set(MacTikCameraStore::kKnownKey, PrefValue(true));
  EXPECT_TRUE(touch.paired());
}

}  // namespace
}  // namespace vamsu::host
