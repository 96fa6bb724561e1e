// A lock that runs on another device, applied to the follow store, and stops
// of the own session reported by other devices.
#include <algorithm>
#include <cmath>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// Mirrors a lock held by another device: the rules turn the stored lead into an answer, which
// decides whether the follow store is filled or cleared and which boundary the activity waits for.
// When that activity ends, the same path runs again, so the state moves on from boundary to
// boundary. Freeing a lead leaves a mark that keeps it from being applied while the mark holds. In
// the other direction, a stop reported elsewhere is put to the tap rules and ends the own session
// unless they hold it locked.
constexpr double day = 86400;
// The follow activity's interval ends at the boundary and lasts this long.
constexpr double followWindow = 960;
// An end reported earlier than this before the boundary is not the boundary.
constexpr double earlyEnd = 30;
// A stop reported from another device may predate the own start this much.
constexpr double stopMargin = 300;
// Freeing a lead while four other sessions are marked pushes out the mark at the front of the
// list, the one added first.
constexpr std::size_t freedLimit = 4;

// The freed marks; a list that is not made only of dictionaries reads as empty.
PrefList freedMarks(const PrefList& stored) {
  for (const PrefValue& entry : stored) {
    if (!entry.is<PrefMap>()) return {};
  }
  return stored;
}

// Callers pass only marks already known to be dictionaries, since the map is dereferenced
// directly. Null means the key is missing or its value is not text.
const std::string* markText(const PrefValue& mark, const char* key) {
  const auto& map = *mark.get<PrefMap>();
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second.get<std::string>();
}

std::optional<Date> markDate(const PrefValue& mark, const char* key) {
  const auto& map = *mark.get<PrefMap>();
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  const PrefDate* d = it->second.get<PrefDate>();
  if (!d) return std::nullopt;
  return fromPrefDate(*d);
}

}  // namespace

std::optional<std::string> ZuveziCore::following() const {
  std::optional<std::string> device = defaults.get(keys::follow);
  // An empty device word counts as following nobody.
  if (device && device->empty()) return std::nullopt;
  return device;
}

std::optional<Lead> ZuveziCore::lead() const {
  const std::optional<QByteArray> data = defaults.get(keys::followSession);
  if (!data) return std::nullopt;
  // With exceptions off, broken JSON becomes a discarded value that is handed to fromJson, so a
  // damaged store does not throw here.
  const Json json = Json::parse(std::string_view(data->constData(), static_cast<std::size_t>(data->size())),
                                nullptr, /*allow_exceptions=*/false);
  return Lead::fromJson(json);
}

void ZuveziCore::follow(const std::optional<Lead>& followed, std::optional<Date> now) {
  if (followed) {
    // A device word or course from outside may hold bytes that are not
    // UTF-8; storing no lead for them would lift a followed lock.
    const std::string text = followed->toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    defaults.set(keys::followSession, QByteArray::fromStdString(text));
  } else {
    defaults.remove(keys::followSession.name);
  }
  applyLead(now);
}

void ZuveziCore::applyLead(std::optional<Date> now) {
  const Date t = now ? *now : trustedNow();
  const std::optional<Lead> l = lead();
  std::optional<Follow> answer;
  if (l) answer = ZuveziRules::follow(*l, t);
  // Comes before the freed ids are read, so an expired mark no longer holds back a lead.
  pruneFreed(t);

  // An own running session goes before a followed one, and a freed lead is not applied. The test
  // of l has to stand before answer, which is only filled when there is a lead.
  if (!defaults.flag(keys::active) && l && answer->live && !followFreedIds().contains(l->id)) {
    if (defaults.get(keys::follow) != l->device) defaults.set(keys::follow, l->device);
    if (answer->locked) {
      // Over the limits a part cannot be shielded; the rest still is.
      FamilyActivitySelection shown = selection();
      if (shown.applicationTokens.size() > shieldLimit) shown.applicationTokens.clear();
      if (shown.webDomainTokens.size() > shieldLimit) shown.webDomainTokens.clear();
      fill(followStoreName, shown);
    } else {
      // A live lead that is not locked right now lifts the shield but keeps the device word, and
      // its next boundary is still planned.
      clear(followStoreName);
    }
    planFollow(answer->next, t);
    return;
  }

  Changes c;
  // The lead itself goes only when it is no longer live. One held back by an own session or a
  // freed mark stays stored, so a later call can still apply it.
  if (answer && !answer->live) c.remove(keys::followSession.name);
  if (defaults.exists(keys::follow.name)) c.remove(keys::follow.name);
  if (!c.empty()) defaults.commit(std::move(c));
  clear(followStoreName);
  planFollow(std::nullopt, t);
}

void ZuveziCore::freeFollow(Date now) {
  if (const std::optional<Lead> l = lead()) {
    PrefList marks;
    // The marks come from a copy, so they can be moved out. An older mark for the same session is
    // skipped, which leaves one mark for it with the new moment.
    for (PrefValue& mark : freedMarks(defaults.list(keys::followFreed))) {
      const std::string* id = markText(mark, "sessie");
      if (id && *id == l->id) continue;
      marks.push_back(std::move(mark));
    }
    PrefMap mark;
    mark.emplace("sessie", l->id);
    mark.emplace("op", toPrefDate(now));
    // The mark holds for a day from the start of the followed session, not from the moment of
    // freeing: freed 20 hours in, it lasts 4 more.
    mark.emplace("tot", toPrefDate(l->start + Seconds(day)));
    marks.emplace_back(std::move(mark));
    if (marks.size() > freedLimit) marks.erase(marks.begin(), marks.end() - freedLimit);
    defaults.set(keys::followFreed, std::move(marks));
  }
  // With the mark stored, this finds the lead freed and clears the follow store; without a lead it
  // clears as well.
  applyLead(now);
}

bool ZuveziCore::forgetFreed(const std::set<std::string>& unlessLive, Date now) {
  const PrefList marks = freedMarks(defaults.list(keys::followFreed));
  PrefList kept;
  for (const PrefValue& mark : marks) {
    const std::string* id = markText(mark, "sessie");
    const std::optional<Date> until = markDate(mark, "tot");
    if (id && unlessLive.contains(*id) && until && *until > now) kept.push_back(mark);
  }
  // The kept marks are a subset of the old ones, so an equal size means nothing was dropped and
  // nothing needs writing.
  if (kept.size() == marks.size()) return false;
  if (kept.empty()) {
    defaults.remove(keys::followFreed.name);
  } else {
    defaults.set(keys::followFreed, std::move(kept));
  }
  return true;
}

void ZuveziCore::pruneFreed(Date now) {
  Changes c;
  if (defaults.exists(keys::followFree.name)) c.remove(keys::followFree.name).remove(keys::followFreeAt.name);
  const PrefList marks = freedMarks(defaults.list(keys::followFreed));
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
  // With nothing to drop there is no write, although this runs on each applyLead.
  if (!c.empty()) defaults.commit(std::move(c));
}

std::vector<ZuveziCore::FollowStop> ZuveziCore::followStops() const {
  std::vector<FollowStop> stops;
  for (const PrefValue& mark : defaults.list(keys::followFreed)) {
    // Skips single entries that are not dictionaries, where freedMarks would discard the whole
    // list.
    if (!mark.is<PrefMap>()) continue;
    const std::string* id = markText(mark, "sessie");
    const std::optional<Date> at = markDate(mark, "op");
    if (id && at) stops.push_back({*id, *at});
  }
  return stops;
}

std::set<std::string> ZuveziCore::followFreedIds() const {
  std::set<std::string> ids;
  for (const FollowStop& stop : followStops()) ids.insert(stop.session);
  return ids;
}

std::optional<std::string> ZuveziCore::sharedSessionId() const { return sharedSessionId(defaults.snapshot()); }

std::optional<std::string> ZuveziCore::sharedSessionId(const Snapshot& stored) const {
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !begun) return std::nullopt;
  if (auto id = stored.get(keys::sessionId)) return id;
  // Without a stored id the start makes one: 1700000000.25 seconds after 1970 gives
  // "tik-1700000000250". Rounding to whole milliseconds keeps floating-point noise out of an id
  // that must match exactly.
  const double ms = std::round(millisSince1970(*begun));
  return "tik-" + std::to_string(static_cast<long long>(ms));
}

bool ZuveziCore::remoteStop(const std::string& id, Date at, Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return false;
  if (sharedSessionId(stored) != id) return false;
  // For a start at 10:00:00 a stop at 9:55:01 is still accepted and one at 9:55:00 is not; an
  // accepted early stop then ends the session at 10:00:00.
  if (!(at > s->start - Seconds(stopMargin))) return false;

  // Where the other device stopped, never before the start nor in the future.
  const Date end = earlier(now, later(s->start, at));
  // Asked before the session ends, and used only afterwards to pause the routine as well.
  const bool routine = routineLock(now).has_value();
  const Decision d = rules(stored).tap(s, end);
  if (d.is<Decision::Locked>()) return false;
  if (const auto* choose = d.get<Decision::Choose>()) {
    finish(end, choose->early, true);
  } else if (const auto* stop = d.get<Decision::Stop>()) {
    finish(end, stop->early, true);
  } else if (d.is<Decision::Undo>()) {
    finish(end, true, false);
  } else {
    finish(end, false, true);
  }

  Changes c;
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults.commit(std::move(c));
  if (routine) {
    pauseRoutines(now);
    settle(now, false);
  }
  return true;
}

void ZuveziCore::planFollow(std::optional<Date> next, Date now) {
  const std::optional<Date> armed = defaults.get(keys::followNext);
  if (armed == next) {
    if (!next) return;
    // The activity table does not outlive the process: arm it again when it
    // is gone.
    const std::vector<std::string> running = activities();
    // The stored boundary alone does not prove that the activity runs, so only both together allow
    // an early return.
    if (std::find(running.begin(), running.end(), followName) != running.end()) return;
  }
  if (armed) defaults.remove(keys::followNext.name);
  stopActivity(followName);
  if (!next) return;
  defaults.set(keys::followNext, *next);
  arm(followName, *next - Seconds(followWindow), *next, now);
}

void ZuveziCore::followEnded(Date now) {
  const std::optional<Date> boundary = defaults.get(keys::followNext);
  if (!boundary) return;
  if (now < *boundary - Seconds(earlyEnd)) return;
  // Removed before applying, so that planFollow does not take the passed boundary for one already
  // armed.
  defaults.remove(keys::followNext.name);
  // An end that comes 20 seconds early is judged at the boundary itself, so the rules answer for
  // the state from there on.
  applyLead(later(*boundary, now));
}

}  // namespace vamsu::lock
