// Rebuilding the running session and its rules from the lock preferences.
#include <algorithm>
#include <cmath>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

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

std::optional<Date> ZuveziCore::start() const { return defaults.get(keys::start); }
std::optional<Date> ZuveziCore::stopAsked() const { return defaults.get(keys::stopRequest); }
std::optional<Date> ZuveziCore::partStart() const { return defaults.get(keys::partStart); }

std::optional<Session> ZuveziCore::session() const {
  if (!defaults.flag(keys::active)) return std::nullopt;
  const std::optional<Date> begun = start();
  if (!begun) return std::nullopt;

  Session session;
  session.start = *begun;
  session.stopAskedAt = stopAsked();
  // Sessions of versions before the lock could be switched within a session
  // were always locked, from their start, and fixed.
  if (!defaults.exists(keys::locked.name)) {
    session.lockedAt = *begun;
    session.lastTap = *begun;
    session.lastTapKind = TapKind::start;
    session.fixed = true;
    return session;
  }
  if (defaults.flag(keys::locked)) session.lockedAt = defaults.get(keys::lockedSince).value_or(*begun);
  session.lastTap = defaults.get(keys::lastTapAt);
  if (const auto kind = defaults.get(keys::lastTapKind)) session.lastTapKind = tapKindFromRaw(*kind);
  session.startedByTap = defaults.get(keys::source) == "tik";
  session.appStart = defaults.get(keys::appStart);
  session.soft = defaults.flag(keys::sessionSoft);
  session.strict = defaults.flag(keys::sessionStrict);
  session.fixed = defaults.flag(keys::sessionFixed);
  session.breaks = breaks();
  session.table = defaults.flag(keys::sessionTable);
  return session;
}

std::vector<Break> ZuveziCore::breaks() const {
  std::vector<Break> list;
  for (const PrefValue& entry : defaults.list(keys::sessionBreaks)) {
    const PrefList* pair = entry.get<PrefList>();
    if (!pair || pair->size() != 2) continue;
    const std::optional<double> from = number((*pair)[0]);
    const std::optional<double> until = number((*pair)[1]);
    if (!from || !until || !(*until > *from)) continue;
    list.push_back({dateFromSeconds(*from), dateFromSeconds(*until)});
  }
  return list;
}

void ZuveziCore::saveBreaks(const std::vector<Break>& list) {
  PrefList stored;
  for (const Break& b : list) {
    if (!(b.until > b.from)) continue;
    PrefList pair;
    pair.emplace_back(secondsSince1970(b.from));
    pair.emplace_back(secondsSince1970(b.until));
    stored.emplace_back(std::move(pair));
  }
  if (stored.empty()) {
    defaults.remove(keys::sessionBreaks.name);
  } else {
    defaults.set(keys::sessionBreaks, std::move(stored));
  }
}

ZuveziRules ZuveziCore::planRules() const {
  const std::int64_t stored = defaults.integer(keys::planBlock);
  std::int64_t block = stored > 0 ? std::max(shortestBlock, stored) : 0;
  End end(defaults.get(keys::planEndKind).value_or(std::string()), defaults.integer(keys::planEndMinutes));

  // A next session never frees the apps half-way: a release after m minutes
  // becomes a stop after m minutes, in one block of about that length.
  if (end.isRelease()) {
    const std::int64_t minutes = end.minutes();
    end = End::stop(minutes);
    const std::int64_t released = std::clamp(minutes, shortestBlock, longestReleaseBlock);
    if (released != block) return ZuveziRules(released, ZuveziRules::pauseFor(released), end);
  }

  std::int64_t pause = 0;
  if (block > 0) {
    const std::int64_t chosen = defaults.integer(keys::planPause);
    pause = chosen > 0 ? chosen : ZuveziRules::pauseFor(block);
  }
  return ZuveziRules(block, pause, end);
}

ZuveziRules ZuveziCore::rules() const {
  const ZuveziRules planned = planRules();
  if (!defaults.flag(keys::active)) return planned;

  std::int64_t block = planned.blockMinutes();
  std::int64_t pause = planned.pauseMinutes();
  if (defaults.exists(keys::sessionBlock.name)) {
    const std::int64_t n = defaults.integer(keys::sessionBlock);
    if (n < 1) {
      block = 0;
      pause = 0;
    } else {
      block = std::max(shortestBlock, n);
      pause = std::max<std::int64_t>(1, defaults.integer(keys::sessionPause));
    }
  }
  const End end(defaults.get(keys::sessionEndKind).value_or(std::string()),
                defaults.integer(keys::sessionEndMinutes));
  return ZuveziRules(block, pause, end);
}

}  // namespace vamsu::lock
