// The lock's signals in a process of its own, on the real clocks and the
// notification server of a test's bus, for the restart test:
//   signals_process BUS FILE begin SECONDS [AHEAD]  begins a 25/5 session
//       whose pause is AHEAD seconds away (2 when not given), plans its
//       signals, prints "planned <the pause's moment>" in seconds since the
//       epoch and stays SECONDS seconds;
//   signals_process BUS FILE plan  plans the stored session afresh and prints
//       the first pending signal as "id|title|seconds ahead".
#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <optional>

#include "lock/core/ZuveziCore.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"

using namespace vamsu;
using namespace vamsu::lock;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) return 2;
  ZuveziDefaults preferences(args[2]);
  ZuveziPlanning planning(preferences, Clock::system(), BootClock::system(), MomentTimers::system());
  ZuveziCore core(preferences, Clock::system(), BootClock::system(), planning);
  FreedesktopNotifications centre(QDBusConnection::connectToBus(args[1], "signals"), BootClock::system(),
                                   Clock::system(), MomentTimers::system());
  planning.setNotifications(&centre);

  std::optional<Date> pause;
  if (args[3] == "begin") {
    core.setPlanBlock(25, 5);
    const Date now = core.trustedNow();
    const double ahead = args.size() > 5 ? args[5].toDouble() : 2;
    core.life.begin(now - Seconds(25 * 60 - ahead), {.locked = true, .source = "tik", .tapped = true});
    pause = now + Seconds(ahead);
  }
  const QFuture<void> run = planning.nextPlanning();
  while (!run.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (pause) {
    std::printf("planned %.3f\n", pause->time_since_epoch().count());
  } else {
    std::puts("planned");
  }
  std::fflush(stdout);

  if (args[3] == "plan") {
    centre.pending([](std::vector<PendingNotification> list) {
      if (list.empty()) return;
      const double ahead = *list.front().due - static_cast<double>(Clock::system().nowMicros()) / 1e6;
      std::printf("%s|%s|%ld\n", list.front().id.c_str(), list.front().title.c_str(), std::lround(ahead));
    });
    planning.setNotifications(nullptr);
    return 0;
  }
  QTimer::singleShot(static_cast<int>(args.value(4).toDouble() * 1000), &app, &QCoreApplication::quit);
  const int code = app.exec();
  planning.setNotifications(nullptr);
  return code;
}
