// A process that writes a lock session through the engine, or reads it back,
// so that tests can check what survives the end of a process.
//
//   zuvezi_session_process schrijf   stores a session, a plan and the anchor
//   zuvezi_session_process lees      prints what the engine reads
//
// On clocks given as arguments (wall clock in seconds since 1970, boot clock
// in seconds, boot id), so that a test can move time between two processes:
//
//   zuvezi_session_process begin WAND MONO OPSTART    begins a locked session
//   zuvezi_session_process sessie WAND MONO OPSTART   recovers at the trusted
//                                                     now, prints the session
//   zuvezi_session_process kies WAND MONO OPSTART     selects one app to lock
//   zuvezi_session_process tik WAND MONO OPSTART      taps the camera touchpoint
//   zuvezi_session_process uittikken WAND MONO OPSTART  touches out after the
//                                                     choice, prints the outcome
//   zuvezi_session_process staat WAND MONO OPSTART    prints the lock state map
//
// Each prints one JSON object on standard output.

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/LockStart.h"
#include "platform/json/Json.h"
#include "platform/paths/AppPaths.h"
#include "tests/support/FakeBootClock.h"
#include "tests/support/FakeTime.h"

namespace {

using namespace vamsu;
using namespace vamsu::lock;

Json optionalJson(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Json pairJson(const IdAndName& pair) { return Json{optionalJson(pair.id), optionalJson(pair.name)}; }

Json dateJson(const std::optional<Date>& date) {
  return date ? Json(secondsSince1970(*date)) : Json();
}

Json prefJson(const std::optional<PrefValue>& value) { return value ? value->toJson() : Json(); }

constexpr double kStart = 1'700'000'000.25;

void write(ZuveziCore& core) {
  ZuveziDefaults& d = core.defaults;
  d.set(keys::active, true);
  d.set(keys::start, dateFromSeconds(kStart));
  d.set(keys::sessionId, "4F1C2A9E-1111-4222-8333-944455556666");
  d.set(keys::sessionBlock, 25);
  d.set(keys::sessionPause, 5);
  d.set(keys::sessionEndKind, "af");
  d.set(keys::sessionEndMinutes, 90);
  d.set(keys::sessionFixed, false);
  d.set(keys::sessionBreaks,
        PrefList{PrefValue(PrefList{PrefValue(kStart + 1500.5), PrefValue(kStart + 1800.0)})});
  d.set(keys::source, "tik");
  d.set(keys::locked, true);
  d.set(keys::lockedSince, dateFromSeconds(kStart + 60));
  d.set(keys::courseId, "v1");
  d.set(keys::courseName, "Wiskunde B");
  d.set(keys::selection, QByteArray("{\"applicationTokens\":[]}"));
  core.suggest("v1", "Wiskunde B", dateFromSeconds(kStart + 3600), "v2", "Biologie");
  core.setPlanTask("t1", "Opdracht 3", std::nullopt, dateFromSeconds(kStart));
  core.trustedNow();
}

Json read(ZuveziCore& core) {
  const ZuveziDefaults& d = core.defaults;
  Json out = Json::object();
  out["actief"] = d.flag(keys::active);
  out["start"] = dateJson(d.get(keys::start));
  out["sessie"] = optionalJson(d.get(keys::sessionId));
  out["blok"] = d.integer(keys::sessionBlock);
  out["pauze"] = d.integer(keys::sessionPause);
  out["einde"] = {optionalJson(d.get(keys::sessionEndKind)), d.integer(keys::sessionEndMinutes)};
  out["vast"] = d.flag(keys::sessionFixed);
  out["pauzes"] = PrefValue(d.list(keys::sessionBreaks)).toJson();
  out["bron"] = optionalJson(d.get(keys::source));
  out["slot"] = d.flag(keys::locked);
  out["slotSinds"] = dateJson(d.get(keys::lockedSince));
  out["vak"] = {optionalJson(d.get(keys::courseId)), optionalJson(d.get(keys::courseName))};
  const auto selection = d.get(keys::selection);
  out["selectie"] = selection ? Json(selection->toStdString()) : Json();
  out["planVak"] = pairJson(core.next.planCourse(dateFromSeconds(kStart)));
  out["planTaak"] = pairJson(core.next.planTask(dateFromSeconds(kStart)));
  out["planTaakTot"] = dateJson(d.get(keys::planTaskUntil));
  out["anker"] = prefJson(d.value(keys::clockAnchor.name));
  return out;
}

// A locked session of 25-minute blocks, stopped after 90 minutes, with a
// break taken in its first block.
Json begin(ZuveziCore& core) {
  ZuveziDefaults& d = core.defaults;
  d.set(keys::planBlock, 25);
  d.set(keys::planPause, 5);
  d.set(keys::planEndKind, "af");
  d.set(keys::planEndMinutes, 90);
  const Date now = core.trustedNow();
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true,
                   .course = IdAndName{"v1", "Wiskunde B"}, .id = "4F1C2A9E-1111-4222-8333-944455556666"});
  core.running.saveBreaks({{now + Seconds(60), now + Seconds(300)}});
  return Json{{"start", secondsSince1970(now)}};
}

Json session(ZuveziCore& core) {
  const Date now = core.trustedNow();
  core.ending.recover(now);
  Json out = Json::object();
  out["nu"] = secondsSince1970(now);
  out["scheef"] = prefJson(core.defaults.value(keys::clockSkew.name));
  const std::optional<Session> s = core.running.session();
  out["actief"] = s.has_value();
  if (!s) return out;
  out["sessie"] = optionalJson(core.defaults.get(keys::sessionId));
  out["start"] = secondsSince1970(s->start);
  out["slotSinds"] = dateJson(s->lockedAt);
  const ZuveziRules rules = core.running.rules();
  out["regels"] = {rules.blockMinutes(), rules.pauseMinutes(), rules.end().isStop(), rules.end().minutes()};
  Json breaks = Json::array();
  for (const Break& b : s->breaks) breaks.push_back({secondsSince1970(b.from), secondsSince1970(b.until)});
  out["pauzes"] = breaks;
  out["vak"] = {optionalJson(core.defaults.get(keys::courseId)), optionalJson(core.defaults.get(keys::courseName))};
  return out;
}

// An outcome as its case name and its values.
Json outcomeJson(const Outcome& outcome) {
  static constexpr const char* names[] = {"elsewhere", "started", "stopped", "wait", "locked",
                                          "released",  "onBreak", "undone",  "lockOn", "lockOff",
                                          "needsSetup", "refused", "choose", "resumed"};
  Json out = Json::object();
  out["uitkomst"] = names[outcome.value.index()];
  if (const auto* started = outcome.get<Outcome::Started>()) out["slot"] = started->locked;
  if (const auto* stopped = outcome.get<Outcome::Stopped>()) out["minuten"] = stopped->minutes;
  return out;
}

Json tap(ZuveziCore& core) { return outcomeJson(core.tap(core.trustedNow())); }

Json tapOut(ZuveziCore& core) {
  const std::optional<Outcome> outcome = core.tapOutAfterChoice(core.trustedNow());
  return outcome ? outcomeJson(*outcome) : Json::object();
}

Json choose(ZuveziCore& core) {
  FamilyActivitySelection one;
  one.applicationTokens.insert({"nl.voorbeeld.spel"});
  return Json{{"opgeslagen", core.selected.setSelection(one)}};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 5) {
    vamsu::testing::FakeTime wall(static_cast<std::int64_t>(std::atof(argv[2]) * 1e6));
    vamsu::testing::FakeBootClock boot(std::string(argv[4]), std::atof(argv[3]));
    ZuveziCore core(AppPaths::groupPreferencesFile(), wall, boot);
    Json out;
    if (std::strcmp(argv[1], "begin") == 0) {
      out = begin(core);
    } else if (std::strcmp(argv[1], "sessie") == 0) {
      out = session(core);
    } else if (std::strcmp(argv[1], "kies") == 0) {
      out = choose(core);
    } else if (std::strcmp(argv[1], "tik") == 0) {
      out = tap(core);
    } else if (std::strcmp(argv[1], "uittikken") == 0) {
      out = tapOut(core);
    } else if (std::strcmp(argv[1], "staat") == 0) {
      out = core.state(core.trustedNow());
    } else {
      std::fprintf(stderr, "unknown command: %s\n", argv[1]);
      return 2;
    }
    std::printf("%s\n", out.dump().c_str());
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s schrijf|lees, or begin|sessie WAND MONO OPSTART\n", argv[0]);
    return 2;
  }
  ZuveziCore& core = sharedCore();
  Json out = Json::object();
  if (std::strcmp(argv[1], "schrijf") == 0) {
    write(core);
    out["anker"] = prefJson(core.defaults.value(keys::clockAnchor.name));
  } else if (std::strcmp(argv[1], "lees") == 0) {
    const double before = secondsSince1970(core.trustedNow());
    out = read(core);
    out["gelezenOp"] = before;
    out["scheef"] = prefJson(core.defaults.value(keys::clockSkew.name));
  } else {
    std::fprintf(stderr, "unknown command: %s\n", argv[1]);
    return 2;
  }
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
