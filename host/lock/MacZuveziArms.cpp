// The lock channel's method table: what each method reads, asks the lock
// core and answers.
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "host/lock/ChannelArgs.h"
#include "host/lock/LockChannelParts.h"
#include "host/lock/LoginItem.h"
#include "host/lock/MacZuvezi.h"
#include "host/lock/OutcomeMap.h"
#include "host/lock/PlainPrefs.h"
#include "host/lock/SiteDomain.h"
#include "lock/core/ZuveziCore.h"
#include "lock/planning/Meldingen.h"
#include "lock/rules/Moments.h"
#include "platform/notifications/AwaitCenter.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"

namespace vamsu::host {
namespace {

using lock::IdAndName;
using lock::Outcome;
using lock::ZuveziCore;
using namespace channel_args;

// The number of emergency stops after which a touchpoint is switched off.
constexpr std::int64_t kEmergencyLimit = 3;

// The threads of the calls that wait for the notification centre, which
// answers on the UI thread. Not Qt's shared pool: the UI thread itself waits
// for that one (the raster painter fills large shapes on it), so with as
// many of these calls waiting as that pool has threads (one on a machine of
// one core) painting and the centre would wait for each other for ever.
// Never destroyed, as destroying a pool waits for its calls, and a call may
// be waiting for the UI thread that would destroy it.
QThreadPool& centrePool() {
  // The first call makes the pool, and the language runs this initialisation once even when two
  // threads arrive together. Only the pointer is static, so no destructor runs at exit.
  static QThreadPool* const pool = new QThreadPool;
  return *pool;
}

// Runs `work` on the centre's pool and hands its result to `done` on the
// receiver's thread, through a watcher the receiver owns: once the receiver
// is gone, nothing is called and nothing is posted to it.
template <typename T>
void inPool(QObject* receiver, std::function<T()> work, std::function<void(T)> done) {
  // QPromise can be moved but not copied, so a shared pointer carries it into the pool's job. The
  // job's copy keeps it alive after this function has returned.
  auto promise = std::make_shared<QPromise<T>>();
  auto* watcher = new QFutureWatcher<T>(receiver);
  QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done = std::move(done)]() mutable {
    // Deferred, because the watcher is still sending the signal being handled here.
    watcher->deleteLater();
    // A future without a result has nothing to hand over, so it is checked first. Emptying `done`
    // before the call lets go of its captures, the responder among them, as soon as it has run
    // instead of when the watcher is deleted.
    if (watcher->future().resultCount() > 0) std::exchange(done, nullptr)(watcher->result());
  });
  // Set only after the connection above: a future that finished before it would have its signal
  // missed and the call would never be answered.
  watcher->setFuture(promise->future());
  promise->start();
  centrePool().start([promise, work = std::move(work)] {
    // An exception must not leave the pool's thread. The caller then gets a default-made value,
    // such as an empty status or a null list, and is still answered.
    try {
      promise->addResult(work());
    } catch (...) {
      promise->addResult(T{});
    }
    // This makes the watcher signal on the receiver's thread; without it `done` would never run.
    promise->finish();
  });
}

// The id decides whether there is a pair: arguments with "vak" but no "vakId" give none, while
// "vakId" without "vak" gives a pair whose name may be missing.
std::optional<IdAndName> pairOf(const Json& args, const char* id, const char* name) {
  if (!has(args, id)) return std::nullopt;
  return IdAndName{string(args, id), string(args, name)};
}

// Makes the reply independent of the order in which the selection's tokens are walked.
Json sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return Json(std::move(list));
}

// The key is left out when nothing was refused, so App can tell a refusal by its presence.
Json withRefusal(Json state, const std::optional<std::string>& refusal) {
  if (refusal) state["geweigerd"] = *refusal;
  return state;
}

// Works on its own copy and replaces the apps only: the websites in the selection stay as they
// were. An empty list leaves no apps chosen.
lock::FamilyActivitySelection withApps(lock::FamilyActivitySelection chosen, const std::vector<std::string>& ids) {
  chosen.applicationTokens.clear();
  for (const std::string& id : ids) chosen.applicationTokens.insert({id});
  return chosen;
}

// The counterpart for websites, which leaves the apps alone. The domains go in as given, so
// callers must have reduced them to bare domains first.
lock::FamilyActivitySelection withSites(lock::FamilyActivitySelection chosen, const std::vector<std::string>& domains) {
  chosen.webDomainTokens.clear();
  for (const std::string& domain : domains) chosen.webDomainTokens.insert({domain});
  return chosen;
}

// An app without an icon gets no "pictogram" key at all; the others carry the icon's bytes as a
// binary value, not as text.
Json appsList(const std::vector<InstalledApp>& apps) {
  Json list = Json::array();
  for (const InstalledApp& app : apps) {
    Json entry{{"pakket", app.id}, {"naam", app.name}};
    if (!app.icon.isEmpty()) {
      entry["pictogram"] = Json::binary(std::vector<std::uint8_t>(app.icon.begin(), app.icon.end()));
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// The notification permission, asked for first when `ask` says so. Waits
// for the centre and for the planning: never on the UI thread.
std::string notificationStatus(NotificationCenter& center, ZuveziCore& core, bool ask) {
  // Without `ask` this whole step is passed over and the status is read once, so a plain query
  // never brings up the system's question. With it, permission is requested only while the status
  // is undetermined.
  if (ask) {
    const auto status = awaitCenter<NotificationAuthorization>(
        center, [](NotificationCenter& c, std::function<void(NotificationAuthorization)> done) {
          c.authorization(std::move(done));
        });
    if (status == NotificationAuthorization::notDetermined) {
      // Whatever the answer, the status read next tells it.
      (void)awaitCenter<bool>(center, [](NotificationCenter& c, std::function<void(bool)> done) {
        c.requestAuthorization(std::move(done));
      });
    }
  }
  std::string status = lock::Meldingen::status(center);
  // With permission in hand, the planning is awaited and the status read again, so the answer is
  // the one that holds after the planning has run. Any other status, or a plain query, returns at
  // once.
  if (ask && status == "ja") {
    core.nextPlanning().waitForFinished();
    status = lock::Meldingen::status(center);
  }
  return status;
}

}  // namespace

// In the order of the channel's table; the first equal name answers.
const MacZuvezi::Arm MacZuvezi::kArms[] = {
    {"staat", &MacZuvezi::stateOnly},
    {"toestemming", &MacZuvezi::allow},
    {"eiland", &MacZuvezi::stateOnly},
    {"stappenGezien", &MacZuvezi::stepsSeen},
    {"tikAan", &MacZuvezi::touch},
    {"proeftik", &MacZuvezi::probe},
    {"tafelNogEven", &MacZuvezi::tableMore},
    {"tafelKlaar", &MacZuvezi::tableDone},
    {"tafelGezien", &MacZuvezi::tableSeen},
    {"seintjes", &MacZuvezi::planSignals},
    {"meldingen", &MacZuvezi::notifications},
    {"macApps", &MacZuvezi::installedApps},
    {"macKeuze", &MacZuvezi::macChoice},
    {"kiesApps", &MacZuvezi::chooseApps},
    {"kiesSites", &MacZuvezi::chooseSites},
    {"zonderTikpunt", &MacZuvezi::appTap},
    {"nietStoren", &MacZuvezi::stateOnly},
    {"verwijderBlok", &MacZuvezi::stateOnly},
    {"nietStorenFout", &MacZuvezi::nothing},
    {"instellen", &MacZuvezi::configure},
    {"laatsteTik", &MacZuvezi::lastTap},
    {"getekend", &MacZuvezi::nothing},
    {"doorgaan", &MacZuvezi::keepGoing},
    {"voorstel", &MacZuvezi::suggest},
    {"plan", &MacZuvezi::plan},
    {"start", &MacZuvezi::start},
    {"slot", &MacZuvezi::lockNow},
    {"overnemen", &MacZuvezi::adopt},
    {"vak", &MacZuvezi::setCourse},
    {"sessies", &MacZuvezi::sessions},
    {"verwerkt", &MacZuvezi::handled},
    {"noodWie", &MacZuvezi::emergencyPreview},
    {"noodUit", &MacZuvezi::emergencyStop},
    {"routines", &MacZuvezi::routines},
    {"routineToevoegen", &MacZuvezi::routine},
    {"routineWijzigen", &MacZuvezi::routine},
    {"routineWeg", &MacZuvezi::routine},
    {"routineAan", &MacZuvezi::routine},
    {"pauze", &MacZuvezi::startBreak},
    {"uittikken", &MacZuvezi::tapOutChosen},
    {"hervat", &MacZuvezi::resume},
    {"stop", &MacZuvezi::stop},
    {"ouderModus", &MacZuvezi::parentMode},
    {"volg", &MacZuvezi::follow},
    {"vrijVergeten", &MacZuvezi::forgetFreed},
    {"stopElders", &MacZuvezi::stopElsewhere},
    {"inloggen", &MacZuvezi::loginItem},
};

// Walks the table until a name matches. `Call` only refers to the method and arguments of this
// call, so an arm that answers later must first copy what it needs, as the lambdas below do with
// their captures.
void MacZuvezi::handle(const std::string& method, const Json& arguments, Responder respond) {
  const Call call{method, mapOf(arguments)};
  for (const Arm& arm : kArms) {
    if (method == arm.method) {
      (this->*arm.answer)(call, respond);
      // The arm owns the reply from here on; going on to the end would answer a second time.
      return;
    }
  }
  respond(NotImplemented{});
}

// Serves every table name that changes nothing in the lock core here: App gets the current state
// back and nothing else happens.
void MacZuvezi::stateOnly(const Call&, Responder& respond) { respond(state()); }

void MacZuvezi::allow(const Call&, Responder& respond) {
  // Comes before the state is built, so the reply is taken after the core has seen to its
  // schedule.
  services_.core.ensureScheduled(now());
  respond(state());
}

void MacZuvezi::stepsSeen(const Call&, Responder& respond) {
  services_.standard.set(kStepsKey, PrefValue(true));
  respond(state());
}

void MacZuvezi::touch(const Call&, Responder& respond) { tap(respond); }

void MacZuvezi::probe(const Call&, Responder& respond) {
  // App gets the same null for a missing camera as for a touch that was not recognised; only the
  // result "ok" gives a map. The callback holds just the responder, so it does not depend on this
  // object still being there.
  if (!camera_) {
    respond(Json());
    return;
  }
  // A set-up test touch: the camera alone, the lock core is not asked.
  camera_->run([respond](const QString& result) { respond(result == u"ok" ? Json{{"stuk", ""}} : Json()); });
}

void MacZuvezi::tableMore(const Call&, Responder& respond) {
  (void)services_.core.tableMore(now());
  // The core's own answer is dropped above, so App learns the effect from the state alone.
  respond(state());
}

void MacZuvezi::tableDone(const Call&, Responder& respond) {
  // "tafel" is added only to a real outcome. A refusal gives {"uitkomst": "geweigerd", "tafel":
  // true}; no outcome gives just {"uitkomst": "uit"}.
  const std::optional<Outcome> outcome = services_.core.tableDone(now());
  Json map = describe(outcome);
  if (outcome) map["tafel"] = true;
  respond(map);
}

void MacZuvezi::tableSeen(const Call&, Responder& respond) {
  services_.core.forgetTableResult();
  respond(state());
}

// The null reply carries no news of its own; its arrival tells App that the planning has run.
void MacZuvezi::planSignals(const Call&, Responder& respond) {
  afterPlanning([respond] { respond(Json()); });
}

void MacZuvezi::notifications(const Call& call, Responder& respond) {
  // A call without "vraag" is a plain query and must not put the question to the user.
  const bool ask = boolean(call.args, "vraag").value_or(false);
  // The job gets pointers to the services and not `this`, because it may still be running when the
  // front is gone. The services must therefore last until the job ends. The second lambda may use
  // `this`, as it runs only while the receiver lives, on its thread.
  NotificationCenter* center = &services_.notifications;
  ZuveziCore* core = &services_.core;
  inPool<std::string>(
      this, [center, core, ask] { return notificationStatus(*center, *core, ask); },
      [this, ask, respond](std::string status) { respond(Json(notificationAnswer(std::move(status), ask))); });
}

// Traced through: asked at "open", the status is stored and "nee" returned. A later query at
// "open" still gives "nee". Once a query finds "ja", the stored entry is removed and "ja"
// returned; if the status then falls back to "open", the answer is "open" and the question may be
// put again.
std::string MacZuvezi::notificationAnswer(std::string status, bool asked) {
  PreferenceStore& standard = services_.standard;
  std::optional<std::string> answered = standard.stringValue(kNotificationsAskedKey);
  if (asked) {
    // The local copy is updated along with the store, so the test at the end already holds for the
    // call that asked.
    answered = status;
    standard.set(kNotificationsAskedKey, PrefValue(status));
  } else if (answered && *answered != status) {
    // What the question was about has changed: it may be asked again.
    answered.reset();
    standard.remove(kNotificationsAskedKey);
  }
  // The desktop has no permission to grant. A status still undecided after
  // the user answered the question reads as a system's that asked and was
  // not allowed, so the question is not put again.
  if (status == "open" && answered == "open") return "nee";
  // Every other status passes through unchanged, including "open" when no question has been
  // answered at it.
  return status;
}

void MacZuvezi::installedApps(const Call&, Responder& respond) {
  // Without pickers the answer is an empty list, not an error, so App reads one kind of reply.
  if (!pickers_) {
    respond(Json::array());
    return;
  }
  // Every app's icon is read and drawn: never on the UI thread.
  SlotPickers* pickers = pickers_;
  // The job uses the pickers off the UI thread through a plain pointer, so they must outlast it.
  // The reply comes back on the UI thread, and only while this object exists.
  inPool<Json>(
      this, [pickers] { return appsList(pickers->installedApps()); }, [respond](Json list) { respond(list); });
}

void MacZuvezi::macChoice(const Call&, Responder& respond) {
  const lock::FamilyActivitySelection chosen = services_.core.selection();
  std::vector<std::string> apps, sites;
  for (const lock::ApplicationToken& app : chosen.applicationTokens) apps.push_back(app.id);
  for (const lock::WebDomainToken& site : chosen.webDomainTokens) sites.push_back(site.domain);
  respond(Json{{"apps", sorted(std::move(apps))}, {"sites", sorted(std::move(sites))}});
}

void MacZuvezi::chooseApps(const Call& call, Responder& respond) {
  // A list in the call is itself the choice and is stored at once; the picker opens only when the
  // call brings none.
  if (const auto apps = stringList(call.args, "apps")) {
    // The names are handed over before the choice is stored, as an empty map when the call has no
    // "namen".
    if (pickers_) pickers_->rememberNames(stringMap(call.args, "namen").value_or(std::map<std::string, std::string>{}));
    respond(chose(withApps(services_.core.selection(), *apps)));
    return;
  }
  if (!pickers_) {
    respond(state());  // as a picker the user cancelled
    return;
  }
  // The picker can stay open longer than this object lives. The guarded pointer turns null by
  // then, and the call is dropped.
  QPointer<MacZuvezi> self(this);
  pickers_->chooseApps([self, respond](std::optional<std::vector<std::string>> ids) {
    if (!self) return;
    // The selection is read again now, not when the picker opened, so websites changed in the
    // meantime are kept. No ids means cancelled and stores nothing, whereas an empty list is a
    // real choice of no apps.
    respond(ids ? self->chose(withApps(self->services_.core.selection(), *ids)) : self->state());
  });
}

void MacZuvezi::chooseSites(const Call& call, Responder& respond) {
  if (const auto sites = stringList(call.args, "sites")) {
    std::vector<std::string> domains;
    for (const std::string& site : *sites) {
      // Entries from App may be whole addresses. One that yields no domain is left out without a
      // refusal, and the others are still stored.
      if (auto domain = siteDomain(site)) domains.push_back(std::move(*domain));
    }
    respond(chose(withSites(services_.core.selection(), domains)));
    return;
  }
  if (!pickers_) {
    respond(state());
    return;
  }
  std::vector<std::string> current;
  for (const lock::WebDomainToken& site : services_.core.selection().webDomainTokens) current.push_back(site.domain);
  // Gives the picker the same order each time it opens with the same websites.
  std::sort(current.begin(), current.end());
  QPointer<MacZuvezi> self(this);
  // The picker has made its entries bare domains already.
  pickers_->chooseSites(current, [self, respond](std::optional<std::vector<std::string>> domains) {
    if (!self) return;
    // As for apps: the selection is read afresh so that only the websites are replaced, and
    // cancelling leaves the stored choice alone.
    respond(domains ? self->chose(withSites(self->services_.core.selection(), *domains)) : self->state());
  });
}

void MacZuvezi::appTap(const Call& call, Responder& respond) {
  // Missing flags count as false, so a call without "aan" asks the core to switch the choice off.
  const std::optional<std::string> refusal = services_.core.chooseAppTap(
      boolean(call.args, "aan").value_or(false), boolean(call.args, "streng").value_or(false), now());
  respond(withRefusal(state(), refusal));
}

void MacZuvezi::nothing(const Call&, Responder& respond) { respond(Json()); }

void MacZuvezi::configure(const Call& call, Responder& respond) {
  // Without an "einde" map the stored end rule stays.
  std::optional<lock::End> end;
  if (const Json* rule = map(call.args, "einde")) {
    // Parts missing from a given "einde" map are not taken from the stored rule: they go in as an
    // empty kind and 0 minutes.
    end = lock::End(string(*rule, "soort").value_or(""), integer(*rule, "minuten").value_or(0));
  }
  // The other settings stay optional all the way to the core, which sees which of them the call
  // left out. It answers just yes or no, and a no reaches App as "geweigerd": "opSlot" beside the
  // state.
  const bool accepted = services_.core.configure(integer(call.args, "blok"), integer(call.args, "pauze"), end,
                                                 boolean(call.args, "vast"), now());
  respond(withRefusal(state(), accepted ? std::nullopt : std::optional<std::string>("opSlot")));
}

void MacZuvezi::lastTap(const Call&, Responder& respond) { respond(takeLastTap()); }

void MacZuvezi::keepGoing(const Call&, Responder& respond) {
  services_.core.keepGoing();
  respond(state());
}

void MacZuvezi::suggest(const Call& call, Responder& respond) {
  const Json& a = call.args;
  // Absent fields are passed on as absent, not filled in here.
  services_.core.suggest(string(a, "id"), string(a, "naam"), time(a, "tot"), string(a, "standaardId"),
                         string(a, "standaardNaam"));
  respond(Json());
}

void MacZuvezi::plan(const Call& call, Responder& respond) {
  const Json& a = call.args;
  ZuveziCore& core = services_.core;
  // One field is enough to replace the suggestion, and then all five go along: a call with just
  // "tot" passes no course and no default. With none of them, as in a call that only sets "blok",
  // the suggestion is not touched.
  if (has(a, "vakId") || has(a, "vak") || has(a, "tot") || has(a, "standaardId") || has(a, "standaardNaam")) {
    core.suggest(string(a, "vakId"), string(a, "vak"), time(a, "tot"), string(a, "standaardId"),
                 string(a, "standaardNaam"));
  }
  // The task hangs on its id; "taak" or "taakTot" alone is ignored.
  if (has(a, "taakId")) core.setPlanTask(string(a, "taakId"), string(a, "taak"), time(a, "taakTot"), now());
  // Likewise a "pauze" without a "blok" has no effect.
  if (const auto block = number(a, "blok")) core.setPlanBlock(*block, number(a, "pauze"));
  respond(state());
}

void MacZuvezi::start(const Call& call, Responder& respond) {
  const Json& a = call.args;
  // Course and task are passed only when their ids are present. "slot" and "zacht" count as false
  // when missing, while the id and the begin may stay absent.
  const std::optional<Outcome> outcome =
      services_.core.startFromApp(pairOf(a, "vakId", "vak"), pairOf(a, "taakId", "taak"), string(a, "id"),
                                  time(a, "begin"), boolean(a, "slot").value_or(false),
                                  boolean(a, "zacht").value_or(false), now());
  // No outcome has its own meaning here. `describe` would turn it into "uit", so the "loopt" map
  // is written out by hand.
  if (!outcome) {
    // A session already runs: nothing new to plan.
    respond(merged(state(), Json{{"uitkomst", "loopt"}}));
    return;
  }
  // The app reads the state with the new plan in force.
  afterPlanning([this, respond, outcome] { respond(merged(state(), describe(outcome))); });
}

void MacZuvezi::lockNow(const Call&, Responder& respond) {
  const std::optional<Outcome> outcome = services_.core.lockFromApp(now());
  // The state is built after the core's call and so shows its effect; the outcome is laid over it.
  respond(merged(state(), describe(outcome)));
}

void MacZuvezi::adopt(const Call& call, Responder& respond) {
  const Json& a = call.args;
  // A missing begin goes in as the distant future and a missing block as 50, while the part and
  // the break may stay absent. Unlike in `start`, both pairs are passed even without ids, with
  // their halves then empty.
  const bool adopted = services_.core.adopt(
      string(a, "id").value_or(""), time(a, "begin").value_or(lock::distantFuture()), time(a, "deel"),
      number(a, "blok").value_or(50), number(a, "pauze"), IdAndName{string(a, "vakId"), string(a, "vak")},
      IdAndName{string(a, "taakId"), string(a, "taak")}, now());
  Json reply = state();
  // Present in every reply, true or false, unlike "geweigerd", which appears only on a refusal.
  reply["overgenomen"] = adopted;
  respond(reply);
}

void MacZuvezi::setCourse(const Call& call, Responder& respond) {
  const Json& a = call.args;
  // Without "taakId" no task goes along, even when "taak" is given.
  services_.core.setCourse(string(a, "id"), string(a, "naam"), pairOf(a, "taakId", "taak"), now());
  respond(state());
}

void MacZuvezi::sessions(const Call&, Responder& respond) {
  // This arm asks for no removal: App names the sessions it has dealt with in "verwerkt", and
  // `handled` removes those.
  Json list = Json::array();
  for (const PrefValue& session : services_.core.pendingSessions()) list.push_back(plainJson(session));
  respond(list);
}

void MacZuvezi::handled(const Call& call, Responder& respond) {
  // Without "ids" the list is empty, which names no session for removal.
  services_.core.removeSessions(stringList(call.args, "ids").value_or(std::vector<std::string>{}));
  respond(Json());
}

void MacZuvezi::emergencyPreview(const Call&, Responder& respond) {
  ZuveziCore& core = services_.core;
  const auto preview = core.emergencyPreview(now());
  // Null tells App there is nothing to preview, which differs from a preview with an empty list of
  // points.
  if (!preview) {
    respond(Json());
    return;
  }
  Json points = Json::array();
  for (const ZuveziCore::EmergencyPoint& point : preview->points) {
    points.push_back(Json{{"id", point.id},
                          {"naam", point.name},
                          {"beurt", point.turn},
                          {"stuk", core.pointStuk(point.id).value_or("")}});
  }
  Json reply{{"grens", kEmergencyLimit}, {"tikpunten", std::move(points)}};
  // Left out when the core does not say, so App must treat a missing "bekend" apart from false.
  if (preview->known) reply["bekend"] = *preview->known;
  respond(reply);
}

void MacZuvezi::emergencyStop(const Call&, Responder& respond) {
  const auto stopped = services_.core.emergencyStop(now());
  // Reads as "uit", the same as any other call without an outcome.
  if (!stopped) {
    respond(describe(std::nullopt));
    return;
  }
  // The word tells whether a session ended or only a routine was lifted. The limit is reported,
  // not applied, here: a second turn reads as "beurt": 2 with "grens": 3, and "verloren" comes
  // from the core.
  Json reply{{"uitkomst", stopped->session ? "gestopt" : "routineUit"},
             {"minuten", stopped->minutes},
             {"vak", stopped->course.value_or("")},
             {"beurt", stopped->turn},
             {"grens", kEmergencyLimit},
             {"verloren", stopped->lost}};
  // Present only when a new lock is to follow, with its moment in the channel's milliseconds.
  if (stopped->relock) reply["weerOpSlot"] = millis(*stopped->relock);
  respond(reply);
}

void MacZuvezi::routines(const Call&, Responder& respond) {
  Json list = Json::array();
  for (const lock::Routine& routine : services_.core.routines()) list.push_back(plainJson(PrefValue(routine.stored())));
  respond(list);
}

// Four table names share this arm, so the method's name must go along for `saveRoutine` to tell
// them apart.
void MacZuvezi::routine(const Call& call, Responder& respond) { respond(saveRoutine(call.method, call.args)); }

void MacZuvezi::startBreak(const Call& call, Responder& respond) {
  // Without "minuten" the second of the break choices is taken. The fallback is evaluated even
  // when minutes are given, so that list must have at least two entries.
  const std::int64_t minutes = number(call.args, "minuten").value_or(lock::ZuveziRules::breakChoices().at(1));
  const std::optional<Outcome> outcome = services_.core.startBreak(minutes, now());
  respond(merged(state(), describe(outcome)));
}

void MacZuvezi::tapOutChosen(const Call&, Responder& respond) {
  // Answers the outcome alone, as `stop` does; `resume` and `startBreak` lay theirs over the
  // state.
  respond(describe(services_.core.tapOutAfterChoice(now())));
}

void MacZuvezi::resume(const Call&, Responder& respond) {
  const std::optional<Outcome> outcome = services_.core.resumeFromApp(now());
  respond(merged(state(), describe(outcome)));
}

void MacZuvezi::stop(const Call&, Responder& respond) { respond(describe(services_.core.stopFromApp(now()))); }

void MacZuvezi::parentMode(const Call& call, Responder& respond) {
  // A call without "aan" switches the mode off.
  services_.core.setParentMode(boolean(call.args, "aan").value_or(false));
  respond(state());
}

void MacZuvezi::follow(const Call& call, Responder& respond) {
  std::optional<lock::Lead> lead;
  const std::string device = string(call.args, "toestel").value_or("");
  // A lead needs both the session map and a device that is not empty; with either missing it stays
  // none.
  if (const Json* session = map(call.args, "sessie"); session && !device.empty()) {
    lead = lock::ZuveziRules::lead(*session, device);
  }
  // Called in both cases: a call without a usable session hands the core no lead, instead of
  // leaving the earlier one as it was.
  services_.core.follow(lead, std::nullopt);
  respond(state());
}

void MacZuvezi::forgetFreed(const Call& call, Responder& respond) {
  // A missing "lopend" counts as an empty list, so no session is then named as running. The set
  // built below drops duplicates.
  const std::vector<std::string> live = stringList(call.args, "lopend").value_or(std::vector<std::string>{});
  (void)services_.core.forgetFreed(std::set<std::string>(live.begin(), live.end()), now());
  respond(state());
}

void MacZuvezi::stopElsewhere(const Call& call, Responder& respond) {
  // Two clocks meet here: the moment of the stop comes from the call, or else from the wall clock,
  // while the trusted time is passed separately as the moment of handling.
  const lock::Date at =
      time(call.args, "op").value_or(lock::dateFromMicros(services_.wall.nowMicros()));
  (void)services_.core.remoteStop(string(call.args, "sessie").value_or(""), at, now());
  respond(state());
}

void MacZuvezi::loginItem(const Call& call, Responder& respond) {
  // The login item returns a text only on failure. That text becomes the message of a channel
  // error, while success answers null; a missing "aan" counts as off.
  if (const auto failure = services_.loginItem.set(boolean(call.args, "aan").value_or(false))) {
    respond(MethodError{"inloggen", *failure, Json()});
    return;
  }
  respond(Json());
}

}  // namespace vamsu::host
