// The whole lock state as the one map the app side reads.
#include "lock/core/LockState.h"

#include <QByteArray>

#include <cmath>

#include "lock/core/Following.h"
#include "lock/core/LockNames.h"
#include "lock/core/MealTable.h"
#include "lock/core/NextSession.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/Selection.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// Every moment handed to the app side: whole milliseconds since 1970 in a
// floating-point number, halves away from zero.
Json ms(Date t) { return Json(std::round(secondsSince1970(t) * 1000.0)); }

// A stored value as plain JSON, for values the app side reads as they are.
Json plain(const PrefValue& value) {
  // The branch is chosen at compile time per stored type. A list or map calls plain again on each
  // of its items, so nested values come out converted at every depth.
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, PrefDate>) {
          // Dates inside a stored value take the same rounding as the map's own moments, so
          // 12.3456 seconds becomes 12346.0 at any depth.
          return ms(fromPrefDate(v));
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          // Raw bytes need not be valid UTF-8, which a JSON string must be, so they travel as
          // base64 text.
          return v.toBase64().toStdString();
        } else if constexpr (std::is_same_v<T, PrefList>) {
          Json list = Json::array();
          for (const PrefValue& item : v) list.push_back(plain(item));
          return list;
        } else if constexpr (std::is_same_v<T, PrefMap>) {
          Json map = Json::object();
          for (const auto& [key, item] : v) map[key] = plain(item);
          return map;
        } else {
          // Whatever has no branch above must be something Json can be built from directly. A new
          // stored type without such a conversion needs its own branch here.
          return Json(v);
        }
      },
      value.variant());
}

std::int64_t count(std::size_t n) { return static_cast<std::int64_t>(n); }

using Snapshot = ZuveziDefaults::Snapshot;

}  // namespace

// Only references are kept, so all seven parts must outlive this object.
LockState::LockState(ZuveziDefaults& defaults, Touchpoints& touchpoints, Selection& selection, SessionEnd& ending,
                     MealTable& meal, Following& following, PlanningLink& planning)
    : defaults_(defaults),
      touchpoints_(touchpoints),
      selection_(selection),
      ending_(ending),
      meal_(meal),
      following_(following),
      planning_(planning) {}

bool LockState::islandTimer() const { return defaults_.flag(keys::islandTimer); }

// The order matters: an overdue session is finished first, then the routines are settled, and only
// then are the defaults read, so the map shows what those steps left behind. Keys up to "plan" are
// written with or without a session; the rest need one.
Json LockState::state(Date now) {
  ending_.recover(now);
  if (!defaults_.list(keys::routines).empty()) {
    if (!names::inExtension) planning_.syncRoutineSchedules(false);
    planning_.settle(now, false);
  }

  const FamilyActivitySelection chosen = selection_.selection();
  // One snapshot serves nearly all the stored fields below, so that a write from elsewhere in the
  // meantime cannot mix old and new values in one map.
  const Snapshot stored = defaults_.snapshot();
  const ZuveziRules r = SessionStore::rules(stored);
  const ZuveziRules planned = SessionStore::planRules(stored);
  const std::vector<PrefMap> points = touchpoints_.known();
  // A paired camera counts as a touchpoint here, while "tikpunten" counts the known ones alone. So
  // "apparaat" can be true with "tikpunten" at 0.
  const bool point = !points.empty() || Touchpoints::cameraPaired();
  // Apps and sites are each held against the limit on their own, and exactly the limit still
  // passes. Categories are not counted. Over the limit both "slotKan" keys turn false and
  // "opnieuw" appears.
  const bool overLimit =
      chosen.applicationTokens.size() > shieldLimit || chosen.webDomainTokens.size() > shieldLimit;
  const bool shield = !chosen.empty() && !overLimit;

  Json map = Json::object();
  map["volg"] = following_.following().value_or(std::string());
  Json freed = Json::array();
  for (const Following::FollowStop& stop : following_.followStops()) {
    freed.push_back({{"sessie", stop.session}, {"op", ms(stop.at)}});
  }
  map["vrijgemaakt"] = std::move(freed);
  map["toestemming"] = "ja";
  map["apps"] = count(chosen.applicationTokens.size());
  map["categorieen"] = count(chosen.categoryTokens.size());
  map["sites"] = count(chosen.webDomainTokens.size());
  map["actief"] = stored.flag(keys::active);
  map["blok"] = r.blockMinutes();
  map["pauze"] = r.pauseMinutes();
  map["slotKan"] = point && shield;
  map["slotKanZonder"] = shield;
  map["apparaat"] = point;
  map["gepland"] = !stored.flag(keys::planFailed);
  map["eiland"] = stored.flag(keys::islandTimer);
  map["tikpunten"] = count(points.size());
  map["zonderTikpunt"] = stored.flag(keys::withoutTouchpoint);
  map["verwijderBlok"] = stored.flag(keys::blockRemoval);
  map["nietStoren"] = stored.flag(keys::doNotDisturb);
  map["uittikkenMetTikpunt"] =
      stored.flag(keys::withoutTouchpoint) && stored.flag(keys::tapOutWithTouchpoint);

  // The key is left out for a missing, zero or non-finite skew. The finite test must come before
  // the cast, since converting NaN or infinity to an integer is undefined.
  if (const double skew = stored.get(keys::clockSkew).value_or(0); skew != 0 && std::isfinite(skew)) {
    map["klokScheef"] = static_cast<std::int64_t>(std::round(skew));
  }
  if (overLimit) map["opnieuw"] = true;
  if (const auto result = stored.get(keys::tableResult)) map["tafelKlaar"] = plain(PrefValue(*result));

  // The result is kept in a variable because items() only refers to the object it walks; looping
  // over a temporary would leave it dangling.
  const Json routines = planning_.routineState(now);
  for (const auto& [key, value] : routines.items()) map[key] = value;

  Json plan = Json::object();
  plan["blok"] = planned.blockMinutes();
  plan["pauze"] = planned.pauseMinutes();
  plan["vast"] = stored.flag(keys::planFixed);
  if (planned.end().kind() != End::Kind::none) plan["einde"] = {{"soort", "af"}, {"minuten", planned.end().minutes()}};
  const IdAndName course = NextSession::planCourse(stored, now);
  const IdAndName task = NextSession::planTask(stored, now);
  if (course.id) plan["vakId"] = *course.id;
  if (course.name) plan["vak"] = *course.name;
  if (task.id) plan["taakId"] = *task.id;
  if (task.name) plan["taak"] = *task.name;
  map["plan"] = std::move(plan);

  const std::optional<Session> s = SessionStore::session(stored);
  // Without a session the map ends here, so the app side must expect "start", "slot", "fase" and
  // the other keys below to be absent.
  if (!s) return map;

  const std::int64_t block = r.blockMinutes();
  const std::int64_t pause = r.pauseMinutes();
  // The start is moved forward by the break time up to now, so breaks do not use up blocks: a
  // 10:00 start with 5 minutes of breaks counts its phases from 10:05.
  const Date shifted = s->start + Seconds(r.breakSeconds(*s, now));
  const bool locked = s->locked() && !r.released(*s, now);

  map["start"] = ms(s->start);
  map["vast"] = s->fixed;
  if (s->stopAskedAt) map["stopverzoek"] = ms(*s->stopAskedAt);
  map["slot"] = locked;
  if (locked) {
    const Shielded held = planning_.shielded();
    map["opSlot"] = {{"apps", held.apps}, {"categorieen", held.categories}, {"sites", held.sites}};
  }
  const auto minutes = [](std::int64_t m) { return Seconds(static_cast<double>(m) * 60.0); };
  // Passing the distant future counts breaks in full, including the rest of one still running. A
  // 10:00 start with a 60 minute end and 10 minutes of breaks gives 11:10.
  if (r.end().isStop()) {
    map["stopOp"] = ms(s->start + Seconds(r.breakSeconds(*s, distantFuture())) + minutes(r.end().minutes()));
  }
  // The release is counted from when the tap point came into use, not from the start, and break
  // time is not added.
  if (r.end().isRelease() && s->usesTapPoint()) map["vrijOp"] = ms(s->tapPointSince() + minutes(r.end().minutes()));
  if (s->lockedAt) map["slotSinds"] = ms(*s->lockedAt);
  if (s->appStart) map["startVamsu"] = ms(*s->appStart);
  if (s->soft) map["zacht"] = true;
  if (s->strict) map["streng"] = true;
  if (s->lastTap) {
    map["laatsteTik"] = ms(*s->lastTap);
    map["laatsteTikSoort"] = s->lastTapKind == TapKind::lock ? "slot" : "start";
  }
  // Writes a key only when its value is stored, so the app side sees a missing key, not an empty
  // text.
  const auto text = [&](const char* name, const Key<std::string>& key) {
    if (auto value = stored.get(key)) map[name] = *value;
  };
  text("vakId", keys::courseId);
  text("vak", keys::courseName);
  text("taakId", keys::taskId);
  text("taak", keys::taskName);
  text("sessieId", keys::sessionId);
  text("tikpunt", keys::sessionTouchpoint);
  if (s->table) {
    map["tafel"] = true;
    if (auto code = stored.get(keys::sessionPublicCode)) map["tafelCode"] = *code;
    if (auto ask = meal_.tableAskAt()) map["tafelVraag"] = ms(*ask);
  }
  map["bron"] = stored.get(keys::source).value_or("tik");
  if (auto part = stored.get(keys::partStart)) map["deelStart"] = ms(*part);
  map["stopwatch"] = block <= 0;

  const Phase phase = r.phase(shifted, now);
  const Seconds cycle = minutes(block + pause);
  // The index counts whole cycles of block plus pause. With 25 and 5 minutes, index 2 begins 60
  // minutes after the shifted start, and its pause at 85.
  const Date cycleBegin = shifted + Seconds(static_cast<double>(phase.index) * cycle.count());
  map["fase"] = phase.isPause() ? "pauze" : "blok";
  map["faseIndex"] = phase.index;
  if (phase.isPause()) {
    map["faseBegin"] = ms(cycleBegin + minutes(block));
  } else {
    // A stopwatch has no blocks to line up with, so its one phase begins at the real start, and it
    // gets no "faseTot" below.
    map["faseBegin"] = ms(block > 0 ? cycleBegin : s->start);
  }
  if (block > 0) map["faseTot"] = ms(now + Seconds(phase.secondsLeft));

  // This must follow the phase keys, because a running break overwrites them. "faseIndex" stays as
  // computed, and a stopwatch session gets a "faseTot" here after all.
  if (const std::optional<Break> running = r.onBreak(*s, now)) {
    map["fase"] = "pauze";
    map["faseBegin"] = ms(running->from);
    map["pauzeVan"] = ms(running->from);
    map["faseTot"] = ms(running->until);
    map["pauzeTot"] = ms(running->until);
  }
  if (!s->breaks.empty()) {
    Json list = Json::array();
    for (const Break& b : s->breaks) list.push_back({ms(b.from), ms(b.until)});
    map["pauzes"] = std::move(list);
  }

  // A routine lock withholds both break keys. Otherwise a soft session asks whether a break is
  // allowed now, and any other session whether a tap now would offer the choice.
  const bool routine = planning_.routineLock(now).has_value();
  if (s->soft && !routine && r.breakAllowed(*s, std::nullopt, now)) map["pauzeKan"] = true;
  if (!s->soft && !routine && r.tap(s, now).is<Decision::Choose>()) map["pauzeNaTik"] = true;

  // Truncated, so a second counts only once it is complete: 89.9 gives 89.
  map["focusSeconden"] = static_cast<std::int64_t>(std::trunc(r.focusSeconds(shifted, now)));
  return map;
}

}  // namespace vamsu::lock
