#pragma once

#include <QFutureInterface>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "lock/core/LockPlanning.h"

namespace vamsu::lock::testing {

// One call of the planning with its arguments, in the order they were given.
struct PlanningCall {
  using Argument = std::variant<bool, std::int64_t, Date, std::string>;
  std::string name;
  std::vector<Argument> arguments;
  bool operator==(const PlanningCall&) const = default;
};

inline void PrintTo(const PlanningCall& call, std::ostream* out) {
  *out << call.name << "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) *out << ", ";
    std::visit(
        [out](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Date>) {
            *out << std::fixed << secondsSince1970(value) << "s";
          } else if constexpr (std::is_same_v<T, std::string>) {
            *out << '"' << value << '"';
          } else if constexpr (std::is_same_v<T, bool>) {
            *out << (value ? "true" : "false");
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
  std::vector<Date> routineAsked;
  std::function<std::optional<RoutineLock>(Date)> routine;
  std::optional<Date> nextBegin;
  bool followRuns = false;

  void stopMonitoring() override { note("stopMonitoring", {}); }
  void markPlanned() override { note("markPlanned", {}); }
  void scheduleBlock(std::int64_t n, Date start, Date now) override { note("scheduleBlock", {n, start, now}); }
  void scheduleCap(Date start, Date now) override { note("scheduleCap", {start, now}); }
  void scheduleEnd(Date now) override { note("scheduleEnd", {now}); }
  void ensureScheduled(Date now) override { note("ensureScheduled", {now}); }
  void scheduleBreakEnd(Date now) override { note("scheduleBreakEnd", {now}); }
  void scheduleFollow(Date boundary, Date now) override { note("scheduleFollow", {boundary, now}); }
  bool followScheduled() override {
    note("followScheduled", {});
    return followRuns;
  }
  void fillFollow(const std::optional<FamilyActivitySelection>& selection) override {
    note("fillFollow", {selection ? std::string(selection->toJson().constData()) : std::string("none")});
  }
  void settle(bool session, Date now) override { note("settle", {session, now}); }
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
    QFutureInterface<void> done(QFutureInterfaceBase::Started);
    done.reportFinished();
    return done.future();
  }
  void stopActivity(std::string_view name) override { note("stopActivity", {std::string(name)}); }
  void removePendingNotice(std::string_view id) override { note("removePendingNotice", {std::string(id)}); }

  // The calls made since the last look, and forgets them.
  std::vector<PlanningCall> take() { return std::exchange(calls, {}); }

 private:
  void note(std::string name, std::vector<PlanningCall::Argument> arguments) {
    calls.push_back({std::move(name), std::move(arguments)});
  }
};

}  // namespace vamsu::lock::testing
