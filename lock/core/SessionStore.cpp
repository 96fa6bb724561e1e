// Rebuilding the running session and its rules from the lock preferences.
#include "lock/core/SessionStore.h"

#include <algorithm>
#include <cmath>

#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// Dates in the break list may be stored as a fraction or as a whole number, so both types are
// read. A value that holds neither gives none, and breaks() then skips the entry it belongs to.
std::optional<double> number(const PrefValue& value) {
  if (const double* d = value.get<double>()) return *d;
  if (const std::int64_t* i = value.get<std::int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

// The shortest block a session runs; the longest block a release rule of
// the defaults turns into.
constexpr std::int64_t shortestBlock = 15;
constexpr std::int64_t longestReleaseBlock = 780;

}  // namespace

SessionStore::SessionStore(ZuveziDefaults& defaults) : defaults_(defaults) {}

std::optional<Date> SessionStore::start() const { return defaults_.get(keys::start); }
std::optional<Date> SessionStore::stopAsked() const { return defaults_.get(keys::stopRequest); }
std::optional<Date> SessionStore::partStart() const { return defaults_.get(keys::partStart); }

std::optional<Session> SessionStore::session() const { return session(defaults_.snapshot()); }
std::vector<Break> SessionStore::breaks() const { return breaks(defaults_.snapshot()); }
ZuveziRules SessionStore::planRules() const { return planRules(defaults_.snapshot()); }
ZuveziRules SessionStore::rules() const { return rules(defaults_.snapshot()); }

std::optional<Session> SessionStore::session(const Snapshot& stored) {
  if (!stored.flag(keys::active)) return std::nullopt;
  const std::optional<Date> begun = stored.get(keys::start);
  if (!begun) return std::nullopt;

  Session session;
  session.start = *begun;
  session.stopAskedAt = stored.get(keys::stopRequest);
  // Sessions of versions before the lock could be switched within a session
  // were always locked, from their start, and fixed.
  if (!stored.exists(keys::locked.name)) {
    // The start also counts as the last tap. The early return leaves soft, strict, breaks and
    // table as a new Session has them, whatever their keys hold.
    session.lockedAt = *begun;
    session.lastTap = *begun;
    session.lastTapKind = TapKind::start;
    session.fixed = true;
    return session;
  }
  // Only a set locked flag fills lockedAt. A lock without a stored time counts from the session's
  // start.
  if (stored.flag(keys::locked)) session.lockedAt = stored.get(keys::lockedSince).value_or(*begun);
  session.lastTap = stored.get(keys::lastTapAt);
  if (const auto kind = stored.get(keys::lastTapKind)) session.lastTapKind = tapKindFromRaw(*kind);
  // Only the source "tik", which Taps::tap passes on, makes this true; "app" or a missing source
  // gives false.
  session.startedByTap = stored.get(keys::source) == "tik";
  session.appStart = stored.get(keys::appStart);
  session.soft = stored.flag(keys::sessionSoft);
  session.strict = stored.flag(keys::sessionStrict);
  session.fixed = stored.flag(keys::sessionFixed);
  session.breaks = breaks(stored);
  session.table = stored.flag(keys::sessionTable);
  return session;
}

std::vector<Break> SessionStore::breaks(const Snapshot& stored) {
  std::vector<Break> list;
  for (const PrefValue& entry : stored.list(keys::sessionBreaks)) {
    const PrefList* pair = entry.get<PrefList>();
    if (!pair || pair->size() != 2) continue;
    const std::optional<double> from = number((*pair)[0]);
    const std::optional<double> until = number((*pair)[1]);
    // Written as a negated comparison so that a NaN is dropped as well; until <= from would let it
    // through. An entry such as [100, 100] lasts no time and is skipped.
    if (!from || !until || !(*until > *from)) continue;
    list.push_back({dateFromSeconds(*from), dateFromSeconds(*until)});
  }
  return list;
}

void SessionStore::saveBreaks(const std::vector<Break>& list) {
  Changes c;
  breaksChanges(list, c);
  defaults_.commit(std::move(c));
}

// Only fills the change set; nothing is stored until the caller commits it. The order of the
// breaks is kept.
void SessionStore::breaksChanges(const std::vector<Break>& list, Changes& changes) {
  PrefList stored;
  for (const Break& b : list) {
    if (!(b.until > b.from)) continue;
    PrefList pair;
    pair.emplace_back(secondsSince1970(b.from));
    pair.emplace_back(secondsSince1970(b.until));
    stored.emplace_back(std::move(pair));
  }
  // Also reached when the loop dropped each break, so a list of only zero-length breaks clears the
  // key instead of leaving the old list in place.
  if (stored.empty()) {
    changes.remove(keys::sessionBreaks.name);
  } else {
    changes.set(keys::sessionBreaks, std::move(stored));
  }
}

ZuveziRules SessionStore::planRules(const Snapshot& stored) {
  const std::int64_t chosenBlock = stored.integer(keys::planBlock);
  // Zero or less means no block. A chosen 10 becomes 15, and 50 stays 50.
  const std::int64_t block = chosenBlock > 0 ? std::max(shortestBlock, chosenBlock) : 0;
  End end(stored.get(keys::planEndKind).value_or(std::string()), stored.integer(keys::planEndMinutes));

  // A next session never frees the apps half-way: a release after m minutes
  // becomes a stop after m minutes, in one block of about that length.
  if (end.isRelease()) {
    const std::int64_t minutes = end.minutes();
    end = End::stop(minutes);
    // A release after 5 minutes gets a block of 15 and one after 900 a block of 780, while the end
    // made above still takes the unclamped minutes.
    const std::int64_t released = std::clamp(minutes, shortestBlock, longestReleaseBlock);
    // When the clamped length equals the chosen block, the code goes on below, so a pause the user
    // chose for that block is kept instead of the derived one.
    if (released != block) return ZuveziRules(released, ZuveziRules::pauseFor(released), end);
  }

  std::int64_t pause = 0;
  // Without a block there is no pause either, even if one is stored. With a block, a chosen pause
  // above zero goes before the derived one.
  if (block > 0) {
    const std::int64_t chosenPause = stored.integer(keys::planPause);
    pause = chosenPause > 0 ? chosenPause : ZuveziRules::pauseFor(block);
  }
  return ZuveziRules(block, pause, end);
}

ZuveziRules SessionStore::rules(const Snapshot& stored) {
  if (!stored.flag(keys::active)) return planRules(stored);

  // A session keeps its own length once it has one; before that it runs on
  // the planned one.
  std::int64_t block = 0;
  std::int64_t pause = 0;
  // Asks whether the key exists, not what it holds: a stored 0 means this session has no block and
  // must not fall back to the planned length.
  if (stored.exists(keys::sessionBlock.name)) {
    const std::int64_t n = stored.integer(keys::sessionBlock);
    if (n >= 1) {
      block = std::max(shortestBlock, n);
      // A session with a block has at least one minute of pause: a stored block of 10 with pause 0
      // gives 15 and 1.
      pause = std::max<std::int64_t>(1, stored.integer(keys::sessionPause));
    }
  } else {
    const ZuveziRules planned = planRules(stored);
    block = planned.blockMinutes();
    pause = planned.pauseMinutes();
  }
  // The end comes from the session's own keys, even when block and pause were borrowed from the
  // plan above.
  const End end(stored.get(keys::sessionEndKind).value_or(std::string()),
                stored.integer(keys::sessionEndMinutes));
  return ZuveziRules(block, pause, end);
}

std::optional<Date> SessionStore::choiceAt() const { return choiceAt(defaults_.snapshot()); }

std::optional<Date> SessionStore::choiceAt(const Snapshot& stored) {
  // A choice left by an earlier session has another id and is ignored. Two missing ids compare
  // equal, so a session without an id can still have its choice.
  if (stored.get(keys::choiceSession) != stored.get(keys::sessionId)) return std::nullopt;
  return stored.get(keys::choiceAt);
}

std::optional<std::string> SessionStore::sharedSessionId() const { return sharedSessionId(defaults_.snapshot()); }

std::optional<std::string> SessionStore::sharedSessionId(const Snapshot& stored) {
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !begun) return std::nullopt;
  if (auto id = stored.get(keys::sessionId)) return id;
  // The id is derived from the start, so each call gives the same one while the start stays:
  // 1700000000.25 seconds becomes "tik-1700000000250". The cast keeps decimals out of the text.
  const double ms = std::round(millisSince1970(*begun));
  return "tik-" + std::to_string(static_cast<long long>(ms));
}

void SessionStore::freezeChanges(const Snapshot& stored, Changes& changes) {
  // A length that is already stored is not overwritten, so freezing twice changes nothing.
  if (!stored.flag(keys::active) || stored.exists(keys::sessionBlock.name)) return;
  const ZuveziRules planned = rules(stored);
  changes.set(keys::sessionBlock, planned.blockMinutes()).set(keys::sessionPause, planned.pauseMinutes());
}

// Must run before the new defaults are written: the length is borrowed from the plan as it stands
// in this snapshot.
void SessionStore::freezeSessionLength() {
  Changes changes;
  freezeChanges(defaults_.snapshot(), changes);
  defaults_.commit(std::move(changes));
}

// Leaves the commit to the caller, so these removals can share one write with other changes. The
// active flag is set to false after them, not removed.
void SessionStore::clearSession(Changes& changes) {
  for (const std::string_view name : keys::finishRemoves) changes.remove(name);
  changes.set(keys::active, false);
}

}  // namespace vamsu::lock
