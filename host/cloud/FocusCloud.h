#pragma once

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A read answers a whole JSON value, so the full type is needed here.
#include "platform/json/Json.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
class PreferenceStore;
class RecordStore;
}  // namespace vamsu

namespace vamsu::host {

// The records through which this machine and the user's phone and tablet
// see each other's focus: each device's "Focus" record with its live-focus
// text, the study's source record, and the two nudges only this machine
// writes, "Volg" (the follow signal, when it changes) and "Intik" (a session
// touched in here that another device has not joined yet).
class FocusCloud : public QObject {
  Q_OBJECT

 public:
  // A live-focus save holds the queue this long at most.
  static constexpr std::chrono::seconds kSaveCap{10};
  // The other devices get this long to join a touched-in session.
  static constexpr std::chrono::seconds kAbsentCheck{4};
  static constexpr const char* kSignalKey = "vamsu.volg.seintje.";
  static constexpr const char* kTapInKey = "vamsu.intik.";
  // The first day of year 1, for a record that never said when it was saved.
  static constexpr std::int64_t kDistantPastMillis = -62135596800000;

  struct TapIn {
    std::string session;
    std::string label;  // "Mac", "iPad" or "iPhone"
    bool operator==(const TapIn&) const = default;
  };

  // A read: the record's {"tekst", "op"}, or none; `failed` when the store
  // could not be read (a missing record is no failure).
  struct Loaded {
    std::optional<Json> record;
    bool failed = false;
  };

  // `db` is the database: none when no cloud folder can be named, and then
  // every save answers false and every read none.
  FocusCloud(RecordStore* db, PreferenceStore& preferences, Clock& clock, TimerSource& timers);
  ~FocusCloud() override;

  bool hasDatabase() const { return db_ != nullptr; }

  // Queues the save of a live-focus text as the "Focus" record `name`, with
  // its follow signal when that changed and, for a new touched-in session,
  // the check of the other devices 4 s later. Saves run one at a time on a
  // worker; one that does not report within 10 s releases the queue and is
  // answered false. `done` is called exactly once, on this object's thread.
  void save(const std::string& name, const std::string& text, std::function<void(bool)> done);

  // A plain "Focus" record with "tekst" and "op": no signal and no check.
  bool saveRaw(const std::string& name, const std::string& text);

  Loaded load(const std::string& name);

  // The compact follow signal of a live-focus text, keys sorted; none when
  // the text is not a JSON object.
  static std::optional<std::string> signal(const std::string& text);
  static std::optional<TapIn> tapIn(const std::string& text);

  // {"tekst", "op"} of a "Focus" record's fields; none without a text.
  static std::optional<Json> replyOf(const Json& fields, std::optional<std::int64_t> modifiedMillis);

  // Saves still queued or running.
  std::size_t pendingSaves() const { return queue_.size() + (running_ ? 1 : 0); }
  // Waits until no save or check is at work on the worker.
  void waitForWorker() { pool_.waitForDone(); }

 private:
  struct Job;
  struct Outcome;
  void next();
  void finish(std::uint64_t id, bool saved, std::optional<TapIn> tapIn, const std::string& name);
  Outcome send(const std::string& name, const std::string& text);
  void alertAbsent(const std::string& name, const TapIn& tapIn);

  RecordStore* db_;
  PreferenceStore& preferences_;
  Clock& clock_;
  TimerSource& timers_;
  QThreadPool pool_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::shared_ptr<Job> running_;
  TimerId cap_ = 0;
  std::uint64_t lastJob_ = 0;
  std::vector<TimerId> checks_;
};

}  // namespace vamsu::host
