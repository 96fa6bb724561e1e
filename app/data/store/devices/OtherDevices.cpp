/*
 * Weighs the sessions of other devices against the one running here. setOtherSessions filters and
 * sorts the list, lets the own session give way, be cut short or be swapped through adopt, and
 * then shows the oldest one left. Separately, syncFollow tells the lock which shown session to
 * follow; it does nothing until othersFresh_ is set and runs one call at a time. States answered
 * by Zuvezi are handed to the lock side through setZuvezi.
 */
#include "app/data/store/devices/OtherDevices.h"

#include <algorithm>
#include <chrono>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/core/WaitList.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "app/l10n/Formats.h"
#include "platform/json/Json.h"

// The sessions of the user's other devices: at most one shown here, the
// oldest running session wins, this device's lock core takes over an older
// session or follows a lock that runs elsewhere, and a stop made elsewhere
// ends the one here.
namespace vamsu::app {
namespace {

bool before(const FocusSession& a, const FocusSession& b) { return a.start < b.start; }

}  // namespace

OtherDevices::OtherDevices(Sessions& sessions, Shown& shown, LockSide& lock, const StoreSettings& settings,
                           FileMemory& memory, Clock& clock)
    : sessions_(sessions), shown_(shown), lock_(lock), settings_(settings), memory_(memory), clock_(clock) {
  // Switching the cloud sync off is done once this side let go.
  connect(&settings_, &StoreSettings::syncSwitchedOff, this, [this](WaitList* waits) { waits->add(syncEnded()); });
}

void OtherDevices::showOthers(const std::vector<FocusSession>& kept) {
  if (disposed_) return;
  shown_.show(kept.empty() || sessions_.ownSession() ? std::nullopt : std::optional<FocusSession>(kept.front()));
}

Moment OtherDevices::now() const { return momentOfMicros(clock_.nowMicros()); }

Future<Done> OtherDevices::setOtherSessions(const std::vector<FocusSession>& sessions, const std::set<QString>& gone) {
  if (disposed_) return done();
  const Moment now = this->now();
  std::vector<FocusSession> kept;
  for (const FocusSession& s : sessions) {
    // A start in the future or 24 hours or more ago drops the session: at 12:00 one begun at 12:00
    // the day before is out, one begun at 12:01 stays.
    if (s.start > now || between(s.start, now) >= Duration(kOthersWithin)) continue;
    if (s.stopAt && *s.stopAt <= now) continue;
    if (shown_.endedInStudy(s) || focusAsleep(s, now)) continue;
    FocusSession copy = s;
    copy.mine = false;
    kept.push_back(std::move(copy));
  }
  // Later steps rely on this order: showOthers takes the front and the take-over search below
  // takes the first match, so both get the oldest.
  std::stable_sort(kept.begin(), kept.end(), before);

  if (sessions_.appOnlySession()) {
    const FocusSession own = *sessions_.appOnlySession();
    const bool sameId = std::any_of(kept.begin(), kept.end(), [&](const FocusSession& k) { return k.id == own.id; });
    const bool older = std::any_of(kept.begin(), kept.end(), [&](const FocusSession& k) {
      // On equal starts the smaller id wins. Two devices that compare the same pair therefore
      // agree: with ids a and b, the holder of b gives way and the holder of a goes on.
      return k.start < own.start || (k.start == own.start && k.id < own.id);
    });
    if (gone.count(own.id) || sameId || sessions_.takenOver(own) || older) {
      // The other device carries this session on, or an older one wins.
      sessions_.dropOwn();
    } else {
      // Only a phone session can end the own one by starting later; later sessions of other
      // devices leave it running.
      const auto phone = std::find_if(kept.begin(), kept.end(), [&](const FocusSession& k) {
        return k.device == QStringLiteral("iphone") && k.id != own.id && k.start > own.start;
      });
      if (phone != kept.end()) {
        sessions_.checkOwn();
        // checkOwn may have changed the own session, so it is read anew and ended only if it is
        // still there.
        if (const std::optional<FocusSession>& own = sessions_.appOnlySession()) {
          // The end is not put before the running part: with a part begun at 10:30 and a phone
          // session from 10:20, the own one ends at 10:30. Without partStart the session's own
          // start is the lower bound.
          sessions_.endOwn(std::max(phone->start, own->partStart.value_or(own->start)), false, true);
        }
      }
    }
  }

  if (lock_.lockInUse() && !adopting_) {
    const std::optional<FocusSession> mine = lock_.lockState()->session(true);
    // A lock session with partStart set is not swapped for an older one.
    if (mine && !mine->partStart) {
      const auto older = std::find_if(kept.begin(), kept.end(), [&](const FocusSession& k) {
        return k.id != mine->id && k.start < mine->start;
      });
      if (older != kept.end()) {
        Future<Done> call = adopt(*older);
        // Blocks a second take-over until this call has settled, failed or not. The view is
        // updated only then, because showOthers asks whether a session of this device runs.
        adopting_ = call;
        return call.settled().then(this, [this, kept](const Done&) {
          adopting_.reset();
          showOthers(kept);
          return Done{};
        });
      }
    }
  }
  showOthers(kept);
  return done();
}

Future<Done> OtherDevices::adopt(const FocusSession& session) {
  return Zuvezi::adopt(session).then(this, [this, id = session.id](const StartResult& result) {
    lock_.setZuvezi(result.state);
    // Only this outcome puts the id on the day's list; the answered state is passed on whatever
    // the outcome.
    if (result.outcome == QStringLiteral("overgenomen")) rememberAdopted(id);
    return Done{};
  });
}

void OtherDevices::rememberAdopted(const QString& id) {
  const QDate day = today(clock_).date();
  // Ids of an earlier day go before the new one is added, so memory and file hold a single day.
  if (adoptedDay_ != day) adoptedIds_.clear();
  adoptedDay_ = day;
  adoptedIds_.insert(id);
  Json ids = Json::array();
  for (const QString& each : adoptedIds_) ids.push_back(each.toStdString());
  memory_.write("overgenomen", Json{{"dag", day.toString(Qt::ISODate).toStdString()}, {"ids", std::move(ids)}});
}

std::set<QString> OtherDevices::adoptedToday() const {
  // After midnight the old ids stop counting here, although the set itself is cleared only by the
  // next take-over.
  if (adoptedDay_ && *adoptedDay_ == today(clock_).date()) return adoptedIds_;
  return {};
}

// ---- following a lock elsewhere ---------------------------------------------

void OtherDevices::setDeviceName(const QString& name) { lock_.setDeviceName(name); }

void OtherDevices::othersRead() {
  if (othersFresh_) return;
  othersFresh_ = true;
  syncFollow();
}

void OtherDevices::othersStale() { othersFresh_ = false; }

std::optional<FocusSession> OtherDevices::followLead() const {
  if (settings_.cloudSync() && !sessions_.ownSession()) return shown_.mirroredSession();
  return std::nullopt;
}

std::vector<FreedSession> OtherDevices::followStops() const {
  const std::optional<ZuveziState>& state = lock_.lockState();
  return state ? state->followFreed : std::vector<FreedSession>{};
}

Future<Done> OtherDevices::syncFollow() {
  if (underTest() || followBusy_ || !othersFresh_ || disposed_) return done();
  const std::optional<FocusSession> lead = followLead();
  const std::optional<ZuveziState>& state = lock_.lockState();
  // A lead whose id is among the freed ones is not sent to the lock again.
  if (lead && state && state->followFreedIds().count(lead->id)) return done();
  const std::optional<std::string> text = lead ? std::optional<std::string>(lead->toJson().dump()) : std::nullopt;
  const std::optional<QString> leadDevice = lead ? std::optional<QString>(lead->device) : std::nullopt;
  const std::optional<QString> followed = state ? state->followDevice : std::nullopt;
  // Both must match to skip the call: a session that was sent before is sent again when the lock's
  // followDevice differs from the lead's device, for instance because it is empty.
  if (text == followSent_ && leadDevice == followed) return done();
  followBusy_ = true;
  followSent_ = text;
  Future<Done> out = Zuvezi::follow(lead).then(this, [this](const Zuvezi::State& answer) {
    lock_.setZuvezi(answer);
    followBusy_ = false;
    return Done{};
  });
  // The step above clears the flag only on success; without this listener a failed call would
  // block following from then on.
  out.listen(this, [this](const Done*, std::exception_ptr failure) {
    if (failure) followBusy_ = false;
  });
  return out;
}

Future<Done> OtherDevices::forgetFreed(const std::set<QString>& running) {
  if (underTest() || disposed_) return done();
  const std::vector<FreedSession> freed = followStops();
  // An empty list counts as all running, so no call is made. With a and b freed and only a
  // running, the call goes out.
  const bool allRun = std::all_of(freed.begin(), freed.end(), [&](const FreedSession& f) {
    return running.count(f.session) > 0;
  });
  if (allRun) return done();
  return Zuvezi::forgetFreed(running).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> OtherDevices::stopFromElsewhere(const QString& sessionId, Moment at) {
  if (underTest() || disposed_) return done();
  return Zuvezi::stopFromElsewhere(at, sessionId).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return lock_.refreshZuvezi();
  });
}

Future<Done> OtherDevices::syncEnded() {
  // Without sync the other devices show nothing here, and a lock that
  // followed one of them is released.
  return setOtherSessions({}).settled().then(this, [this](const Done&) -> Future<Done> {
    // syncFollow returns early while othersFresh_ is false, so the flag is set here even if
    // nothing was read; otherwise the release would not be sent.
    othersFresh_ = true;
    return syncFollow().settled();
  });
}

void OtherDevices::recall() {
  try {
    const QDate day = today(clock_).date();
    const std::optional<Json> adopted = memory_.read("overgenomen");
    if (!adopted || !adopted->is_object()) return;
    const auto on = adopted->find("dag");
    if (on == adopted->end() || !on->is_string()) return;
    const QDate stored = QDate::fromString(QString::fromStdString(on->get<std::string>()), Qt::ISODate);
    if (!stored.isValid() || stored != day) return;
    const auto ids = adopted->find("ids");
    if (ids == adopted->end() || !ids->is_array()) return;
    for (const Json& id : *ids) {
      if (id.is_string()) adoptedIds_.insert(QString::fromStdString(id.get<std::string>()));
    }
    // Set last, so ids inserted before an exception do not count in adoptedToday, and the next
    // rememberAdopted clears them.
    adoptedDay_ = day;
  } catch (...) {
  }
}

}  // namespace vamsu::app
