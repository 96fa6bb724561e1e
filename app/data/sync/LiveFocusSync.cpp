/*
 * Keeps this device's focus record and the other devices' sessions in step. Each tick first runs
 * write, which queues a save when the record's text changed, and then asks for a read round. A
 * round reads the devices one after another into files_read_ and ends in publish, which follows
 * stops, hands the sessions to Others when they look different, and then follows claims and
 * switches. Since detach can come between any two of these steps, the later ones check attached_
 * again.
 */
#include "app/data/sync/LiveFocusSync.h"

#include <QDateTime>

#include <cstdio>
#include <set>
#include <vector>

#include "app/data/focusmodel/Millis.h"
#include "platform/json/Json.h"
#include "platform/time/Aligned.h"

namespace vamsu::app {

// One round's shared state. `now` is taken once, so all records of the round are judged against
// the same moment.
struct ReadRound {
  Moment now;
  bool failed = false;  // a read failed and the device's record was kept
};

namespace {

// The order here is also the order of the entries in publish's signature, which keeps equal
// pictures equal as text.
const char* const kDevices[] = {"iphone", "mac", "ipad"};

bool logReads() { return qgetenv("VAMSU_LOG_FOCUS") == "1"; }

void logRead(Moment now, const QString& device, const std::optional<std::string>& text) {
  const QString when =
      QDateTime::fromMSecsSinceEpoch(floorMillis(now)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  const std::string line = "focus " + when.toStdString() + " " + device.toStdString() + ": " +
                           text.value_or("geen") + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

Json optionalText(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

Json momentOrNull(const std::optional<Moment>& at) { return at ? Json(floorMillis(*at)) : Json(nullptr); }

}  // namespace

LiveFocusSync::LiveFocusSync(Focus& focus, Others& others, Clock& clock, TimerSource& timers,
                             std::unique_ptr<LiveFocusFiles> files, QObject* parent)
    : QObject(parent), focus_(focus), others_(others), clock_(clock), timers_(timers), files_(std::move(files)) {}

LiveFocusSync::~LiveFocusSync() { detach(); }

Moment LiveFocusSync::now() const { return momentOfMicros(clock_.nowMicros()); }

Future<Done> LiveFocusSync::attach() {
  if (attached_ || detached_) return done();
  attached_ = true;
  // The name has to come first: it decides which file write saves to and which device the reads
  // skip.
  return files_->deviceName().then(this, [this](const QString& name) -> Future<Done> {
    if (!attached_) return done();
    device_ = name;
    others_.setDeviceName(name);
    listening_ = focus_.followFocus(this, [this] { changed(); });
    changed();
    armTick();
    return refresh();
  });
}

void LiveFocusSync::detach() {
  if (detached_) return;
  detached_ = true;
  attached_ = false;
  // Without this the timer could fire into an object that is being destroyed, as the destructor
  // relies on detach.
  if (tick_) timers_.cancel(tick_);
  tick_ = 0;
  disconnect(listening_);
}

Future<Done> LiveFocusSync::refresh() {
  if (!attached_) return done();
  // Nothing to ask for first: the cloud folder is always on this machine.
  return readNow();
}

void LiveFocusSync::armTick() {
  if (!attached_) return;
  tick_ = timers_.start(untilAligned(clock_.nowMillis(), kPeriod), [this] {
    // The timer has fired, so its id is cleared before tick runs; a detach from within tick then
    // has nothing to cancel, and armTick sees attached_ false and starts no new one.
    tick_ = 0;
    tick();
    armTick();
  });
}

void LiveFocusSync::tick() {
  // Writing on every tick lets the heartbeat move on and retries a save that failed, even when the
  // focus itself didn't change.
  write();
  readNow();
}

void LiveFocusSync::changed() {
  write();
  const auto own = focus_.ownSession();
  const std::optional<QString> id = own ? std::optional<QString>(own->id) : std::nullopt;
  // ownSeen_ has two levels: the outer one is empty until the first look, the inner one when no
  // session runs here. So the first call counts as a change even without a session.
  if (!ownSeen_ || *ownSeen_ != id) {
    ownSeen_ = id;
    // Another session here: what the others show is published again.
    published_.reset();
    readNow();
  }
}

void LiveFocusSync::write() {
  const auto own = focus_.ownSession();
  const auto beat = focus_.ownFocusBeat();
  // The held beat changes the text only once a minute: with 10:00:00 held, a beat of 10:00:59
  // leaves the record as it is and one of 10:01:00 moves it on.
  if (!own || !beat) {
    heldBeat_.reset();
    heldBeatSession_.reset();
  } else if (!heldBeat_ || heldBeatSession_ != own->id) {
    heldBeat_ = beat;
    heldBeatSession_ = own->id;
  } else if (*beat < *heldBeat_ || *beat - *heldBeat_ >= kBeatStep) {
    // A clock set back shows at once; forward the beat moves a minute at a
    // time, so an app-only session costs one save a minute.
    heldBeat_ = beat;
  }

  FocusFileInput input;
  input.device = device_;
  input.own = own;
  input.heartbeat = heldBeat_;
  if (const auto choice = focus_.todaysChoice(); choice && choice->courseId) {
    input.choiceAt = choice->at;
    input.choiceId = choice->courseId;
    input.choiceName = choice->courseName;
  }
  input.adopted = others_.adoptedToday();
  input.pendingSwitch = focus_.switchAsked();
  input.freed = others_.followStops();
  std::string text = focusFileMap(input).dump();
  if (lastText_ == text) return;
  // Noted before the save ends, so ticks in the meantime don't queue the same text again.
  lastText_ = text;
  const std::string name = focusFileOf(device_);
  // Each save waits for the one before it, so an older text can't overwrite a newer one.
  saveChain_ = saveChain_
                   .then(this, [this, name, text](const Done&) {
                     // After a failed save the note is cleared only if it is still this text; a
                     // newer text queued meanwhile keeps its own.
                     return files_->write(name, text).then(this, [this, text](const bool& saved) {
                       // Saved again at the next change or tick.
                       if (!saved && lastText_ == text) lastText_.reset();
                       return Done{};
                     });
                   })
                   .settled();
}

Future<Done> LiveFocusSync::readNow() {
  if (!attached_) return done();
  if (reading_) {
    readAgain_ = true;
    return done();
  }
  reading_ = true;
  return readLoop();
}

Future<Done> LiveFocusSync::readLoop() {
  // Cleared at the start of a round, so however many requests come in during it, they lead to one
  // more round.
  readAgain_ = false;
  return readOnce()
      .then(this,
            [this](const Done&) -> Future<Done> {
              if (!attached_ || !readAgain_) {
                reading_ = false;
                return done();
              }
              return readLoop();
            })
      .recover(this, [this](std::exception_ptr error) -> Future<Done> {
        // Has to be cleared on failure as well, or each later readNow would only set readAgain_
        // and nothing would be read again.
        reading_ = false;
        std::rethrow_exception(error);
      });
}

Future<Done> LiveFocusSync::readOnce() {
  auto round = std::make_shared<ReadRound>();
  round->now = now();
  return readDevice(round, 0);
}

// Goes through the devices by calling itself with the next index; past the last one it publishes.
// A failed read is turned into a normal result, so one device can't keep the round from the
// others.
Future<Done> LiveFocusSync::readDevice(std::shared_ptr<ReadRound> round, std::size_t index) {
  if (index >= std::size(kDevices)) return publish(round);
  const QString device = QString::fromLatin1(kDevices[index]);
  if (device == device_) return readDevice(round, index + 1);
  return files_->read(focusFileOf(device))
      .then(this,
            [this, round, device](const std::optional<std::string>& text) {
              // An answer of any kind ends the row of failures, also when its text turns out not
              // to be JSON.
              failures_.erase(device);
              if (logReads()) logRead(round->now, device, text);
              if (!text) {
                files_read_.erase(device);
                return true;
              }
              try {
                const Json map = Json::parse(*text);
                // Anything but an object leaves the last record in use.
                if (map.is_object()) files_read_[device] = parseFocusFile(map, round->now);
              } catch (const Json::exception&) {
              }
              return true;
            })
      .recover(this,
               [this, round, device](std::exception_ptr error) -> bool {
                 try {
                   std::rethrow_exception(error);
                 } catch (const FocusReadFailed&) {
                   // Failures 1 to 5 keep the last record and mark the round; the 6th drops the
                   // record. The count stays above zero until a read succeeds, so the others
                   // remain stale for the store.
                   if (++failures_[device] > kFailuresKept) {
                     files_read_.erase(device);
                   } else {
                     round->failed = true;
                   }
                 }
                 return true;
               })
      .then(this, [this, round, index](const bool&) { return readDevice(round, index + 1); });
}

// Works in a fixed order: the stop for this device's own session, the clearing of freed sessions,
// the hand-over to the store, and last the claim and switch. Each step waits for the one before.
Future<Done> LiveFocusSync::publish(std::shared_ptr<ReadRound> round) {
  if (!attached_) return done();
  const Moment at = round->now;
  std::vector<FocusFile> files;
  for (const char* name : kDevices) {
    const auto it = files_read_.find(QString::fromLatin1(name));
    if (it != files_read_.end()) files.push_back(it->second);
  }

  std::map<QString, Moment> stops;
  for (const FocusFile& file : files) {
    for (const FreedSession& stop : file.stops) {
      const auto it = stops.find(stop.session);
      // When several devices stop the same session the earliest moment counts: of 10:05 and 10:03,
      // 10:03 is kept.
      if (it == stops.end() || stop.at < it->second) stops[stop.session] = stop.at;
    }
  }
  std::set<QString> freed;
  for (const auto& [id, when] : stops) freed.insert(id);
  // Stops known on this side count as well, so a session freed here is hidden while its device's
  // record still shows it.
  for (const FreedSession& f : others_.followStops()) freed.insert(f.session);

  std::set<QString> running;
  std::vector<FocusFile> shown = files;
  for (FocusFile& file : shown) {
    if (!file.session) continue;
    // Noted before the session is hidden, so a stopped session that is still in its record counts
    // as running for forgetFreed.
    running.insert(file.session->id);
    if (freed.count(file.session->id)) file.session.reset();
  }

  return followStop(stops)
      .then(this,
            [this, running](const Done&) {
              // Only with every device read is the running set complete; otherwise a session could
              // look ended just because its record wasn't read.
              if (attached_ && failures_.empty()) return others_.forgetFreed(running);
              return done();
            })
      .then(this, [this, round, shown, at](const Done&) -> Future<Done> {
        if (!attached_) return done();
        // The signature holds what the others show, as text to compare with the last published
        // one. Claims are not part of it, but a new session here clears published_, so the next
        // hand-over looks at them.
        Json signature = Json::array();
        std::vector<FocusSession> sessions;
        std::set<QString> gone;
        std::vector<DeskClaim> claims;
        std::vector<SwitchRequest> requests;
        for (const FocusFile& file : shown) {
          Json entry = Json::array();
          if (const auto& s = file.session) {
            // The signature takes this yes or no and not the beat itself, so a beat moving on
            // doesn't publish again. With a beat of 10:00:00 it is still false at 10:10:00 and
            // turns true just after.
            const bool staleMac = s->device == QStringLiteral("mac") && s->beat && at - *s->beat > kMacAway;
            entry = Json::array({s->id.toStdString(), floorMillis(s->start), momentOrNull(s->partStart),
                                 optionalText(s->courseId), optionalText(s->taskId), s->slot, staleMac});
            sessions.push_back(*s);
          }
          Json adopted = Json::array();
          for (const QString& id : file.adopted) {
            adopted.push_back(id.toStdString());
            gone.insert(id);
          }
          entry.push_back(std::move(adopted));
          if (const auto& r = file.switchRequest) {
            entry.push_back(Json::array({floorMillis(r->at), optionalText(r->id), r->session.toStdString()}));
          } else {
            entry.push_back(nullptr);
          }
          signature.push_back(std::move(entry));
          if (file.claim) claims.push_back(*file.claim);
          if (file.switchRequest) requests.push_back(*file.switchRequest);
        }
        std::string text = signature.dump();
        // Until something was published, a round with a kept record after
        // a failed read is no picture of the others.
        if (round->failed && !published_) return done();
        if (!failures_.empty()) others_.othersStale();
        const bool changed = published_ != text;
        Future<Done> step = done();
        if (changed) {
          // Set before the hand-over, so a later round with the same picture doesn't repeat it.
          published_ = text;
          step = others_.setOtherSessions(sessions, gone);
        }
        return step.then(this, [this, changed, claims, requests](const Done&) -> Future<Done> {
          // Reported after the hand-over is done, so the store already has the sessions when it
          // hears the others were read.
          if (failures_.empty()) others_.othersRead();
          if (!changed) return done();
          Future<Done> claimed = device_ == QStringLiteral("iphone") ? followClaim(claims) : done();
          return claimed.then(this, [this, requests](const Done&) { return followSwitch(requests); });
        });
      });
}

Future<Done> LiveFocusSync::followStop(const std::map<QString, Moment>& stops) {
  const auto own = focus_.ownSession();
  if (!own) return done();
  const auto it = stops.find(own->id);
  if (it == stops.end() || stoppedOnRequest_ == own->id) return done();
  // The other device's record can repeat its request in every round, so the session is marked
  // before the stop is asked for.
  stoppedOnRequest_ = own->id;
  return others_.stopFromElsewhere(own->id, it->second);
}

Future<Done> LiveFocusSync::followSwitch(const std::vector<SwitchRequest>& requests) {
  const auto own = focus_.ownSession();
  if (!own || requests.empty()) return done();
  std::optional<SwitchRequest> latest;
  for (const SwitchRequest& r : requests) {
    // Only requests for the session running here count. At equal moments the first in device order
    // stays.
    if (r.session == own->id && (!latest || r.at > latest->at)) latest = r;
  }
  if (!latest || switchFollowed_ == latest->at) return done();
  // Marked by its moment before the checks below, so a request they turn down isn't looked at
  // again either.
  switchFollowed_ = latest->at;
  // A choice made here at the same moment or later wins.
  if (const auto choice = focus_.todaysChoice(); choice && latest->at <= choice->at) return done();
  if (latest->id == own->courseId) return done();
  if (latest->id && focus_.hasCourse(*latest->id)) return focus_.takeCourse(*latest->id);
  return done();
}

Future<Done> LiveFocusSync::followClaim(const std::vector<DeskClaim>& claims) {
  const auto own = focus_.ownSession();
  if (!own || own->source != QStringLiteral("tik") || claimExamined_ == own->id || claims.empty()) return done();
  // A claim is taken up only in a session's first two minutes: at 10:01:59 for one begun at
  // 10:00:00, but no longer at 10:02:00.
  if (now() - own->start >= kClaimWithin) return done();
  // Set only now, so a round without claims doesn't use up the session's one look.
  claimExamined_ = own->id;
  DeskClaim latest = claims.front();
  for (const DeskClaim& c : claims) {
    if (c.at > latest.at) latest = c;
  }
  // Of claims at 09:50 and 09:57 the later one is left here, and a choice made on this device at
  // 09:57 or after still wins over it.
  if (const auto choice = focus_.todaysChoice(); choice && latest.at <= choice->at) return done();
  if (latest.id != own->courseId && focus_.hasCourse(latest.id)) return focus_.takeCourse(latest.id);
  return done();
}

}  // namespace vamsu::app
