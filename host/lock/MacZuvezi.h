#pragma once

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <string_view>

#include "lock/time/Date.h"
#include "lock/core/Outcome.h"
#include "platform/channels/Messenger.h"

namespace vamsu {
class Clock;
class NotificationCenter;
class PreferenceStore;
}  // namespace vamsu

namespace vamsu::lock {
class LockBlocker;
class ZuveziCore;
class ZuveziPlanning;
struct FamilyActivitySelection;
}  // namespace vamsu::lock

namespace vamsu::host {

class LoginItem;
class SlotPickers;
class TouchCamera;

// What the lock channel's front works with. All must outlive it.
struct MacZuveziServices {
  lock::ZuveziCore& core;
  // The executable's standard preferences: the set-up steps seen and the
  // last camera touch.
  PreferenceStore& standard;
  NotificationCenter& notifications;
  LoginItem& loginItem;
  // The wall clock, for the age of the last touch and a stop elsewhere
  // without a moment; every lock-core call takes the trusted time.
  const Clock& wall;
};

// The executable's end of the lock channel "vamsu/zuvezi": every method App
// calls is answered from the lock core, and each camera touch goes back to
// App as "tik". Lives on the UI thread; answers that wait (the planning, the
// notification permission, the installed apps, a picker, the camera) come
// back there and go nowhere once the front is gone.
class MacZuvezi final : public QObject {
  Q_OBJECT

 public:
  // Standard preferences: the set-up steps seen, and the last camera touch.
  static constexpr const char* kStepsKey = "vamsu.zuvezi.stappen";
  static constexpr const char* kLastTapKey = "vamsu.zuvezi.laatsteTik";
  // The notification status the user last answered the question at; gone
  // once the status has changed since.
  static constexpr const char* kNotificationsAskedKey = "vamsu.zuvezi.meldingenGevraagd";

  explicit MacZuvezi(MacZuveziServices services, QObject* parent = nullptr);
  ~MacZuvezi() override;

  // The lock channel's registration, once at start-up: opens the channel,
  // tells the lock core whether the camera has a paired touchpoint, wires the
  // planning's callbacks and the shield stores to the blocker, and lets the
  // core restore what must be in force. The blocker, the camera and the
  // pickers may be none: nothing is then hidden or blanked, a camera touch
  // cannot be made and the pickers answer as cancelled.
  void registerChannel(Messenger& messenger, lock::ZuveziPlanning& planning, lock::LockBlocker* blocker,
                       TouchCamera* camera, SlotPickers* pickers);
  // The channel's own part of the registration, without the planning's.
  void open(Messenger& messenger, TouchCamera* camera, SlotPickers* pickers);

  // --- The two maps every answer is built from.

  // The lock core's state at the trusted now, with this computer's keys.
  Json state();
  // Stores a new choice of apps and websites; the state map, with
  // "geweigerd" when the core refused or changed it.
  Json chose(const lock::FamilyActivitySelection& chosen);
  // The stored last touch once, when under 60 s old; null otherwise. The
  // stored entry is gone afterwards in every case.
  Json takeLastTap();

  // --- The camera touch and the routines.

  // Runs the camera; a recognised touch goes to the lock core, is kept as
  // the last touch and sent to App as "tik" before the reply.
  void tap(Responder respond);
  // "routineToevoegen", "routineWijzigen", "routineWeg" and "routineAan":
  // the state map, with "geweigerd" on refusal.
  Json saveRoutine(std::string_view method, const Json& arguments);

  // Answers one call of the channel.
  void handle(const std::string& method, const Json& arguments, Responder respond);

 private:
  // One call as the arms read it: its arguments are always a map.
  struct Call {
    const std::string& method;
    const Json& args;
  };
  struct Arm {
    const char* method;
    void (MacZuvezi::*answer)(const Call& call, Responder& respond);
  };
  static const Arm kArms[];

  lock::Date now() const;
  // Sends "tik" to App's end of the channel, without waiting for an answer.
  void sendTap(Json map);
  // Runs `then` once the planning asked for now has run.
  void afterPlanning(std::function<void()> then);
  // The camera's recognised touch, from the lock core to App.
  void touched(Responder respond);
  // The notification status as "meldingen" answers it, remembering the
  // status a question (`asked`) was answered at.
  std::string notificationAnswer(std::string status, bool asked);

  // The arms of the method table; each answers exactly once.
  void stateOnly(const Call& call, Responder& respond);
  void allow(const Call& call, Responder& respond);
  void stepsSeen(const Call& call, Responder& respond);
  void touch(const Call& call, Responder& respond);
  void probe(const Call& call, Responder& respond);
  void tableMore(const Call& call, Responder& respond);
  void tableDone(const Call& call, Responder& respond);
  void tableSeen(const Call& call, Responder& respond);
  void planSignals(const Call& call, Responder& respond);
  void notifications(const Call& call, Responder& respond);
  void installedApps(const Call& call, Responder& respond);
  void macChoice(const Call& call, Responder& respond);
  void chooseApps(const Call& call, Responder& respond);
  void chooseSites(const Call& call, Responder& respond);
  void appTap(const Call& call, Responder& respond);
  void nothing(const Call& call, Responder& respond);
  void configure(const Call& call, Responder& respond);
  void lastTap(const Call& call, Responder& respond);
  void keepGoing(const Call& call, Responder& respond);
  void suggest(const Call& call, Responder& respond);
  void plan(const Call& call, Responder& respond);
  void start(const Call& call, Responder& respond);
  void lockNow(const Call& call, Responder& respond);
  void adopt(const Call& call, Responder& respond);
  void setCourse(const Call& call, Responder& respond);
  void sessions(const Call& call, Responder& respond);
  void handled(const Call& call, Responder& respond);
  void emergencyPreview(const Call& call, Responder& respond);
  void emergencyStop(const Call& call, Responder& respond);
  void routines(const Call& call, Responder& respond);
  void routine(const Call& call, Responder& respond);
  void startBreak(const Call& call, Responder& respond);
  void tapOutChosen(const Call& call, Responder& respond);
  void resume(const Call& call, Responder& respond);
  void stop(const Call& call, Responder& respond);
  void parentMode(const Call& call, Responder& respond);
  void follow(const Call& call, Responder& respond);
  void forgetFreed(const Call& call, Responder& respond);
  void stopElsewhere(const Call& call, Responder& respond);
  void loginItem(const Call& call, Responder& respond);

  MacZuveziServices services_;
  QPointer<Messenger> messenger_;
  TouchCamera* camera_ = nullptr;
  SlotPickers* pickers_ = nullptr;
};

}  // namespace vamsu::host
