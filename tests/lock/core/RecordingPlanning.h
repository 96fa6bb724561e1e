/*
 * Replaces the lock planning in tests of the engine, so that they can check what the engine asked
 * for and in which order, with nothing really scheduled. An override notes its name and arguments
 * in `calls`, apart from routineLock, and answers from fields the test fills in beforehand.
 * Starting and stopping activities also keeps up a small set of running names, which activities()
 * reports back. A test sets the answers, lets the engine work, then compares the outcome of take()
 * or named() with the calls it expects; PrintTo makes a mismatch readable.
 */
#pragma once

#include <QFutureInterface>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <algorithm>
#include <set>

#include "lock/core/LockPlanning.h"
#include "lock/screentime/DeviceActivity.h"
#include "lock/screentime/FamilyActivitySelection.h"
#include "platform/json/Json.h"

namespace vamsu::lock::testing {

// One call of the planning with its arguments, in the order they were given.
struct PlanningCall {
  using Argument = std::variant<bool, std::int64_t, Date, std::string, FamilyActivitySelection, DeviceActivitySchedule>;
  // The name of the method called, except for the settle overload that starts with a Date, which
  // is noted as "settleAll".
  std::string name;
  // Two arguments are equal only if they hold the same type as well as the same value: `true` and
  // the number 1 differ.
  std::vector<Argument> arguments;
  bool operator==(const PlanningCall&) const = default;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the namespace of
// PlanningCall. A call reads like `settle(true, 1700000000.000000s)`.
inline void PrintTo(const PlanningCall& call, std::ostream* out) {
  *out << call.name << "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) *out << ", ";
    std::visit(
        [out](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          // Without std::fixed a stream's default six digits would show 1700000000 as 1.7e+09, and
          // moments close together would look alike.
          if constexpr (std::is_same_v<T, Date>) {
            *out << std::fixed << secondsSince1970(value) << "s";
          } else if constexpr (std::is_same_v<T, std::string>) {
            *out << '"' << value << '"';
          } else if constexpr (std::is_same_v<T, bool>) {
            *out << (value ? "true" : "false");
          } else if constexpr (std::is_same_v<T, FamilyActivitySelection>) {
            *out << value.toJson().toStdString();
          } else if constexpr (std::is_same_v<T, DeviceActivitySchedule>) {
            // Writes a date only if the components hold more than a time of day, and "-" for a
            // field that is not set: hour 9 and minute 30 alone give "9:30:-".
            const auto part = [out](const DateComponents& c) {
              const auto field = [out](const std::optional<std::int64_t>& f) {
                if (f) {
                  *out << *f;
                } else {
                  *out << "-";
                }
              };
              if (!c.isTimeOfDay()) {
                field(c.year), *out << "-", field(c.month), *out << "-", field(c.day), *out << " ";
              }
              field(c.hour), *out << ":", field(c.minute), *out << ":", field(c.second);
              // Only the plus needs adding, as a negative number brings its own sign: 3600 gives
              // "UTC+3600s" and -3600 gives "UTC-3600s".
              if (c.utcOffset) *out << " UTC" << (*c.utcOffset >= 0 ? "+" : "") << *c.utcOffset << "s";
            };
            part(value.intervalStart);
            *out << " .. ";
            part(value.intervalEnd);
          } else {
            *out << value;
          }
        },
        call.arguments[i]);
  }
  *out << ")";
}

// The lock planning as the engine sees it, recording every call in order.
// The questions it answers come from the test; `routineLock` is asked by the
// trusted clock as well, so its questions are kept apart from the calls.
class RecordingPlanning final : public LockPlanning {
 public:
  std::vector<PlanningCall> calls;
  // Not emptied by take(), so it keeps growing for as long as the object lives.
  std::vector<Date> routineAsked;
  // Left empty, there is no routine lock at any moment.
  std::function<std::optional<RoutineLock>(Date)> routine;
  std::optional<Date> nextBegin;
  // The running activities, as armed and stopped through this planning.
  std::set<std::string> running;
  // A refused start is still recorded, but does not enter `running`.
  bool refuseMonitoring = false;
  // What shielded() answers. fill() and clear() leave it as it is, so a test that needs their
  // effect sets it itself.
  Shielded shieldedNow;
  Json routines = Json::object();
  // The planning task a run hands back; none: one that has already ended.
  std::function<QFuture<void>()> planningRun;

  void stopMonitoring() override {
    note("stopMonitoring", {});
    // Takes away only names that begin with "vamsu."; any other activity keeps running until
    // stopActivity() names it.
    std::erase_if(running, [](const std::string& name) { return name.starts_with("vamsu."); });
  }
  void markPlanned() override { note("markPlanned", {}); }
  // The schedule methods are only noted; they add nothing to `running`, which startMonitoring()
  // alone fills.
  void scheduleBlock(std::int64_t n, Date start, Date now) override { note("scheduleBlock", {n, start, now}); }
  void scheduleCap(Date start, Date now) override { note("scheduleCap", {start, now}); }
  void scheduleEnd(Date now) override { note("scheduleEnd", {now}); }
  void ensureScheduled(Date now) override { note("ensureScheduled", {now}); }
  void settle(bool session, Date now) override { note("settle", {session, now}); }
  // Noted under another name, so that named("settle") does not mix the two overloads.
  void settle(Date now, bool signal) override { note("settleAll", {now, signal}); }
  void pauseRoutines(Date now) override { note("pauseRoutines", {now}); }
  std::optional<Date> nextRoutineBegin(Date after) override {
    note("nextRoutineBegin", {after});
    return nextBegin;
  }
  std::optional<RoutineLock> routineLock(Date now) override {
    routineAsked.push_back(now);
    return routine ? routine(now) : std::nullopt;
  }
  void cancelSignals() override { note("cancelSignals", {}); }
  QFuture<void> nextPlanning() override {
    note("nextPlanning", {});
    if (planningRun) return planningRun();
    // A future that is finished before it is handed out, so whoever waits on it goes on at once.
    QFutureInterface<void> done(QFutureInterfaceBase::Started);
    done.reportFinished();
    return done.future();
  }
  void syncRoutineSchedules(bool deep) override { note("syncRoutineSchedules", {deep}); }
  Json routineState(Date now) override {
    note("routineState", {now});
    return routines;
  }
  void fill(std::string_view store, const FamilyActivitySelection& selection) override {
    // The view is copied into a string, since the record may outlive the text it points to.
    note("fill", {std::string(store), selection});
  }
  void clear(std::string_view store) override { note("clear", {std::string(store)}); }
  Shielded shielded() override {
    note("shielded", {});
    return shieldedNow;
  }
  bool startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule) override {
    note("startMonitoring", {std::string(name), schedule});
    if (refuseMonitoring) return false;
    // A set: starting a name that already runs leaves one entry, although both calls are recorded.
    running.insert(std::string(name));
    return true;
  }
  std::vector<std::string> activities() override {
    note("activities", {});
    // Sorted by name, not in the order of starting.
    return {running.begin(), running.end()};
  }
  void stopActivity(std::string_view name) override {
    note("stopActivity", {std::string(name)});
    running.erase(std::string(name));
  }
  void removePendingNotice(std::string_view id) override { note("removePendingNotice", {std::string(id)}); }

  // The calls made since the last look, and forgets them.
  std::vector<PlanningCall> take() { return std::exchange(calls, {}); }
  // The calls of one name since the last look.
  std::vector<PlanningCall> named(std::string_view name) const {
    // Leaves `calls` untouched, so several names can be looked up before take() empties the list.
    std::vector<PlanningCall> found;
    for (const PlanningCall& call : calls) {
      if (call.name == name) found.push_back(call);
    }
    return found;
  }

 private:
  // The overrides note a call before they act or answer, so one that is refused, or whose answer
  // is empty, keeps its place in the order.
  void note(std::string name, std::vector<PlanningCall::Argument> arguments) {
    calls.push_back({std::move(name), std::move(arguments)});
  }
};

}  // namespace vamsu::lock::testing
