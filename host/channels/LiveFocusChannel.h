#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

#include "platform/channels/Messenger.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class SleepClock;
}

namespace vamsu::host {

class FocusCloud;

// Serves "vamsu/live_focus": the other devices' focus records ("wolk"),
// this machine's own ("bewaar"), the study's source record and the cloud
// folder for the study. Every record goes through `FocusCloud`. Arguments
// of the wrong shape answer not-implemented, like an unknown method.
class LiveFocusChannel {
 public:
  static constexpr const char* kSourceRecord = "studie-bron";

  // `cloudFolder` names the cloud folder; its "Documents" is the study
  // folder, made when missing. Without the cloud folder there is no study
  // folder: the channel never makes the cloud folder itself.
  LiveFocusChannel(FocusCloud& cloud, std::function<QString()> cloudFolder);

  void install(Messenger& messenger) const;
  void handle(const std::string& method, const Json& arguments, const Responder& respond) const;

 private:
  FocusCloud& cloud_;
  std::function<QString()> cloudFolder_;
};

// Tells App "terug" on the live-focus channel when the application becomes
// active and when the machine wakes from sleep (seen as growth of the time
// asleep, looked at every 5 s). Nothing on App's end answers it here; the
// call is dropped.
class ComeBackSignal : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kWakePoll{5};

  ComeBackSignal(Messenger& messenger, const SleepClock& sleep, TimerSource& timers);
  ~ComeBackSignal() override;

  void send();

 private:
  void poll();

  Messenger& messenger_;
  const SleepClock& sleep_;
  TimerSource& timers_;
  std::chrono::nanoseconds asleep_;
  TimerId poll_ = 0;
};

}  // namespace vamsu::host
