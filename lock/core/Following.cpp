// A lock that runs on another device, applied to the follow store, and stops
// of the own session reported by other devices.
#include "lock/core/Following.h"

#include <algorithm>
#include <cmath>

#include "lock/core/LockNames.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/Selection.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/TrustedTime.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// Keeps the local shield in step with a lock on another device. The lead is stored as JSON, and
// each call to applyLead derives the follow store, the device word and the next boundary from it
// again, so callers change the stored keys first and then apply. The follow activity closes the
// loop: its end leads back to applyLead, which plans the next one. Reported stops of the own
// session take a separate path, which reads the session through SessionStore and ends it through
// SessionEnd. Shielding and activities go through PlanningLink.
constexpr double day = 86400;
// The follow activity's interval ends at the boundary and lasts this long.
constexpr double followWindow = 960;
// An end reported earlier than this before the boundary is not the boundary.
constexpr double earlyEnd = 30;
// A stop reported from another device may predate the own start this much.
constexpr double stopMargin = 300;
// Keeps the stored list short: a fifth mark makes freeFollow drop the first in the list.
constexpr std::size_t freedLimit = 4;

// The freed marks; a list that is not made only of dictionaries reads as empty.
PrefList freedMarks(const PrefList& stored) {
  for (const PrefValue& entry : stored) {
    if (!entry.is<PrefMap>()) return {};
  }
  return stored;
}

// The mark has to be a dictionary, which callers make sure of first. The returned pointer refers
// into the mark and lasts only as long as it does.
const std::string* markText(const PrefValue& mark, const char* key) {
  const auto& map = *mark.get<PrefMap>();
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second.get<std::string>();
}

// A missing key and a value of another type both give no date, and such a mark counts as expired
// when the marks are pruned.
std::optional<Date> markDate(const PrefValue& mark, const char* key) {
  const auto& map = *mark.get<PrefMap>();
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  const PrefDate* d = it->second.get<PrefDate>();
  if (!d) return std::nullopt;
  return fromPrefDate(*d);
}

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

Following::Following(ZuveziDefaults& defaults, TrustedTime& trusted, Selection& selection, SessionEnd& ending,
                     PlanningLink& planning)
    : defaults_(defaults), trusted_(trusted), selection_(selection), ending_(ending), planning_(planning) {}

std::optional<std::string> Following::following() const {
  std::optional<std::string> device = defaults_.get(keys::follow);
  // Empty text is read the same way as a missing key.
  if (device && device->empty()) return std::nullopt;
  return device;
}

std::optional<Lead> Following::lead() const {
  const std::optional<QByteArray> data = defaults_.get(keys::followSession);
  if (!data) return std::nullopt;
  // The view borrows the bytes of data, which stays alive through the parse. Unreadable JSON gives
  // a discarded value instead of an exception.
  const Json json = Json::parse(std::string_view(data->constData(), static_cast<std::size_t>(data->size())),
                                nullptr, /*allow_exceptions=*/false);
  return Lead::fromJson(json);
}

void Following::follow(const std::optional<Lead>& followed, std::optional<Date> now) {
  if (followed) {
    // A device word or course from outside may hold bytes that are not
    // UTF-8; storing no lead for them would lift a followed lock.
    const std::string text = followed->toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    defaults_.set(keys::followSession, QByteArray::fromStdString(text));
  } else {
    defaults_.remove(keys::followSession.name);
  }
  // Applies at once, so the shield does not lag behind the stored lead, also when that lead has
  // just been removed.
  applyLead(now);
}

void Following::applyLead(std::optional<Date> now) {
  const Date t = now ? *now : trusted_.trustedNow();
  const std::optional<Lead> l = lead();
  std::optional<Follow> answer;
  if (l) answer = ZuveziRules::follow(*l, t);
  // Expired marks are dropped first, as the freed ids checked below are read from the stored list.
  pruneFreed(t);

  // Three things hold back a lead: an own active session, an answer that is not live, and a freed
  // mark for the same id. The order matters, since answer has a value only when l has one.
  if (!defaults_.flag(keys::active) && l && answer->live && !followFreedIds().contains(l->id)) {
    // Written only when the device word differs, which spares a write on repeated calls.
    if (defaults_.get(keys::follow) != l->device) defaults_.set(keys::follow, l->device);
    if (answer->locked) {
      // Over the limits a part cannot be shielded; the rest still is.
      FamilyActivitySelection shown = selection_.selection();
      // Changes only the local copy; a list of exactly shieldLimit tokens is kept, and one more
      // empties it.
      if (shown.applicationTokens.size() > shieldLimit) shown.applicationTokens.clear();
      if (shown.webDomainTokens.size() > shieldLimit) shown.webDomainTokens.clear();
      planning_.fill(names::followStoreName, shown);
    } else {
      planning_.clear(names::followStoreName);
    }
    planFollow(answer->next, t);
    return;
  }

  Changes c;
  // A lead that is merely held back stays stored and can be applied once the own session has
  // ended; only one that is no longer live is removed.
  if (answer && !answer->live) c.remove(keys::followSession.name);
  if (defaults_.exists(keys::follow.name)) c.remove(keys::follow.name);
  if (!c.empty()) defaults_.commit(std::move(c));
  planning_.clear(names::followStoreName);
  // Passing no boundary forgets the armed one and stops its activity.
  planFollow(std::nullopt, t);
}

void Following::freeFollow(Date now) {
  if (const std::optional<Lead> l = lead()) {
    PrefList marks;
    for (PrefValue& mark : freedMarks(defaults_.list(keys::followFreed))) {
      const std::string* id = markText(mark, "sessie");
      // Freeing the same session twice replaces its mark and moves it to the end of the list, so
      // it does not use up a second place.
      if (id && *id == l->id) continue;
      marks.push_back(std::move(mark));
    }
    PrefMap mark;
    mark.emplace("sessie", l->id);
    mark.emplace("op", toPrefDate(now));
    // Counted from the followed session's start: one begun at 8:00 and freed at 20:00 is marked
    // until 8:00 the next morning.
    mark.emplace("tot", toPrefDate(l->start + Seconds(day)));
    marks.emplace_back(std::move(mark));
    if (marks.size() > freedLimit) marks.erase(marks.begin(), marks.end() - freedLimit);
    defaults_.set(keys::followFreed, std::move(marks));
  }
  applyLead(now);
}

bool Following::forgetFreed(const std::set<std::string>& unlessLive, Date now) {
  const PrefList marks = freedMarks(defaults_.list(keys::followFreed));
  PrefList kept;
  for (const PrefValue& mark : marks) {
    const std::string* id = markText(mark, "sessie");
    const std::optional<Date> until = markDate(mark, "tot");
    // A mark stays only when its session is in the set and its end lies after now; one that ends
    // exactly at now goes.
    if (id && unlessLive.contains(*id) && until && *until > now) kept.push_back(mark);
  }
  if (kept.size() == marks.size()) return false;
  if (kept.empty()) {
    defaults_.remove(keys::followFreed.name);
  } else {
    defaults_.set(keys::followFreed, std::move(kept));
  }
  return true;
}

void Following::pruneFreed(Date now) {
  Changes c;
  if (defaults_.exists(keys::followFree.name)) c.remove(keys::followFree.name).remove(keys::followFreeAt.name);
  const PrefList marks = freedMarks(defaults_.list(keys::followFreed));
  PrefList kept;
  for (const PrefValue& mark : marks) {
    const std::optional<Date> until = markDate(mark, "tot");
    if (until && *until > now) kept.push_back(mark);
  }
  if (kept.size() != marks.size()) {
    if (kept.empty()) {
      c.remove(keys::followFreed.name);
    } else {
      c.set(keys::followFreed, std::move(kept));
    }
  }
  // Both clean-ups share one commit, which is left out when neither found anything.
  if (!c.empty()) defaults_.commit(std::move(c));
}

std::vector<Following::FollowStop> Following::followStops() const {
  std::vector<FollowStop> stops;
  // Reads the list entry by entry, so one that is not a dictionary costs only itself, and a mark
  // without an id or moment is passed over.
  for (const PrefValue& mark : defaults_.list(keys::followFreed)) {
    if (!mark.is<PrefMap>()) continue;
    const std::string* id = markText(mark, "sessie");
    const std::optional<Date> at = markDate(mark, "op");
    if (id && at) stops.push_back({*id, *at});
  }
  return stops;
}

std::set<std::string> Following::followFreedIds() const {
  std::set<std::string> ids;
  for (const FollowStop& stop : followStops()) ids.insert(stop.session);
  return ids;
}

bool Following::remoteStop(const std::string& id, Date at, Date now) {
  // An overdue session is ended first, so a late report does not end it a second time.
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return false;
  if (SessionStore::sharedSessionId(stored) != id) return false;
  // The comparison is strict: 299 seconds before the start still passes, 300 does not.
  if (!(at > s->start - Seconds(stopMargin))) return false;

  // Where the other device stopped, never before the start nor in the future.
  const Date end = earlier(now, later(s->start, at));
  const bool routine = planning_.routineLock(now).has_value();
  // The rules judge the tap at the moment of the remote stop, not at now, so a report that arrives
  // late is treated by what held back then.
  const Decision d = SessionStore::rules(stored).tap(s, end);
  if (d.is<Decision::Locked>()) return false;
  // Where a tap would offer a choice, the session ends without asking.
  if (const auto* choose = d.get<Decision::Choose>()) {
    ending_.finish(end, choose->early, true);
  } else if (const auto* stop = d.get<Decision::Stop>()) {
    ending_.finish(end, stop->early, true);
  } else if (d.is<Decision::Undo>()) {
    ending_.finish(end, true, false);
  } else {
    ending_.finish(end, false, true);
  }

  Changes c;
  // Choice marks that belonged to the ended session would otherwise stay behind.
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults_.commit(std::move(c));
  // The routine lock is paused too, as ending only the session would leave that lock in force.
  if (routine) {
    planning_.pauseRoutines(now);
    planning_.settle(now, false);
  }
  return true;
}

void Following::planFollow(std::optional<Date> next, Date now) {
  const std::optional<Date> armed = defaults_.get(keys::followNext);
  if (armed == next) {
    // Nothing armed and nothing wanted: there is no activity to stop.
    if (!next) return;
    // The activity table does not outlive the process: arm it again when it
    // is gone.
    const std::vector<std::string> running = planning_.activities();
    if (std::find(running.begin(), running.end(), names::followName) != running.end()) return;
  }
  // The old boundary and its activity go before the new ones are set, so a change of boundary does
  // not leave the earlier activity running.
  if (armed) defaults_.remove(keys::followNext.name);
  planning_.stopActivity(names::followName);
  if (!next) return;
  defaults_.set(keys::followNext, *next);
  planning_.arm(names::followName, *next - Seconds(followWindow), *next, now);
}

void Following::followEnded(Date now) {
  const std::optional<Date> boundary = defaults_.get(keys::followNext);
  if (!boundary) return;
  if (now < *boundary - Seconds(earlyEnd)) return;
  // If the old boundary stayed stored, planFollow could find it equal to the next one and leave
  // the activity unarmed.
  defaults_.remove(keys::followNext.name);
  // For a boundary at 12:00:00, a call at 11:59:20 is ignored above, one at 11:59:40 is judged as
  // 12:00:00, and one at 12:03:00 at its own time.
  applyLead(later(*boundary, now));
}

}  // namespace vamsu::lock
