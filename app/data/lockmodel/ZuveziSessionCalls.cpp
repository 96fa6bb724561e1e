// The members of the lock facade that start, change, stop and hand over
// lock sessions.
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziCall.h"
#include "app/data/lockmodel/ZuveziReplies.h"

namespace vamsu::app {

using zuvezi_call::ask;
using zuvezi_call::millisOrNull;
using zuvezi_call::textOrNull;

namespace {

// The shared path of the calls that are answered with a state. Null from a failed call becomes
// none; any other reply goes through ZuveziState::fromMap and so also updates the shared platform
// flags.
Future<Zuvezi::State> askState(const char* method, Json arguments = Json()) {
  return ask(method, std::move(arguments)).then([](const Json& reply) { return zuvezi_replies::state(reply); });
}

// Reads the outcome from "uitkomst". adopt needs the other way of reading and therefore does not
// use this helper.
Future<StartResult> askStart(const char* method, Json arguments = Json()) {
  return ask(method, std::move(arguments)).then([](const Json& reply) { return zuvezi_replies::start(reply); });
}

// A failed call looks the same as a stop with an empty map: no course, 0 minutes and the outcome
// "uit".
Future<StopResult> askStop(const char* method) {
  return ask(method).then([](const Json& reply) { return zuvezi_replies::stop(reply); });
}

}  // namespace

Future<Zuvezi::State> Zuvezi::state() { return askState("staat"); }

// A part of the plan that is not set leaves its keys out, while a part that is set but has unset
// fields sends those as null, so the two cases differ on the channel. A plan with nothing set
// still sends an empty map, not null.
Future<Zuvezi::State> Zuvezi::plan(const ZuveziPlan& plan) {
  Json arguments = Json::object();
  if (plan.course) {
    arguments["vakId"] = textOrNull(plan.course->id);
    arguments["vak"] = textOrNull(plan.course->name);
    arguments["tot"] = millisOrNull(plan.course->until);
    arguments["standaardId"] = textOrNull(plan.course->fallbackId);
    arguments["standaardNaam"] = textOrNull(plan.course->fallbackName);
  }
  if (plan.task) {
    arguments["taakId"] = textOrNull(plan.task->id);
    arguments["taak"] = textOrNull(plan.task->name);
  }
  if (plan.block) arguments["blok"] = *plan.block;
  return askState("plan", std::move(arguments));
}

Future<Zuvezi::State> Zuvezi::configure(std::optional<EndRule> end, std::optional<bool> fixed) {
  // Block and pause go as null, so the lock core keeps its own.
  Json arguments = {{"blok", nullptr}, {"pauze", nullptr}};
  // An end without a kind still goes out, with "soort" null and its minutes; only an unset `end`
  // leaves "einde" out.
  if (end) arguments["einde"] = {{"soort", textOrNull(end->kind)}, {"minuten", end->minutes}};
  if (fixed) arguments["vast"] = *fixed;
  return askState("instellen", std::move(arguments));
}

// Id and name go along on each call, as null when unset, so passing neither sends an explicit null
// course. The task keys appear only when a task is given, and a task with unset fields sends null
// for them.
Future<Zuvezi::State> Zuvezi::setCourse(const std::optional<QString>& id, const std::optional<QString>& name,
                                        const std::optional<IdName>& task) {
  Json arguments = {{"id", textOrNull(id)}, {"naam", textOrNull(name)}};
  if (task) {
    arguments["taakId"] = textOrNull(task->id);
    arguments["taak"] = textOrNull(task->name);
  }
  return askState("vak", std::move(arguments));
}

// The four course and task keys are sent even when they are null, but an unset id or begin is left
// out altogether.
Future<StartResult> Zuvezi::start(const IdName& course, bool lock, bool soft, const IdName& task,
                                  const std::optional<QString>& id, std::optional<Moment> begin) {
  Json arguments = {{"vakId", textOrNull(course.id)},
                    {"vak", textOrNull(course.name)},
                    {"taakId", textOrNull(task.id)},
                    {"taak", textOrNull(task.name)}};
  if (id) arguments["id"] = id->toStdString();
  if (begin) arguments["begin"] = floorMillis(*begin);
  arguments["slot"] = lock;
  // Sent only when true, unlike "slot" above, which goes out either way.
  if (soft) arguments["zacht"] = true;
  return askStart("start", std::move(arguments));
}

// A single pair in the double braces makes a map of one key: startBreak(5) sends {"minuten": 5}.
Future<StartResult> Zuvezi::startBreak(int minutes) { return askStart("pauze", {{"minuten", minutes}}); }

Future<StartResult> Zuvezi::resumeBreak() { return askStart("hervat"); }

Future<StartResult> Zuvezi::lock() { return askStart("slot"); }

Future<Zuvezi::State> Zuvezi::keepGoing() { return askState("doorgaan"); }

Future<StopResult> Zuvezi::stop() { return askStop("stop"); }

Future<StopResult> Zuvezi::tapOutChosen() { return askStop("uittikken"); }

Future<StopResult> Zuvezi::tableDone() { return askStop("tafelKlaar"); }

Future<Zuvezi::State> Zuvezi::tableMore() { return askState("tafelNogEven"); }

Future<Zuvezi::State> Zuvezi::tableSeen() { return askState("tafelGezien"); }

// The reply is read with the adopting flag, so an answered call gives "overgenomen" or "niet". A
// failed call gives "uit" and no state, which a caller has to handle as a third outcome.
Future<StartResult> Zuvezi::adopt(const FocusSession& session) {
  Json arguments = {{"id", session.id.toStdString()},
                    {"begin", floorMillis(session.start)},
                    {"deel", millisOrNull(session.partStart)},
                    {"blok", session.block},
                    {"pauze", session.pause},
                    {"vakId", textOrNull(session.courseId)},
                    {"vak", textOrNull(session.courseName)},
                    {"taakId", textOrNull(session.taskId)},
                    {"taak", textOrNull(session.taskName)}};
  return ask("overnemen", std::move(arguments)).then([](const Json& reply) {
    return zuvezi_replies::start(reply, /*adopting=*/true);
  });
}

// Without a session the call is still made, but carries no "sessie" key.
Future<Zuvezi::State> Zuvezi::follow(const std::optional<FocusSession>& session) {
  Json arguments = {{"toestel", session ? session->device.toStdString() : std::string()}};
  if (session) arguments["sessie"] = session->toJson();
  return askState("volg", std::move(arguments));
}

Future<Zuvezi::State> Zuvezi::forgetFreed(const std::set<QString>& running) {
  // Starting from an array makes an empty set go out as [] instead of null.
  Json ids = Json::array();
  for (const QString& id : running) ids.push_back(id.toStdString());
  return askState("vrijVergeten", {{"lopend", std::move(ids)}});
}

// A double holds whole numbers exactly up to 2^53, so the conversion does not round ordinary
// millisecond times.
Future<Zuvezi::State> Zuvezi::stopFromElsewhere(Moment at, const QString& sessionId) {
  // The lock core reads "op" as any number of ms; it goes as a floating one.
  return askState("stopElders", {{"sessie", sessionId.toStdString()}, {"op", double(floorMillis(at))}});
}

// An empty list can also mean that the call failed. Reading confirms nothing; that takes a
// separate call to handled with the ids.
Future<std::vector<ZuveziSession>> Zuvezi::sessions() {
  return ask("sessies").then([](const Json& reply) { return zuvezi_replies::sessions(reply); });
}

// Done tells only that the call has ended: the reply is dropped, and a failed call completes in
// the same way.
Future<Done> Zuvezi::handled(const QStringList& ids) {
  // With nothing to confirm, no call is sent and the future comes from done().
  if (ids.isEmpty()) return done();
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return ask("verwerkt", {{"ids", std::move(list)}}).then([](const Json&) { return Done{}; });
}

// The time is already in milliseconds and goes out as a whole number. As with handled, Done does
// not tell whether the call succeeded.
Future<Done> Zuvezi::uncover(std::int64_t atMillis) {
  return ask("getekend", {{"op", atMillis}}).then([](const Json&) { return Done{}; });
}

// A failed call still gives a result, filled with defaults: nothing lost and a stop with the
// outcome "uit".
Future<EmergencyResult> Zuvezi::emergencyStop() {
  return ask("noodUit").then([](const Json& reply) { return zuvezi_replies::emergency(reply); });
}

// A failed call gives none here, unlike emergencyStop, so a missing preview can be told from one
// without points.
Future<std::optional<EmergencyPreview>> Zuvezi::emergencyPreview() {
  return ask("noodWie").then([](const Json& reply) { return zuvezi_replies::preview(reply); });
}

}  // namespace vamsu::app
