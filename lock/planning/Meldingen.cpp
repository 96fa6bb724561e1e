/*
 * Reads permission and pending requests from the notification centre and drops reminders when new
 * requests would exceed the budget. The centre answers through callbacks, which `awaitCenter`
 * turns into return values, so callers wait for the answer.
 */
#include "lock/planning/Meldingen.h"

#include <algorithm>
#include <set>

#include "lock/rules/Moments.h"
#include "platform/notifications/AwaitCenter.h"

namespace vamsu::lock {
namespace {

using Pending = std::vector<PendingNotification>;
using Done = std::function<void(Pending)>;

NotificationAuthorization readStatus(NotificationCenter& center) {
  return awaitCenter<NotificationAuthorization>(
      center, [](NotificationCenter& c, std::function<void(NotificationAuthorization)> done) {
        c.authorization(std::move(done));
      });
}

}  // namespace

Date Meldingen::fireDate(const PendingNotification& request) {
  // A request without a moment sorts as the latest, which makes such a reminder the first to be
  // dropped.
  return request.due ? dateFromSeconds(*request.due) : distantFuture();
}

void Meldingen::makeRoom(NotificationCenter& center, std::int64_t n, const std::vector<std::string>& replacing) {
  const std::set<std::string> replaced(replacing.begin(), replacing.end());
  const Pending pending =
      awaitCenter<Pending>(center, [](NotificationCenter& c, Done done) { c.pending(std::move(done)); });
  std::int64_t kept = 0;
  std::vector<const PendingNotification*> candidates;
  for (const PendingNotification& request : pending) {
    // A replaced request gives its place to its successor, so it neither counts nor becomes a
    // candidate.
    if (replaced.contains(request.id)) continue;
    ++kept;
    if (request.id.starts_with(reminderPrefix)) candidates.push_back(&request);
  }
  // With 63 kept and 3 to add, 63 + 3 - 64 = 2, so the two latest reminders go; with 60 kept the
  // result is -1 and nothing is removed.
  const std::int64_t excess = kept + n - budget;
  if (excess <= 0 || candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto* a, const auto* b) { return fireDate(*a) > fireDate(*b); });
  std::vector<std::string> drop;
  for (std::size_t i = 0; i < candidates.size() && static_cast<std::int64_t>(i) < excess; ++i) {
    drop.push_back(candidates[i]->id);
  }
  onCenter(center, [drop = std::move(drop)](NotificationCenter& c) { c.removePending(drop); });
}

std::string Meldingen::text(NotificationAuthorization status) {
  switch (status) {
    case NotificationAuthorization::authorized:
    case NotificationAuthorization::provisional:
    case NotificationAuthorization::ephemeral:
      return "ja";
    case NotificationAuthorization::denied:
      return "nee";
    // Leaves the switch for "open", so an undecided permission is not reported as a refusal.
    case NotificationAuthorization::notDetermined:
      break;
  }
  return "open";
}

std::string Meldingen::status(NotificationCenter& center) { return text(readStatus(center)); }

// Provisional and ephemeral permission count as allowed; an undecided one does not.
bool Meldingen::allowed(NotificationCenter& center) { return text(readStatus(center)) == "ja"; }

}  // namespace vamsu::lock
