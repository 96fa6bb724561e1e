/*
 * Connects the lock core to the app over the kLock channel. open() installs the handler and
 * publishes the camera to the core; the other methods carry out requests and mostly answer with a
 * fresh state(), so the app sees the result of its own call. A camera touch runs from tap()
 * through touched(), which stores the outcome, sends it to the app and then answers the request. A
 * stored outcome can be fetched later, once, with takeLastTap(). The messenger, camera and pickers
 * are borrowed, not owned.
 */
#include "host/lock/MacZuvezi.h"

#include <QFutureWatcher>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "host/lock/ChannelArgs.h"
#include "host/lock/LockChannelParts.h"
#include "host/lock/OutcomeMap.h"
#include "host/lock/PlainPrefs.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/LockStart.h"
#include "platform/channels/ChannelNames.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"

namespace vamsu::host {
namespace {

using lock::Outcome;
using lock::ZuveziCore;
using namespace channel_args;

// The camera the lock core asks about. The core's test is a plain function,
// and the notification planning asks it from its own thread as well.
std::atomic<TouchCamera*> pairedCamera{nullptr};

// No published camera counts as not paired. The pointer is not owned, so the camera must live for
// as long as it is published here.
bool cameraIsPaired() {
  const TouchCamera* camera = pairedCamera.load();
  return camera != nullptr && camera->paired();
}

}  // namespace

MacZuvezi::MacZuvezi(MacZuveziServices services, QObject* parent) : QObject(parent), services_(services) {}

MacZuvezi::~MacZuvezi() {
  if (messenger_) messenger_->setHandler(channels::kLock, nullptr);
  // Clears the shared pointer only if it still holds this object's camera; one published by a
  // later object stays. The copy is needed because a failed exchange writes the value it found
  // into its first argument.
  TouchCamera* mine = camera_;
  pairedCamera.compare_exchange_strong(mine, nullptr);
}

void MacZuvezi::registerChannel(Messenger& messenger, lock::ZuveziPlanning& planning, lock::LockBlocker* blocker,
                                TouchCamera* camera, SlotPickers* pickers) {
  // The camera's pairing is known before the core restores a routine lock,
  // which needs a touchpoint.
  open(messenger, camera, pickers);
  lock::registerLockPlanning(services_.core, planning, blocker);
}

void MacZuvezi::open(Messenger& messenger, TouchCamera* camera, SlotPickers* pickers) {
  messenger_ = &messenger;
  camera_ = camera;
  pickers_ = pickers;
  // The handler may be called after this object is gone; the guarded pointer then turns the call
  // into a MissingHandler answer.
  QPointer<MacZuvezi> self(this);
  messenger.setHandler(channels::kLock, [self](const std::string& method, const Json& arguments, Responder respond) {
    if (self) {
      self->handle(method, arguments, std::move(respond));
    } else {
      respond(MissingHandler{});
    }
  });
  pairedCamera.store(camera);
  ZuveziCore::setCameraPaired(&cameraIsPaired);
}

lock::Date MacZuvezi::now() const { return services_.core.trustedNow(); }

Json MacZuvezi::state() {
  ZuveziCore& core = services_.core;
  Json map = core.state(core.trustedNow());
  map["nfc"] = true;
  map["camera"] = true;
  map["mac"] = true;
  const bool paired = camera_ != nullptr && camera_->paired();
  map["cameraGekoppeld"] = paired;
  if (paired) {
    map["apparaat"] = true;
    std::int64_t points = 0;
    if (const auto it = map.find("tikpunten"); it != map.end() && it->is_number_integer()) {
      points = it->get<std::int64_t>();
    }
    // A paired camera counts as a touchpoint: a count of 0, or one missing or not an integer,
    // becomes 1, while 3 stays 3.
    map["tikpunten"] = std::max<std::int64_t>(points, 1);
  }
  const lock::FamilyActivitySelection chosen = core.selection();
  Json sites = Json::array();
  for (const lock::WebDomainToken& site : chosen.webDomainTokens) sites.push_back(site.domain);
  map["sitesNamen"] = std::move(sites);
  std::vector<std::string> ids;
  for (const lock::ApplicationToken& app : chosen.applicationTokens) ids.push_back(app.id);
  // Without the remembered names each app goes by its identifier.
  std::vector<std::string> names = pickers_ ? pickers_->names(ids) : ids;
  // Sorted here as well, since the bare identifiers come in the order of the selection.
  std::sort(names.begin(), names.end());
  map["appsNamen"] = names;
  // The browsers where locked websites stay open, as the lock settings say.
  map["browsersZonderExtensie"] = pickers_ ? pickers_->browsersWithoutExtension() : std::vector<std::string>();
  const bool seen = services_.standard.boolValue(kStepsKey).value_or(false);
  // The variable counts as soon as it is set, even to an empty value.
  map["stappen"] = seen || qEnvironmentVariableIsSet("VAMSU_FOTO");
  return map;
}

Json MacZuvezi::chose(const lock::FamilyActivitySelection& chosen) {
  ZuveziCore& core = services_.core;
  const std::optional<std::string> refusal = core.choose(chosen, core.trustedNow());
  // The schedules follow the choice whether or not it was taken.
  core.ensureScheduled(core.trustedNow());
  Json map = state();
  if (refusal) map["geweigerd"] = *refusal;
  return map;
}

Json MacZuvezi::takeLastTap() {
  PreferenceStore& standard = services_.standard;
  const std::optional<PrefMap> stored = standard.mapValue(kLastTapKey);
  if (!stored) return Json();
  // Handed over at most once, whatever follows.
  standard.remove(kLastTapKey);
  std::optional<double> millis;
  if (const auto it = stored->find("op"); it != stored->end()) {
    if (const double* d = it->second.get<double>()) millis = *d;
    // The time may be stored as a floating-point or as an integer number; both are read as
    // milliseconds. Any other type leaves `millis` empty, and the touch is dropped.
    if (const std::int64_t* i = it->second.get<std::int64_t>()) millis = static_cast<double>(*i);
  }
  if (!millis || !std::isfinite(*millis)) return Json();
  // Both sides in seconds: with `op` at 1,000,000 ms, a wall clock of 1,059,000,000 µs gives an
  // age of 59 and the touch is handed over; at 1,060,000,000 µs the age is 60 and it is not.
  const double age = static_cast<double>(services_.wall.nowMicros()) / 1e6 - *millis / 1000.0;
  if (age >= 60.0) return Json();
  return plainJson(PrefValue(*stored));
}

// --- The camera touch.

void MacZuvezi::tap(Responder respond) {
  if (!camera_) {
    // No camera on this computer: a touch that cannot be made.
    respond(Json());
    return;
  }
  QPointer<MacZuvezi> self(this);
  // Each way out answers the request: null when this object is gone or the result is not "ok",
  // otherwise whatever touched() answers.
  camera_->run([self, respond](const QString& result) {
    if (!self || result != u"ok") {
      respond(Json());
      return;
    }
    self->touched(respond);
  });
}

void MacZuvezi::touched(Responder respond) {
  ZuveziCore& core = services_.core;
  const lock::Date at = core.trustedNow();
  // Read before core.tap(), which may end the session and with it these flags. The table flag
  // counts only while a session is active.
  const bool activeBefore = core.defaults.flag(lock::keys::active);
  const bool tableBefore = activeBefore && core.defaults.flag(lock::keys::sessionTable);
  const Outcome outcome = core.tap(at);
  // A meal-table session before the touch (which it may have ended) or
  // after it.
  bool table = tableBefore;
  if (!table && core.defaults.flag(lock::keys::active)) table = core.defaults.flag(lock::keys::sessionTable);

  if (outcome.is<Outcome::Undone>()) {
    // The session never was: the app must not show it at its next launch.
    services_.standard.remove(kLastTapKey);
    sendTap(Json{{"uitkomst", "stilGestopt"}, {"op", millis(at)}});
  } else {
    Json map = describe(outcome);
    map["op"] = millis(at);
    if (table) map["tafel"] = true;
    // Stored before it is sent, because sending moves the map away, and so that takeLastTap() can
    // still find a touch the app did not receive.
    services_.standard.set(kLastTapKey, prefOf(map));
    sendTap(std::move(map));
  }
  // A started session is answered only when the planning that follows has finished; other outcomes
  // are answered at once.
  if (outcome.is<Outcome::Started>()) {
    afterPlanning([this, respond] { respond(state()); });
  } else {
    respond(state());
  }
}

void MacZuvezi::sendTap(Json map) {
  if (!messenger_) return;
  messenger_->invoke(channels::kLock, "tik", std::move(map), nullptr, ChannelEnd::App);
}

void MacZuvezi::afterPlanning(std::function<void()> then) {
  // The watcher goes with this object: an answer to a front that is gone
  // is never given.
  auto* watcher = new QFutureWatcher<void>(this);
  // Connected before setFuture(), so that a future already finished is not missed.
  connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)]() mutable {
    watcher->deleteLater();
    // Takes the callback out of the closure before calling it, so what it holds, the responder
    // included, is released right after the call.
    std::exchange(then, nullptr)();
  });
  watcher->setFuture(services_.core.nextPlanning());
}

// --- The routines.

Json MacZuvezi::saveRoutine(std::string_view method, const Json& arguments) {
  ZuveziCore& core = services_.core;
  const Json& args = mapOf(arguments);
  const std::optional<std::int64_t> index = number(args, "index");
  std::optional<lock::Routine> routine;
  if (const Json* stored = map(args, "routine")) {
    const std::optional<PrefValue> value = prefOf(*stored, ChannelNumbers::integralAsInteger);
    routine = lock::Routine::fromStored(value ? &*value : nullptr);
  }
  using Refusal = ZuveziCore::RoutineRefusal;
  // Starts as a refusal that only a call to the core replaces, so an unknown method, an unreadable
  // routine or a missing "aan" ends as invalid without touching the core.
  std::optional<Refusal> refusal = Refusal::invalid;
  if (method == "routineToevoegen" && routine) {
    // Adding is the one change that needs no index, so it is tested before the index is. It
    // extends a copy of the list, which the core may still refuse.
    std::vector<lock::Routine> next = core.routines();
    next.push_back(*routine);
    refusal = core.saveRoutines(next, core.trustedNow());
  } else if (!index) {
    refusal = Refusal::invalid;
  } else if (method == "routineWijzigen" && routine) {
    refusal = core.changeRoutine(*index, *routine, core.trustedNow());
  } else if (method == "routineWeg") {
    refusal = core.removeRoutine(*index, core.trustedNow());
  } else if (const std::optional<bool> on = boolean(args, "aan"); method == "routineAan" && on) {
    refusal = core.setRoutine(*index, *on, core.trustedNow());
  }
  // The state is read after the change, so the reply shows the routines as they now are, with the
  // reason added if the change was refused.
  Json reply = state();
  if (refusal) reply["geweigerd"] = std::string(ZuveziCore::refusalText(*refusal));
  return reply;
}

}  // namespace vamsu::host
