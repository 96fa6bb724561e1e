/*
 * Turns focus time into rows of study_sessions along two routes. Parts of a session counted here
 * are cut per day, queued in the device settings under "blokken" and then stored; finished
 * sessions of the lock core are stored directly and then confirmed to it. Both routes end in
 * `saveOnce`, which looks for a row already stored, so trying again does not count the time twice.
 * Both work through their rows in order and stop at the first that fails, leaving it and the later
 * ones for another pass.
 */
#include "app/data/store/focus/FocusTicker.h"

#include <memory>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

// Study time as study_sessions rows: cut at local midnights, queued in the
// device settings until stored, stored once per part and only ever grown.
namespace vamsu::app {
namespace {

std::optional<QString> textAt(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

std::int64_t minutesAt(const Json& row) {
  const auto it = row.find("minutes");
  if (it == row.end() || !it->is_number()) return 0;
  // A fraction is cut off, so 12.7 counts as 12.
  return it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
}

}  // namespace

// A course the study no longer has is replaced by the default focus course; without a default the
// row gets no course.
std::optional<QString> FocusTicker::courseIdFor(const std::optional<QString>& courseId) const {
  if (choice_.courseOf(courseId)) return courseId;
  if (const auto fallback = choice_.defaultFocusCourse()) return fallback->id;
  return std::nullopt;
}

std::optional<QString> FocusTicker::taskIdOf(const std::optional<QString>& taskId) const {
  if (!taskId) return std::nullopt;
  // A task that is no longer in the study is left out of the row; unlike a course, it has no
  // fallback.
  for (const Task& t : *study_.tasks()) {
    if (t.id == *taskId) return taskId;
  }
  return std::nullopt;
}

Json FocusTicker::sessionRow(const std::optional<QString>& courseId, Moment start, std::int64_t minutes,
                             const std::optional<QString>& sessionId, const QString& source,
                             const std::optional<QString>& taskId, std::optional<Moment> end, bool check) const {
  // Queued rows are built unchecked, since a course or task may disappear while they wait;
  // `checked` looks at them when they are stored. Lock sessions skip the queue and are checked
  // here.
  const std::optional<QString> course = check ? courseIdFor(courseId) : courseId;
  const std::optional<QString> task = check ? taskIdOf(taskId) : taskId;
  Json row = Json::object();
  row["course_id"] = textOrNull(course);
  row["started_at"] = isoMoment(microsOf(start));
  row["minutes"] = minutes;
  if (sessionId) row["session_id"] = sessionId->toStdString();
  row["source"] = source.toStdString();
  if (task) row["task_id"] = task->toStdString();
  if (end) row["ended_at"] = isoMoment(microsOf(*end));
  return row;
}

Json FocusTicker::checked(const Json& row) const {
  // Works on a copy, so the queued row keeps its first course and task and a later pass can judge
  // them anew.
  Json copy = row;
  copy["course_id"] = textOrNull(courseIdFor(textAt(row, "course_id")));
  if (const auto task = taskIdOf(textAt(row, "task_id"))) {
    copy["task_id"] = task->toStdString();
  } else {
    copy.erase("task_id");
  }
  return copy;
}

void FocusTicker::recordPart(const FocusSession& session, Moment from, Moment to, bool hold) {
  for (const FocusSpan& piece : focusDayParts(from, to)) {
    // Takes the difference of the session's totals at both edges, so that adjoining pieces add up
    // to the whole. With totals of 10, 25 at midnight and 40, the pieces get 15 and 15, together
    // the 30 of the part.
    const std::int64_t minutes =
        FocusSession::minutes(session.focusAt(piece.to)) - FocusSession::minutes(session.focusAt(piece.from));
    if (minutes <= 0) continue;
    keepBlock(sessionRow(session.courseId, piece.from, minutes, session.id, session.device, session.taskId, piece.to,
                         false),
              hold);
  }
}

// A setting that cannot be read or is no list gives an empty queue, and entries that are no
// objects are skipped.
std::vector<Json> FocusTicker::waitingBlocks() const {
  std::vector<Json> rows;
  try {
    const auto value = memory_.read("blokken");
    if (!value || !value->is_array()) return rows;
    for (const Json& row : *value) {
      if (row.is_object()) rows.push_back(row);
    }
  } catch (const std::exception&) {
    rows.clear();
  }
  return rows;
}

void FocusTicker::keepBlock(const Json& row, bool hold) {
  onBlocks([this, row, hold]() -> Future<Done> {
    // The queue is read when this step runs, not when the row was handed over, so rows added in
    // between are kept.
    std::vector<Json> rows = waitingBlocks();
    rows.push_back(row);
    // Written before any attempt to store, so the row is still there if storing is held back or
    // fails.
    memory_.write("blokken", Json(rows));
    if (hold && !disposed_) {
      // A new held row starts the wait afresh, and one timer then serves all rows queued so far.
      if (holdTimer_) timers_.cancel(holdTimer_);
      holdTimer_ = timers_.start(kFocusAwayHold, [this, rows] {
        // Must be cleared first, because `storeBlocks` does nothing while a hold timer is set.
        holdTimer_ = 0;
        onBlocks([this, rows]() -> Future<Done> {
          std::vector<Json> queued = waitingBlocks();
          // The queue is read again because it may have changed during the wait; the rows
          // remembered here serve only if it turns out empty.
          return storeBlocks(queued.empty() ? rows : queued);
        });
      });
      return done();
    }
    return storeBlocks(rows);
  });
}

Future<Done> FocusTicker::saveWaitingBlocks() {
  return onBlocks([this]() -> Future<Done> { return storeBlocks(std::nullopt); });
}

// The state of one pass, shared by its asynchronous steps. `stay` collects the rows that go back
// into the queue.
struct FocusTicker::BlockPass {
  std::vector<Json> rows;
  std::size_t next = 0;
  std::vector<Json> stay;
};

Future<Done> FocusTicker::storeBlocks(std::optional<std::vector<Json>> given) {
  // Returning early loses nothing, as the rows remain in the device settings for a later call.
  if (!study_.studyReady() || holdTimer_ || disposed_) return done();
  auto pass = std::make_shared<BlockPass>();
  pass->rows = given ? std::move(*given) : waitingBlocks();
  if (pass->rows.empty()) return done();
  Future<Done> finished;
  storeNextBlock(pass, finished);
  return finished;
}

// One row after another; the pass ends after the last.
void FocusTicker::storeNextBlock(std::shared_ptr<BlockPass> pass, Future<Done> finished) {
  if (pass->next >= pass->rows.size()) {
    // The queue is rewritten only at the end of the pass. If the pass breaks off earlier, rows
    // already stored are tried again and `saveOnce` recognises them.
    memory_.write("blokken", pass->stay.empty() ? std::nullopt : std::optional<Json>(Json(pass->stay)));
    finished.complete(Done{});
    return;
  }
  const Json row = pass->rows[pass->next++];
  saveOnce(checked(row)).listen(this, [this, pass, row, finished](const bool* stored, std::exception_ptr) {
    // A refusal and an error count alike. If the second of three rows fails, the first leaves the
    // queue and the second and third stay, in their unchecked form.
    if (!stored || !*stored) {
      // This row and every later one wait for the next pass, in order.
      pass->stay.push_back(row);
      while (pass->next < pass->rows.size()) pass->stay.push_back(pass->rows[pass->next++]);
    }
    storeNextBlock(pass, finished);
  });
}

Future<bool> FocusTicker::updateStudyRow(const QString& id, const Json& values) {
  return study_.edit("study_sessions", id.toStdString(), values);
}

// Answers true when the row needs no further attempt, which includes rows that are skipped, and
// otherwise what the write answers.
Future<bool> FocusTicker::saveOnce(const Json& row) {
  const auto startText = textAt(row, "started_at");
  const auto startMicros = startText ? parseMoment(startText->toStdString()) : std::nullopt;
  // A row without a readable start can never be matched or stored; answering true lets it leave
  // the queue instead of blocking the rows behind it.
  if (!startMicros) return Future<bool>::ready(true);
  const std::int64_t startMillis = *startMicros / 1000;
  const auto sessionId = textAt(row, "session_id");
  const std::int64_t minutes = minutesAt(row);

  const StudySession* existing = nullptr;
  for (const StudySession& stored : *study_.studySessions()) {
    const std::int64_t storedMillis = stored.startedMs;
    if (sessionId) {
      // One session can have several rows, such as one on each side of midnight, so the start must
      // match too. A difference of 999 ms is still the same part, 1000 ms is another.
      if (stored.sessionId == sessionId && std::abs(storedMillis - startMillis) < 1000) {
        existing = &stored;
        break;
      }
    } else if (storedMillis == startMillis && stored.minutes == minutes) {
      // Without a session id only the same start and the same minutes show that it is the same
      // row.
      existing = &stored;
      break;
    }
  }
  if (!existing) return study_.add("study_sessions", row);
  // A stored row without an id cannot be updated, so it is left as it is.
  if (!existing->id) return Future<bool>::ready(true);

  const auto source = textAt(row, "source");
  const auto ended = row.find("ended_at");
  const bool hasEnd = ended != row.end() && !ended->is_null();
  if (sessionId && source && existing->source && *source != *existing->source) {
    // When two devices report the same part, the "iphone" row wins, even with fewer minutes: 30
    // from "mac" becomes 25 if "iphone" says 25. A row from another device changes nothing here.
    if (*source != QStringLiteral("iphone")) return Future<bool>::ready(true);
    Json values{{"minutes", minutes}, {"source", source->toStdString()}};
    if (hasEnd) values["ended_at"] = *ended;
    return updateStudyRow(*existing->id, values);
  }
  // The same part may be reported again with more time: 20 stored and 35 new gives 35 with the new
  // end, while 10 new leaves the 20.
  if (existing->minutes < minutes) {
    Json values{{"minutes", minutes}};
    if (hasEnd) values["ended_at"] = *ended;
    return updateStudyRow(*existing->id, values);
  }
  return Future<bool>::ready(true);
}

// ---- finished lock sessions ------------------------------------------------

struct FocusTicker::LockSessionPass {
  std::vector<ZuveziSession> sessions;
  std::size_t next = 0;
  // Ids to confirm to the lock core, including sessions too short for a row.
  QStringList handled;
  QString source;
};

Future<Done> FocusTicker::storeLockSessions(std::vector<ZuveziSession> sessions) {
  auto pass = std::make_shared<LockSessionPass>();
  pass->sessions = std::move(sessions);
  pass->source = ZuveziState::onMac()   ? QStringLiteral("mac")
                 : ZuveziState::onPad() ? QStringLiteral("ipad")
                                        : QStringLiteral("iphone");
  Future<Done> finished;
  storeNextLockSession(pass, finished);
  return finished;
}

// One session after another; the ones stored are confirmed at the end.
void FocusTicker::storeNextLockSession(std::shared_ptr<LockSessionPass> pass, Future<Done> finished) {
  if (pass->next >= pass->sessions.size()) {
    Zuvezi::handled(pass->handled).settled().forward(finished);
    return;
  }
  const ZuveziSession s = pass->sessions[pass->next++];
  // A session without a whole minute gets no row but is still confirmed, or it would come back at
  // every refresh.
  if (s.minutes <= 0) {
    pass->handled << s.id;
    storeNextLockSession(pass, finished);
    return;
  }
  const Json row = sessionRow(choice_.courseOf(s.course) ? s.course : std::nullopt, s.start, s.minutes, s.session,
                              pass->source, s.task, s.end, true);
  saveOnce(row).listen(this, [this, pass, s, finished](const bool* stored, std::exception_ptr) {
    if (!stored || !*stored) {
      // This one and the later ones come back at the next refresh.
      pass->next = pass->sessions.size();
      // Sessions handled before the failure are still confirmed: if the second of three fails,
      // only the first is.
      Zuvezi::handled(pass->handled).settled().forward(finished);
      return;
    }
    pass->handled << s.id;
    storeNextLockSession(pass, finished);
  });
}

}  // namespace vamsu::app
