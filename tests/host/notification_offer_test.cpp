// The shell's one-time notification step over the executable's own lock
// channel, across starts of the app on one device: the app's offer, the
// channel's answer and what the device keeps between runs.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/lockscreen/ZuveziSteps.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "host/lock/LoginItem.h"
#include "host/lock/MacZuvezi.h"
#include "lock/core/ZuveziCore.h"
#include "platform/boot/BootClock.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "platform/files/FileSystem.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"
#include "tests/support/FakeNotificationCenter.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;

Json focusStudy() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", {Json{{"id", "c1"}, {"name", "Lezen"}, {"sort", 1}, {"color", 2}}}}};
}

// However long the channel and the centre take.
bool waitFor(const std::function<bool()>& done) {
  bool came = false;
  testing::waitUntil([&] { return came = done(); });
  return came;
}

// Lets the channel's answers come: each is queued on this thread, and what
// it sets off is queued after it. The harness's own settling waits for the
// thread pool, where the lock channel waits for the notification centre on
// this thread: it is not used once the app talks to the channel.
void pump() {
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

// One device: its standard preferences and lock engine outlive every start
// of the app, as the files they keep do.
class NotificationOffer : public ::testing::Test {
 protected:
  void TearDown() override {
    app::shell::NotificationsOnce::asking = false;
    app::shell::NotificationsOnce::done = false;
    app::ZuveziState::resetPlatform();
  }

  // Starts the app over the executable's lock channel with the set-up steps
  // seen; a session runs at the start when `running`. Returns how many
  // times the notification step was shown until the end of the start, a
  // shown step answered with its button.
  int start(NotificationCenter& center, bool running) {
    ScreenHarness screen({testing::kDesktopSize});
    screen.study(focusStudy());
    screen.start();
    MacZuvezi front{MacZuveziServices{core, standard, center, login, Clock::system()}};
    front.open(Messenger::current(), nullptr, nullptr);
    int shown = 0;
    const app::shell::OfferLinks installed = app::shell::offerLinks();
    app::shell::OfferLinks links = installed;
    links.pushSteps = [&shown, push = installed.pushSteps](QWidget* context, bool notificationsOnly) {
      shown += notificationsOnly;
      return push(context, notificationsOnly);
    };
    app::shell::setOfferLinks(links);
    // A new run: the test marker kept the app from the channel until now.
    testing::ScopedEnv env;
    env.unset("VAMSU_TEST");
    app::shell::NotificationsOnce::asking = false;
    app::shell::NotificationsOnce::done = false;
    auto* shell = screen.place()->findChild<app::shell::Shell*>();
    const auto steps = [&] { return screen.place()->window()->findChild<app::ZuveziSteps*>(); };
    const auto offer = [&] {
      app::shell::NotificationsOnce::check(shell, [] { return true; });
      // Asked and answered, or the step is on screen.
      waitFor([&] { return !app::shell::NotificationsOnce::asking || steps(); });
      pump();
    };
    const auto adopt = [&](bool session) {
      Json state = front.state();
      if (session) {
        state["actief"] = true;
        state["start"] = screen.store().clock().nowMillis() - 120'000;
        state["slot"] = true;
      }
      screen.store().lockBridge().setZuvezi(app::ZuveziState::fromMap(state));
      pump();
    };
    adopt(running);
    offer();
    if (running) {
      // A short session touched out.
      adopt(false);
      offer();
    }
    if (app::ZuveziSteps* page = steps()) {
      screen.folder.time.advance(800ms);
      pump();
      // The step's button, once it is on screen to be pressed.
      const auto target = [&]() -> QWidget* {
        auto* button = page->findChild<QWidget*>(QStringLiteral("stap-knop"));
        auto* press = button ? button->findChild<app::Pressable*>() : nullptr;
        QWidget* found = press ? static_cast<QWidget*>(press) : button;
        return found && found->isVisible() && found->isEnabled() && !found->rect().isEmpty() ? found : nullptr;
      };
      waitFor([&] { return target() != nullptr; });
      QTest::mouseClick(target(), Qt::LeftButton, {}, target()->rect().center());
      EXPECT_TRUE(waitFor([&] { return !steps(); }))
          << "the answered step closes";
      pump();
    }
    app::shell::setOfferLinks(installed);
    return shown;
  }

  QTemporaryDir home;
  const QString group = [this] {
    QDir().mkpath(home.filePath("config/TIRLU"));
    return home.filePath("config/TIRLU/groep.json");
  }();
  PreferenceStore standard{home.filePath("voorkeuren.json")};
  lock::ZuveziCore core{group, Clock::system(), BootClock::system()};
  LoginItem login{FileSystem::real(), home.filePath("autostart/nl.vamsu.tirlu.desktop"), QStringLiteral("/opt/TIRLU")};
  const bool seen = standard.set(MacZuvezi::kStepsKey, PrefValue(true));
};

// Nothing can notify: no server on the session bus. The step never shows,
// on three starts and after a touch-out.
TEST_F(NotificationOffer, WithoutANotificationServerTheStepNeverShows) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.running());
  FreedesktopNotifications center(bus.connect(), BootClock::system(), Clock::system(), MomentTimers::system());
  int shown = 0;
  for (const bool running : {false, true, false}) shown += start(center, running);
  EXPECT_EQ(shown, 0);
}

// Qt's shared pool has one thread, as on a machine of one core: the window
// paints through it while the lock channel waits for the centre, and
// neither may wait for the other.
TEST_F(NotificationOffer, OneThreadInQtsPoolStillLetsTheWindowPaintWhileTheCentreIsAsked) {
  QThreadPool* shared = QThreadPool::globalInstance();
  const int threads = shared->maxThreadCount();
  shared->setMaxThreadCount(1);
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.running());
  FreedesktopNotifications center(bus.connect(), BootClock::system(), Clock::system(), MomentTimers::system());
  EXPECT_EQ(start(center, false), 0);
  shared->setMaxThreadCount(threads);
}

// A desktop that stays undecided however it is asked: the step shows once,
// is answered, and shows no more on this device, after a touch-out or on
// later starts.
TEST_F(NotificationOffer, AnUndecidedDesktopIsAskedOncePerDevice) {
  testing::FakeNotificationCenter center;
  center.status = NotificationAuthorization::notDetermined;
  center.userAnswer = std::nullopt;
  std::vector<int> shown;
  for (const bool running : {false, true, false}) shown.push_back(start(center, running));
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 0}));
}

}  // namespace
}  // namespace vamsu::host
