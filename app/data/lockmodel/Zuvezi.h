#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/routines/Routine.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

class ZuveziTaps;

// An error answer of the lock core, passed on only by the members that
// say so.
class ZuveziChannelError : public std::runtime_error {
 public:
  ZuveziChannelError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// What `Zuvezi::plan` passes on; a part left empty is not sent.
struct ZuveziPlan {
  std::optional<int> block{};
  std::optional<PlannedCourse> course{};
  std::optional<IdName> task{};
};

// The app side's only door to the lock core on "vamsu/zuvezi": one member
// per method. Every member answers through a future on the UI thread. A
// missing handler, not-implemented and an error answer give the member's
// default; under the test marker the default comes at once and nothing is
// sent (except for `macChoice` and `macApps`, which also pass an error
// answer on). A reply that cannot be read fails the future with
// ZuveziTypeError; nothing throws out of a channel reply.
class Zuvezi {
 public:
  using State = std::optional<ZuveziState>;

  // Whether the lock core is in use: always, except under the test marker.
  static bool supported();
  static bool onMacShop();

  // One method with an optional argument map; `done` gets the reply, or
  // null as the default.
  static void call(const std::string& method, Json arguments,
                   std::function<void(const Json&)> done);

  // The touches the lock core reports ("tik"). The first read installs
  // App's handler of "tik" on the current messenger, never under the test
  // marker; each touch reaches the listeners in a later turn of the event
  // loop.
  static ZuveziTaps& taps();

  static Future<State> state();
  static Future<State> plan(const ZuveziPlan& plan = {});
  static Future<State> configure(std::optional<EndRule> end = std::nullopt,
                                 std::optional<bool> fixed = std::nullopt);
  static Future<State> setCourse(const std::optional<QString>& id, const std::optional<QString>& name,
                                 const std::optional<IdName>& task = std::nullopt);
  static Future<StartResult> start(const IdName& course, bool lock, bool soft, const IdName& task,
                                   const std::optional<QString>& id = std::nullopt,
                                   std::optional<Moment> begin = std::nullopt);
  static Future<StartResult> startBreak(int minutes);
  static Future<StartResult> resumeBreak();
  static Future<StartResult> lock();
  static Future<State> keepGoing();
  static Future<StopResult> stop();
  static Future<StopResult> tapOutChosen();
  static Future<StopResult> tableDone();
  static Future<State> tableMore();
  static Future<State> tableSeen();
  // Outcome "overgenomen" or "niet".
  static Future<StartResult> adopt(const FocusSession& session);
  // Follows another device's session, or stops following with none.
  static Future<State> follow(const std::optional<FocusSession>& session);
  static Future<State> forgetFreed(const std::set<QString>& running);
  static Future<State> stopFromElsewhere(Moment at, const QString& sessionId);

  // The touch that launched the app ("laatsteTik"), or none.
  static Future<std::optional<ZuveziTap>> lastTap();
  // The same for the start: a touch that cannot be read gives none too.
  static void lastTap(std::function<void(std::optional<ZuveziTap>)> done);

  static Future<std::vector<ZuveziSession>> sessions();
  // Confirms finished sessions; nothing is sent for none.
  static Future<Done> handled(const QStringList& ids);
  static Future<Done> uncover(std::int64_t atMillis);
  // Asks the lock core to plan its notifications again ("seintjes").
  static Future<Done> planSignals();
  static Future<std::optional<Moment>> dndFailure();
  static Future<State> setAppTap(bool on, bool strict = false);
  static Future<State> tapInApp(const std::optional<QString>& chosen = std::nullopt);
  static Future<Done> setParentMode(bool on);
  static Future<State> setIslandTimer(bool on);
  static Future<State> setDnd(bool on);
  static Future<State> setRemovalBlock(bool on);
  static Future<State> addRoutine(const Routine& routine);
  static Future<State> changeRoutine(int index, const Routine& routine);
  static Future<State> removeRoutine(int index);
  static Future<State> setRoutineOn(int index, bool on);
  // The executable opens its own picker.
  static Future<State> pickApps();
  static Future<State> chooseApps(const std::set<QString>& apps, const std::map<QString, QString>& names = {});
  static Future<State> chooseSites(const QStringList& domains);
  static Future<State> allow();
  // "ja", "nee" or "open".
  static Future<std::optional<QString>> notifications(bool ask = false);
  // Never under the test marker's rule; only a missing handler gives the
  // default, an error answer fails with ZuveziChannelError.
  static Future<MacChoice> macChoice();
  static Future<std::vector<SlotApp>> macApps();
  static Future<std::optional<ProbeResult>> probe();
  static Future<EmergencyResult> emergencyStop();
  static Future<std::optional<EmergencyPreview>> emergencyPreview();
  static Future<Done> openAtLogin(bool on);
  static Future<State> stepsDone();
};

// Whether this computer's lock is in use: true unless under the test marker.
namespace MacSlot {
bool active();
}

// Set once at start from MacSlot::active; screens read it to choose their
// tablet-like layout.
bool macLockInUse();
void setMacLockInUse(bool inUse);

}  // namespace vamsu::app
