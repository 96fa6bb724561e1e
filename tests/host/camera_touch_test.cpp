#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "host/MainWindow.h"
#include "host/camera/CameraTexts.h"
#include "host/camera/MacTikCamera.h"
#include "host/camera/MacTikCameraStore.h"
#include "host/camera/TikCameraLoop.h"
#include "lock/core/ZuveziCore.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "platform/channels/Messenger.h"
#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"
#include "platform/time/MonotonicClock.h"
#include "tests/support/FakeNotificationCenter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TouchpointFrames.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

// The system's monotonic clock, able to leap ahead: the twelve seconds a
// new window searches in vain before it learns a touchpoint pass at once.
struct LeapingClock final : MonotonicClock {
  double seconds() const override { return MonotonicClock::system().seconds() + leapt.load(); }
  std::atomic<double> leapt{0};
};

// A camera's view of a first touch: the empty wall while the window learns
// it, then the touchpoint held up before it and kept there, leant too far
// for its letters to be read, so that the window must pair it. Each picture
// shows for half a second, as a hand moves a little. The pictures are saved
// once, lightly compressed, and played through links: saving takes longer
// than playing.
void recordFirstTouch(const QString& folder) {
  using testing::touchpointFrame;
  const QDir pictures(folder + QStringLiteral("/.pictures"));
  QDir().mkpath(pictures.path());
  std::vector<QString> cards;
  for (quint32 seed = 1; seed <= 4; ++seed) {
    cards.push_back(pictures.filePath(QStringLiteral("card%1.png").arg(seed)));
    touchpointFrame({.busy = true,
                     .width = 0.53 + 0.01 * seed,
                     .tilt = 37.0 + seed,
                     .offset = {4.0 * (seed % 3) - 4, 3.0 * (seed % 2)},
                     .blur = 0.8,
                     .noise = 3,
                     .seed = seed})
        .save(cards.back(), "PNG", 80);
  }
  const QString wall = pictures.filePath(QStringLiteral("wall.png"));
  touchpointFrame({.card = false, .busy = true, .blur = 0.8, .noise = 3, .seed = 9}).save(wall, "PNG", 80);

  const auto show = [&](int index, const QString& picture, int millis) {
    QFile::link(picture, QStringLiteral("%1/%2@%3.png").arg(folder).arg(index, 3, 10, QLatin1Char('0')).arg(millis));
  };
  // The wall stays until it is learnt, also when the window's engines are
  // slow to start while the recording already plays.
  show(0, wall, 4500);
  for (int i = 1; i <= 48; ++i) show(i, cards[(i - 1) % cards.size()], 500);
}

// App's touch-in on the executable's window, its lock channel and its
// camera touch, with the test marker off and a recording in place of the
// camera, as a run with VAMSU_CAMERA has it.
class CameraTouchOnTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    recordFirstTouch(recording.path());
    env.unset("VAMSU_TEST")
        .set("XDG_CONFIG_HOME", config.path().toUtf8())
        .set("VAMSU_DATA", dataDir.path().toUtf8())
        .set("VAMSU_CAMERA", recording.path().toUtf8());
    Messenger::setCurrent(&messenger);
    HostServices services{messenger, standard, *secrets, "nl.vamsu.tirlu"};
    services.lockCore = &core;
    services.lockPlanning = &planning;
    services.notifications = &center;
    services.monotonic = &clock;
    window = std::make_unique<MainWindow>(services, QProcessEnvironment::systemEnvironment());
  }
  void TearDown() override {
    window.reset();
    Messenger::setCurrent(nullptr);
    app::ZuveziState::resetPlatform();
  }

  testing::ScopedEnv env;
  QTemporaryDir dataDir, config, recording;
  // The executable's own preferences files under this XDG_CONFIG_HOME.
  QString configFile(QString (*file)()) const {
    testing::ScopedEnv here;
    here.set("XDG_CONFIG_HOME", config.path().toUtf8());
    return file();
  }
  const QString group = configFile(AppPaths::groupPreferencesFile);
  const QString standardFile = configFile(AppPaths::standardPreferencesFile);
  testing::FakeNotificationCenter center;
  lock::ZuveziDefaults preferences{group};
  lock::ZuveziPlanning planning{preferences, Clock::system(), BootClock::system(), MomentTimers::system()};
  lock::ZuveziCore core{preferences, Clock::system(), BootClock::system(), planning};
  LeapingClock clock;
  Messenger messenger;
  PreferenceStore standard{standardFile};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
  std::unique_ptr<MainWindow> window;
};

// Calls `look` before every event of this thread, while it lives.
class EventWatch final : public QObject {
 public:
  explicit EventWatch(std::function<void()> look) : look_(std::move(look)) { qApp->installEventFilter(this); }
  ~EventWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    look_();
    return false;
  }

 private:
  std::function<void()> look_;
};

TEST_F(CameraTouchOnTheWindow, AFirstTouchPairsTheTouchpointProvesItRealAndStartsTheLock) {
  QSignalSpy taps(&app::Zuvezi::taps(), &app::ZuveziTaps::tapped);
  app::Future<app::Zuvezi::State> touched = app::Zuvezi::tapInApp();

  // What the window says, each change once. Once its search has begun, the
  // clock leaps over the twelve seconds it searches in vain before it learns.
  // The title is read before every event the application hands out: each
  // step of the camera's loop comes as an event of its own, so however many
  // wait at once on a busy machine, none is missed.
  QStringList said;
  EventWatch watch([&] {
    const MacTikCameraWindow* shown = window->touchCamera().window();
    if (!shown) return;
    const QString title = shown->title()->text();
    if (title.isEmpty() || (!said.isEmpty() && said.back() == title)) return;
    said << title;
    if (said.size() == 1) clock.leapt = TikCameraLoop::kLearnAfter;
  });
  testing::waitUntil([&] { return touched.isDone(); });
  ASSERT_TRUE(touched.isDone()) << said.join(u" | ").toStdString();

  // It learnt the wall, then the card, searched, flashed and succeeded.
  EXPECT_EQ(said, QStringList({CameraTexts::holdTitle(), CameraTexts::backgroundTitle(), CameraTexts::objectTitle(),
                               CameraTexts::holdTitle(), CameraTexts::holdStill(), CameraTexts::success()}));
  EXPECT_EQ(window->touchCamera().window(), nullptr);

  // "ok": the lock core was touched and its session runs, and App heard so.
  ASSERT_TRUE(touched.value().has_value());
  EXPECT_TRUE(touched.value()->active);
  EXPECT_EQ(PreferenceStore(group).boolValue("zuvezi.actief"), true);
  ASSERT_EQ(taps.count(), 1);
  EXPECT_EQ(taps.at(0).at(0).value<app::ZuveziTap>().outcome, "aan");

  // The pairing and the first success are in the standard preferences file.
  const PreferenceStore stored(standardFile);
  EXPECT_EQ(stored.boolValue("vamsu.tikcamera.bekend"), true);
  const auto pairing = stored.mapValue("vamsu.tikcamera.koppeling");
  ASSERT_TRUE(pairing.has_value());
  const auto version = pairing->find("versie");
  ASSERT_NE(version, pairing->end());
  ASSERT_TRUE(version->second.is<std::int64_t>());
  EXPECT_EQ(*version->second.get<std::int64_t>(), 2);
  EXPECT_TRUE(MacTikCameraStore::load(stored).has_value());
}

}  // namespace
}  // namespace vamsu::host
