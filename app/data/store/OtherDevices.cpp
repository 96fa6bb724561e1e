/*
 * Turns a list of sessions from elsewhere into one mirrored session, and keeps the local session
 * and the lock core in step with it. setOtherSessions filters and sorts the list, settles the
 * local session against it, may let the lock core adopt an older one, and finishes in showOthers.
 * followLead takes its lead from the mirror set there, and syncFollow sends it to the lock core
 * once othersRead has marked the list fresh. The state the lock core answers comes back through
 * setZuvezi.
 */
#include <algorithm>
#include <chrono>

#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"
#include "app/l10n/Formats.h"

// The sessions of the user's other devices: at most one shown here, the
// oldest running session wins, this device's lock core takes over an older
// session or follows a lock that runs elsewhere, and a stop made elsewhere
// ends the one here.
namespace vamsu::app {
namespace {

bool before(const FocusSession& a, const FocusSession& b) { return a.start < b.start; }

}  // namespace

Future<Done> AppStore::setOtherSessions(const std::vector<FocusSession>& sessions, const std::set<QString>& gone) {
  if (disposed_) return done();
  const Moment now = focusNow();
  std::vector<FocusSession> kept;
  for (const FocusSession& s : sessions) {
    if (s.start > now || between(s.start, now) >= Duration(kOthersWithin)) continue;
    // A stop set for later leaves the session running; one at or before now ends it.
    if (s.stopAt && *s.stopAt <= now) continue;
    if (endedInStudy(s) || focusAsleep(s, now)) continue;
    FocusSession copy = s;
    // tapSettingsHeld counts only a session marked mine, so a copy from elsewhere must not hold
    // the settings.
    copy.mine = false;
    kept.push_back(std::move(copy));
  }
  // showOthers takes the front and the adoption search the first match, so both rely on the oldest
  // coming first.
  std::stable_sort(kept.begin(), kept.end(), before);

  if (ownSession_) {
    const FocusSession own = *ownSession_;
    const bool sameId = std::any_of(kept.begin(), kept.end(), [&](const FocusSession& k) { return k.id == own.id; });
    // Equal starts are settled by the smaller id: with own "b" and other "a", both at 10:00, own
    // gives way.
    const bool older = std::any_of(kept.begin(), kept.end(), [&](const FocusSession& k) {
      return k.start < own.start || (k.start == own.start && k.id < own.id);
    });
    if (gone.count(own.id) || sameId || takenOver(own) || older) {
      // The other device carries this session on, or an older one wins.
      dropOwn();
    } else {
      const auto phone = std::find_if(kept.begin(), kept.end(), [&](const FocusSession& k) {
        return k.device == QStringLiteral("iphone") && k.id != own.id && k.start > own.start;
      });
      if (phone != kept.end()) {
        checkOwn();
        // checkOwn may have cleared the session, hence the second test. The end never falls before
        // the running part began: a part from 10:30 and a phone session from 10:20 give 10:30.
        if (ownSession_) endOwn(std::max(phone->start, ownSession_->partStart.value_or(ownSession_->start)));
      }
    }
  }

  // While one adoption is pending, a later list goes straight to showOthers instead of starting a
  // second.
  if (lockInUse() && !adopting_) {
    const std::optional<FocusSession> mine = lockState_->session(true);
    if (mine && !mine->partStart) {
      const auto older = std::find_if(kept.begin(), kept.end(), [&](const FocusSession& k) {
        return k.id != mine->id && k.start < mine->start;
      });
      if (older != kept.end()) {
        Future<Done> call = adopt(*older);
        adopting_ = call;
        return call.settled().then([this, alive = alive_, kept](const Done&) {
          if (!*alive) return Done{};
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

void AppStore::showOthers(const std::vector<FocusSession>& kept) {
  if (disposed_) return;
  if (ownSession() || kept.empty()) {
    mirrorSession_.reset();
  } else {
    mirrorSession_ = kept.front();
  }
  // A pending switch lapses once its session is no longer the mirrored one, or already has the
  // course asked for.
  if (pendingSwitch_ && (!mirrorSession_ || mirrorSession_->id != pendingSwitch_->session ||
                         mirrorSession_->courseId == pendingSwitch_->id)) {
    pendingSwitch_.reset();
  }
  syncTicker();
  notifyFocus();
}

Future<Done> AppStore::adopt(const FocusSession& session) {
  return Zuvezi::adopt(session).then([this, alive = alive_, id = session.id](const StartResult& result) {
    if (!*alive) return Done{};
    setZuvezi(result.state);
    if (result.outcome == QStringLiteral("overgenomen")) rememberAdopted(id);
    return Done{};
  });
}

void AppStore::rememberAdopted(const QString& id) {
  const QDate day = today(clock_).date();
  // Ids of an earlier day are dropped before the new one is added, so the stored set covers a
  // single day.
  if (adoptedDay_ != day) adoptedIds_.clear();
  adoptedDay_ = day;
  adoptedIds_.insert(id);
  Json ids = Json::array();
  for (const QString& each : adoptedIds_) ids.push_back(each.toStdString());
  memory_.write("overgenomen", Json{{"dag", day.toString(Qt::ISODate).toStdString()}, {"ids", std::move(ids)}});
}

std::set<QString> AppStore::adoptedToday() const {
  if (adoptedDay_ && *adoptedDay_ == today(clock_).date()) return adoptedIds_;
  return {};
}

// ---- following a lock elsewhere ---------------------------------------------

void AppStore::othersRead() {
  if (othersFresh_) return;
  othersFresh_ = true;
  syncFollow();
}

void AppStore::othersStale() { othersFresh_ = false; }

std::optional<FocusSession> AppStore::followLead() const {
  if (cloudSync_ && !ownSession()) return mirrorSession_;
  return std::nullopt;
}

std::vector<FreedSession> AppStore::followStops() const {
  return lockState_ ? lockState_->followFreed : std::vector<FreedSession>{};
}

Future<Done> AppStore::syncFollow() {
  if (underTest() || followBusy_ || !othersFresh_ || disposed_) return done();
  const std::optional<FocusSession> lead = followLead();
  // A session freed on this device is not followed again while the lock state still lists its id.
  if (lead && lockState_ && lockState_->followFreedIds().count(lead->id)) return done();
  const std::optional<std::string> text = lead ? std::optional<std::string>(lead->toJson().dump()) : std::nullopt;
  const std::optional<QString> leadDevice = lead ? std::optional<QString>(lead->device) : std::nullopt;
  const std::optional<QString> followed = lockState_ ? lockState_->followDevice : std::nullopt;
  // Both must match to skip the call. A changed course alters the JSON, and a device the lock
  // state does not follow yet gets the same text sent again.
  if (text == followSent_ && leadDevice == followed) return done();
  followBusy_ = true;
  followSent_ = text;
  auto alive = alive_;
  Future<Done> out = Zuvezi::follow(lead).then([this, alive](const Zuvezi::State& state) {
    if (!*alive) return Done{};
    setZuvezi(state);
    followBusy_ = false;
    return Done{};
  });
  out.listen([this, alive](const Done*, std::exception_ptr failure) {
    if (failure && *alive) followBusy_ = false;
  });
  return out;
}

Future<Done> AppStore::forgetFreed(const std::set<QString>& running) {
  if (underTest() || disposed_) return done();
  const std::vector<FreedSession> freed = followStops();
  // An empty list counts as all running too, so the lock core is then not called.
  const bool allRun = std::all_of(freed.begin(), freed.end(), [&](const FreedSession& f) {
    return running.count(f.session) > 0;
  });
  if (allRun) return done();
  return Zuvezi::forgetFreed(running).then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

// The refresh after the answer also reads the lock core's sessions and, once the study is ready,
// stores them.
Future<Done> AppStore::stopFromElsewhere(const QString& sessionId, Moment at) {
  if (underTest() || disposed_) return done();
  return Zuvezi::stopFromElsewhere(at, sessionId).then([this, alive = alive_](const Zuvezi::State& state) {
    if (!*alive) return done();
    setZuvezi(state);
    return refreshZuvezi();
  });
}

}  // namespace vamsu::app
