// The members of the lock facade that change how locking works, choose what
// is locked and ask the computer for its part (touching, notifications,
// login, chosen and installed apps).
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziCall.h"
#include "app/data/lockmodel/ZuveziReplies.h"

namespace vamsu::app {

using zuvezi_call::ask;

namespace {

// The unnamed namespace keeps this helper local, so it does not clash with the one of the same
// name among the session calls.
Future<Zuvezi::State> askState(const char* method, Json arguments = Json()) {
  return ask(method, std::move(arguments)).then([](const Json& reply) { return zuvezi_replies::state(reply); });
}

// For calls whose reply is not read. It completes with Done after a failed call too, so the caller
// cannot see the difference.
Future<Done> tell(const char* method, Json arguments = Json()) {
  return ask(method, std::move(arguments)).then([](const Json&) { return Done{}; });
}

}  // namespace

Future<Done> Zuvezi::planSignals() { return tell("seintjes"); }

Future<std::optional<Moment>> Zuvezi::dndFailure() {
  return ask("nietStorenFout").then([](const Json& reply) { return zuvezi_replies::dndFailure(reply); });
}

Future<Zuvezi::State> Zuvezi::setAppTap(bool on, bool strict) {
  Json arguments = {{"aan", on}};
  // Strictness goes along only when switching on: setAppTap(false, true) sends just {"aan":
  // false}.
  if (on && strict) arguments["streng"] = true;
  return askState("zonderTikpunt", std::move(arguments));
}

Future<Zuvezi::State> Zuvezi::tapInApp(const std::optional<QString>& chosen) {
  // Without a chosen label the call carries no argument at all.
  return askState("tikAan", chosen ? Json{{"klaar", chosen->toStdString()}} : Json());
}

Future<Done> Zuvezi::setParentMode(bool on) { return tell("ouderModus", {{"aan", on}}); }

Future<Zuvezi::State> Zuvezi::setIslandTimer(bool on) { return askState("eiland", {{"aan", on}}); }

Future<Zuvezi::State> Zuvezi::setDnd(bool on) { return askState("nietStoren", {{"aan", on}}); }

Future<Zuvezi::State> Zuvezi::setRemovalBlock(bool on) { return askState("verwijderBlok", {{"aan", on}}); }

Future<Zuvezi::State> Zuvezi::addRoutine(const Routine& routine) {
  return askState("routineToevoegen", {{"routine", routine.toMap()}});
}

// The routine is sent whole, as its map, so a change passes the full routine and not only the
// fields that differ.
Future<Zuvezi::State> Zuvezi::changeRoutine(int index, const Routine& routine) {
  return askState("routineWijzigen", {{"index", index}, {"routine", routine.toMap()}});
}

Future<Zuvezi::State> Zuvezi::removeRoutine(int index) { return askState("routineWeg", {{"index", index}}); }

Future<Zuvezi::State> Zuvezi::setRoutineOn(int index, bool on) {
  return askState("routineAan", {{"index", index}, {"aan", on}});
}

// Uses the same method name as chooseApps; the missing arguments are what sets the two calls
// apart.
Future<Zuvezi::State> Zuvezi::pickApps() { return askState("kiesApps"); }

// Even an empty set is sent, as "apps" with [], so choosing nothing stays distinct from pickApps.
Future<Zuvezi::State> Zuvezi::chooseApps(const std::set<QString>& apps, const std::map<QString, QString>& names) {
  Json ids = Json::array();
  for (const QString& id : apps) ids.push_back(id.toStdString());
  Json arguments = {{"apps", std::move(ids)}};
  // The names are keyed by app id and are not matched against `apps`. Without names the key is
  // left out rather than sent as an empty map.
  if (!names.empty()) {
    Json byId = Json::object();
    for (const auto& [id, name] : names) byId[id.toStdString()] = name.toStdString();
    arguments["namen"] = std::move(byId);
  }
  return askState("kiesApps", std::move(arguments));
}

// The domains keep their order and any doubles, and an empty list goes out as [].
Future<Zuvezi::State> Zuvezi::chooseSites(const QStringList& domains) {
  Json sites = Json::array();
  for (const QString& domain : domains) sites.push_back(domain.toStdString());
  return askState("kiesSites", {{"sites", std::move(sites)}});
}

Future<Zuvezi::State> Zuvezi::allow() { return askState("toestemming"); }

// The parameter `ask` hides the function of that name here, so the call has to be written with its
// namespace. A failed call gives none, like an unknown status.
Future<std::optional<QString>> Zuvezi::notifications(bool ask) {
  return zuvezi_call::ask("meldingen", {{"vraag", ask}}).then([](const Json& reply) {
    return zuvezi_replies::notificationStatus(reply);
  });
}

// An error answer fails the future instead of passing for an empty choice. When nobody serves the
// method the reply is null, and that does give an empty choice.
Future<MacChoice> Zuvezi::macChoice() {
  return zuvezi_call::askPassingErrors("macKeuze").then([](const Json& reply) {
    return zuvezi_replies::macChoice(reply);
  });
}

// Passes errors on for the same reason as macChoice: a channel error must not look like a computer
// without apps.
Future<std::vector<SlotApp>> Zuvezi::macApps() {
  return zuvezi_call::askPassingErrors("macApps").then([](const Json& reply) { return zuvezi_replies::apps(reply); });
}

// None stands for a failed call as well as for an answer with "fout"; a touch of unknown kind
// gives a result without a piece.
Future<std::optional<ProbeResult>> Zuvezi::probe() {
  return ask("proeftik").then([](const Json& reply) { return zuvezi_replies::probe(reply); });
}

Future<Done> Zuvezi::openAtLogin(bool on) { return tell("inloggen", {{"aan", on}}); }

Future<Zuvezi::State> Zuvezi::stepsDone() { return askState("stappenGezien"); }

}  // namespace vamsu::app
