/*
 * Saves focus texts as records one at a time on a worker thread and nudges other devices through
 * follow-up records. A save is queued, taken up by next(), written by send() on the pool and
 * brought back to finish() on the object's thread, which answers the caller and starts the next
 * one. The queue, the running job and the timers belong to that thread, while the store, the
 * preferences and the clock are also used from the pool. A saved new session leads, after a delay,
 * to alertAbsent(); saveRaw() and load() reach the store directly on the caller's thread.
 */
#include "host/cloud/FocusCloud.h"

#include <QMetaObject>

#include <nlohmann/json.hpp>

#include "platform/json/Json.h"
#include "platform/json/SmallJson.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/records/RecordStore.h"
#include "platform/time/Clock.h"

namespace vamsu::host {
namespace {

constexpr const char* kFocusType = "Focus";

// A record that the store fails on counts as not saved.
bool saveRecord(RecordStore& db, const std::string& name, CloudRecord record) {
  try {
    return db.save(name, record);
  } catch (const std::exception&) {
    return false;
  }
}

CloudRecord focusRecord(const std::string& text, std::int64_t now) {
  CloudRecord record;
  record.type = kFocusType;
  record.fields = Json{{"tekst", text}, {"op", now}};
  record.modifiedMillis = now;
  return record;
}

std::optional<std::string> stringAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// One queued save. The id, counted up from 1, lets the cap timer and a late result tell whether
// this job is still the running one.
struct FocusCloud::Job {
  std::uint64_t id = 0;
  std::string name;
  std::string text;
  std::function<void(bool)> done;
  bool answered = false;

  void answer(bool saved) {
    if (answered) return;
    answered = true;
    if (done) done(saved);
  }
};

// What send() hands from the worker to finish(). It is copied across threads, so it holds plain
// values and no link to the job.
struct FocusCloud::Outcome {
  bool saved = false;
  std::optional<TapIn> tapIn;  // a touched-in session to check on
};

FocusCloud::FocusCloud(RecordStore* db, PreferenceStore& preferences, Clock& clock,
                       TimerSource& timers)
    : db_(db), preferences_(preferences), clock_(clock), timers_(timers) {
  // Two threads, so that after the cap releases the queue the next save can run while the overdue
  // one still holds its thread; a check can also run beside a save.
  pool_.setMaxThreadCount(2);
}

FocusCloud::~FocusCloud() {
  // Timers go first, so that none of their callbacks can reach this object once it is gone.
  if (cap_) timers_.cancel(cap_);
  for (TimerId check : checks_) timers_.cancel(check);
  // A save or check still running uses the store and the preferences.
  pool_.waitForDone();
}

void FocusCloud::save(const std::string& name, const std::string& text,
                      std::function<void(bool)> done) {
  auto job = std::make_shared<Job>();
  job->id = ++lastJob_;
  job->name = name;
  job->text = text;
  job->done = std::move(done);
  queue_.push_back(std::move(job));
  next();
}

void FocusCloud::next() {
  if (running_ || queue_.empty()) return;
  running_ = queue_.front();
  queue_.pop_front();
  const std::uint64_t id = running_->id;
  // A save that never reports holds the queue no longer than the cap, and
  // its caller hears "not saved" then; a late report changes no answer.
  cap_ = timers_.start(kSaveCap, [this, id] {
    cap_ = 0;
    if (!running_ || running_->id != id) return;
    auto job = std::move(running_);
    job->answer(false);
    next();
  });
  // The worker gets copies, because running_ may already be empty or another job by the time it
  // reads them.
  const std::string name = running_->name, text = running_->text;
  pool_.start([this, id, name, text] {
    const Outcome outcome = send(name, text);
    // The queued call runs finish() on this object's thread, where the queue and timers may be
    // touched without a lock.
    QMetaObject::invokeMethod(
        this, [this, id, name, outcome] { finish(id, outcome.saved, outcome.tapIn, name); },
        Qt::QueuedConnection);
  });
}

void FocusCloud::finish(std::uint64_t id, bool saved, std::optional<TapIn> tapIn,
                        const std::string& name) {
  // This stands before the id test so that a save reporting after its cap still gets its check:
  // reported at 12 s, the caller was told false at 10 s, yet the check runs at 16 s.
  if (tapIn && saved) {
    checks_.push_back(timers_.start(kAbsentCheck, [this, name, tapIn = *tapIn] {
      alertAbsent(name, tapIn);
    }));
  }
  if (!running_ || running_->id != id) return;
  if (cap_) timers_.cancel(cap_);
  cap_ = 0;
  // Moving the job out empties running_ before the callback runs, so a callback that calls save()
  // can start the next job at once; the next() below then finds one running and returns.
  auto job = std::move(running_);
  job->answer(saved);
  next();
}

FocusCloud::Outcome FocusCloud::send(const std::string& name, const std::string& text) {
  Outcome outcome;
  if (!db_) return outcome;
  const std::optional<std::string> signalText = signal(text);
  bool sendSignal = false;
  if (signalText) {
    // The preference holds the last signal that was stored for this record, so an unchanged state
    // writes no second "Volg" record.
    const auto sent = preferences_.stringValue(kSignalKey + name);
    sendSignal = !sent || *sent != *signalText;
  }
  std::optional<TapIn> tap = tapIn(text);
  // A session already remembered for this record has had its check scheduled, so later saves of
  // the same session ask for none.
  if (tap && preferences_.stringValue(kTapInKey + name) == tap->session) tap.reset();

  outcome.saved = saveRecord(*db_, name, focusRecord(text, clock_.nowMillis()));
  if (sendSignal) {
    CloudRecord follow;
    follow.type = "Volg";
    follow.fields = Json{{"staat", *signalText}};
    follow.modifiedMillis = clock_.nowMillis();
    // Kept only once it is out, so a failed one goes again with the next save.
    if (saveRecord(*db_, "volg-" + name, follow)) {
      preferences_.set(kSignalKey + name, PrefValue(*signalText));
    }
  }
  if (tap && outcome.saved) {
    // Stored before the check runs: one check per session and record.
    preferences_.set(kTapInKey + name, PrefValue(tap->session));
    outcome.tapIn = tap;
  }
  return outcome;
}

// Runs on the pool, since it loads several records. For "focus-ipad.json" it looks at
// "focus-iphone.json", "mee-iphone" and its own record; for a name that is neither phone nor
// tablet it looks at both devices.
void FocusCloud::alertAbsent(const std::string& name, const TapIn& tap) {
  if (!db_) return;
  pool_.start([this, name, tap] {
    std::vector<std::string> devices;
    for (const char* word : {"iphone", "ipad"}) {
      if ("focus-" + std::string(word) + ".json" != name) devices.emplace_back(word);
    }
    std::vector<std::string> names;
    for (const std::string& word : devices) {
      names.push_back("focus-" + word + ".json");
      names.push_back("mee-" + word);
    }
    names.push_back(name);

    std::map<std::string, std::string> texts;
    bool failed = false;
    for (const std::string& record : names) {
      try {
        if (auto found = db_->load(record)) {
          // A record without a text still gets an entry, so a device whose focus record exists
          // counts as in use below.
          texts[record] = stringAt(found->fields, "tekst").value_or(std::string());
        }
      } catch (const std::exception&) {
        failed = true;
      }
    }

    const auto own = texts.find(name);
    // An own record that is missing or failed to load does not stop the nudge; one that loads must
    // still show the same active session.
    bool current = own == texts.end();
    if (!current) {
      const auto now = tapIn(own->second);
      current = now && now->session == tap.session;
    }
    bool absent = false;
    for (const std::string& word : devices) {
      // A device with no focus record is not waited for. One that has it must hold exactly this
      // session id in its "mee-" record, or it counts as absent.
      if (!texts.count("focus-" + word + ".json")) continue;
      const auto joined = texts.find("mee-" + word);
      if (joined == texts.end() || joined->second != tap.session) absent = true;
    }
    // A failed load counts like an absent device, because it cannot show that everyone joined.
    if (!current || !(failed || absent)) return;
    CloudRecord nudge;
    nudge.type = "Intik";
    nudge.fields = Json{{"naam", tap.label}, {"sessie", tap.session}};
    nudge.modifiedMillis = clock_.nowMillis();
    saveRecord(*db_, "intik-" + name, nudge);
  });
}

bool FocusCloud::saveRaw(const std::string& name, const std::string& text) {
  if (!db_) return false;
  return saveRecord(*db_, name, focusRecord(text, clock_.nowMillis()));
}

FocusCloud::Loaded FocusCloud::load(const std::string& name) {
  if (!db_) return {};
  try {
    const auto found = db_->load(name);
    if (!found) return {};
    return {replyOf(found->fields, found->modifiedMillis), false};
  } catch (const std::exception&) {
    return {std::nullopt, true};
  }
}

std::optional<Json> FocusCloud::replyOf(const Json& fields,
                                        std::optional<std::int64_t> modifiedMillis) {
  const auto text = fields.find("tekst");
  if (text == fields.end() || !text->is_string()) return std::nullopt;
  // The "op" field wins over the record's own time, and the distant past is the last resort. With
  // "op" 1700 and a modified time of 1800 the reply carries 1700.0.
  double op = static_cast<double>(modifiedMillis.value_or(kDistantPastMillis));
  if (auto at = fields.find("op"); at != fields.end() && at->is_number()) op = at->get<double>();
  return Json{{"tekst", *text}, {"op", op}};
}

std::optional<std::string> FocusCloud::signal(const std::string& text) {
  const auto parsed = parseSmallJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto sessionAt = parsed->find("sessie");
  const Json* session =
      sessionAt != parsed->end() && sessionAt->is_object() ? &*sessionAt : nullptr;
  // Sorted keys at every level, so that equal states give equal texts.
  nlohmann::json out = nlohmann::json::object();
  bool active = false;
  if (session) {
    const auto top = parsed->find("actief");
    // With a session, a missing or non-boolean "actief" means active; without a session the signal
    // says false whatever the text claims.
    active = top != parsed->end() && top->is_boolean() ? top->get<bool>() : true;
  }
  out["actief"] = active;
  if (session) {
    for (const char* key : {"id", "start", "blok", "pauze", "stopOp", "pauzes", "toestel"}) {
      // Dumping and parsing rebuilds the value as nlohmann::json, whose objects sort their keys.
      // Thus {"sessie":{"start":5,"id":"a"}} gives {"actief":true,"id":"a","start":5}.
      if (auto v = session->find(key); v != session->end()) out[key] = nlohmann::json::parse(v->dump());
    }
    if (session->contains("stopOp")) {
      if (auto v = session->find("vast"); v != session->end()) out["vast"] = nlohmann::json::parse(v->dump());
    }
  }
  if (auto stop = parsed->find("stop"); stop != parsed->end()) {
    out["stop"] = nlohmann::json::parse(stop->dump());
  }
  return out.dump();
}

std::optional<FocusCloud::TapIn> FocusCloud::tapIn(const std::string& text) {
  const auto parsed = parseSmallJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  // Only an explicit false rules the session out; a missing or non-boolean value counts as active,
  // as in signal().
  if (auto active = parsed->find("actief");
      active != parsed->end() && active->is_boolean() && !active->get<bool>()) {
    return std::nullopt;
  }
  const auto session = parsed->find("sessie");
  if (session == parsed->end() || !session->is_object()) return std::nullopt;
  const auto id = stringAt(*session, "id");
  if (!id || id->empty()) return std::nullopt;
  // The session's own device word goes before the one at the top level, and "iphone" stands in
  // when neither is a string. An unknown word is also labelled "iPhone".
  const std::string word = stringAt(*session, "toestel")
                               .value_or(stringAt(*parsed, "toestel").value_or("iphone"));
  const std::string label = word == "mac" ? "Mac" : word == "ipad" ? "iPad" : "iPhone";
  return TapIn{*id, label};
}

}  // namespace vamsu::host
