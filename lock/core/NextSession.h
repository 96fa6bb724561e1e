#pragma once

#include <optional>
#include <string>

#include "lock/core/ZuveziDefaults.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

// A course or a task as the app side names it; either half may be missing.
struct IdAndName {
  std::optional<std::string> id;
  std::optional<std::string> name;
  bool operator==(const IdAndName&) const = default;
};

// The course and task of the next session, as the app side suggests them
// ("zuvezi.voorstel.", "zuvezi.standaard." and "zuvezi.plan.taak." keys).
// Safe from any thread: the notification planning reads the plan.
class NextSession {
 public:
  using Snapshot = ZuveziDefaults::Snapshot;

  explicit NextSession(ZuveziDefaults& defaults);
  NextSession(const NextSession&) = delete;
  NextSession& operator=(const NextSession&) = delete;

  void suggest(std::optional<std::string> id, std::optional<std::string> name,
               std::optional<Date> until, std::optional<std::string> fallbackId,
               std::optional<std::string> fallbackName);
  // Without an until the task holds until the coming local midnight.
  void setPlanTask(std::optional<std::string> id, std::optional<std::string> name,
                   std::optional<Date> until, Date now);
  // The suggested course while its time holds; none without an until.
  std::optional<IdAndName> chosenCourse(Date now) const;
  // The suggestion while it holds (or when it has no end), else the fallback.
  IdAndName planCourse(Date now) const;
  IdAndName planTask(Date now) const;

  static IdAndName planCourse(const Snapshot& stored, Date now);
  static IdAndName planTask(const Snapshot& stored, Date now);

 private:
  ZuveziDefaults& defaults_;
};

}  // namespace vamsu::lock
