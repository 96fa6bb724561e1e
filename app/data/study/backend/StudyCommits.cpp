#include "app/data/study/backend/StudyCommits.h"

#include <utility>

#include "app/data/AppError.h"
#include "app/data/study/BackendHelpers.h"
#include "app/data/study/RowOrder.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyTime.h"
#include "app/data/study/VamsuStorage.h"
#include "app/data/study/backend/CommitQueue.h"
#include "app/data/study/backend/HeldStudy.h"
#include "app/data/study/backend/StudyReads.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"

// Commits: each change starts from the newest study, passes the loss guard,
// is written whole, and only then becomes the memory copy.
namespace vamsu::app {

StudyCommits::StudyCommits(HeldStudy& held, StudyReads& reads, CommitQueue& queue, Clock& clock)
    : held_(held), reads_(reads), queue_(queue), clock_(clock) {}

std::string StudyCommits::now() const { return isoMoment(clock_.nowMicros()); }

std::string StudyCommits::newId() { return rowId(clock_.nowMicros(), idCounter_++); }

Future<bool> StudyCommits::apply(Action action, bool refuseArrived) {
  // The first try takes the lock only for its write, never over the edit:
  // most commits meet no other writer, and one that holds the lock and is
  // stopped keeps them waiting no longer than their write.
  return attempt(std::move(action), refuseArrived, nullptr);
}

Future<bool> StudyCommits::again(Action action, bool refuseArrived) {
  Future<bool> outcome;
  held_.storage().lock().listen(this, [this, outcome, action, refuseArrived](const StudyLock* lock,
                                                                             std::exception_ptr error) {
    if (error) {
      // Given up (the app quits): as a write that could not take the lock.
      settleFailedWrite(error, action, refuseArrived).forward(outcome);
      return;
    }
    // Let go of on every way out: written, refused, nothing to write, failed.
    attempt(action, refuseArrived, *lock).always([lock = *lock] { lock->release(); }).forward(outcome);
  });
  return outcome;
}

Future<bool> StudyCommits::attempt(Action action, bool refuseArrived, const StudyLock& lock) {
  const bool fromFile = lock != nullptr;
  return held_.storage().latest()
      .settled()
      .then(this, [this, fromFile](const Done&) -> Future<Base> {
        const auto fresh = [this] {
          return reads_.read().then([](const StudyReads::Outcome& r) { return Base{r.study, r.stamp, true}; });
        };
        if (fromFile || held_.readError() || held_.moving() || !held_.tables().hasRows()) return fresh();
        return held_.fileStamp().then(this, [this, fresh](const std::optional<std::string>& current) -> Future<Base> {
          if (current == held_.stamp()) return ready(Base{held_.tables(), held_.stamp(), false});
          return fresh();
        });
      })
      .then(this, [this, action, refuseArrived, lock](const Base& base) -> Future<bool> {
        if (refuseArrived && !held_.tables().hasRows() && base.study.hasRows()) {
          // The study arrived while the first programme was being made:
          // take it over instead of writing a second one beside it.
          if (base.read) held_.adopt(base.study, base.stamp);
          throw AppError(errors::alreadyHere());
        }
        std::optional<StudyEdit> edit = action(base.study);
        if (!edit) {
          if (base.read) held_.adopt(base.study, base.stamp);
          return ready(false);
        }
        const Study old = held_.guardCopy();
        if (old.hasRows() && !keepsStudy(old, edit->tables, edit->removed)) {
          throw AppError(errors::tooMuch());
        }
        const Study next = std::move(edit->tables);
        Future<bool> outcome;
        held_.storage().writeStudy(next, base.stamp, lock)
            .listen(this, [this, outcome, next, wasRead = base.read, action, refuseArrived](
                              const std::optional<std::string>* written, std::exception_ptr error) {
              if (error) {
                settleFailedWrite(error, action, refuseArrived).forward(outcome);
                return;
              }
              const auto taken = [this, next, wasRead](const std::optional<std::string>& newStamp) {
                held_.take(next, newStamp, wasRead);
                return true;
              };
              (*written ? ready(*written) : held_.fileStamp()).then(taken).forward(outcome);
            });
        return outcome;
      });
}

Future<bool> StudyCommits::settleFailedWrite(std::exception_ptr error, Action action, bool refuseArrived) {
  try {
    std::rethrow_exception(error);
  } catch (const StudyChanged&) {
    // Another writer replaced the file since this commit read it: the edit
    // is made again on what that writer left, with the lock held from the
    // read to the rename so that it is not overtaken a second time.
    return again(std::move(action), refuseArrived);
  } catch (const JsonWriteError&) {
    return Future<bool>::failedWith(AppError(errors::couldNotSave()));
  } catch (...) {
  }
  // Whatever the file holds now is what counts.
  return reads_.loadNow().settled().then([](const Done&) -> bool { throw AppError(errors::couldNotSave()); });
}

Future<Done> StudyCommits::insert(const std::string& table, const Json& values) {
  return queue_.serial<Done>([this, table, values] {
    return apply(
               [this, table, values](const Study& base) -> std::optional<StudyEdit> {
                 Json row = Json::object();
                 row["id"] = newId();
                 row["created_at"] = now();
                 if (values.is_object()) {
                   for (const auto& [key, value] : values.get_ref<const Json::object_t&>()) row[key] = value;
                 }
                 return StudyEdit{0, insertRow(base, table, std::move(row))};
               },
               table == "programs")
        .then(this, [this, table](bool wrote) {
          if (wrote) held_.announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> StudyCommits::update(const std::string& table, const std::string& id, const Json& values) {
  return queue_.serial<Done>([this, table, id, values] {
    auto missing = std::make_shared<bool>(false);
    return apply([this, table, id, values, missing](const Study& base) -> std::optional<StudyEdit> {
             Json changes = values.is_object() ? values : Json::object();
             changes["updated_at"] = now();
             auto next = updateRow(base, table, id, changes);
             if (!next) {
               *missing = true;
               return std::nullopt;
             }
             return StudyEdit{0, std::move(*next)};
           })
        .then(this, [this, table, missing](bool wrote) {
          if (*missing) throw AppError(errors::noLongerExists());
          if (wrote) held_.announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> StudyCommits::remove(const std::string& table, const std::string& id) {
  return queue_.serial<Done>([this, table, id] {
    return apply([table, id](const Study& base) { return deleteRow(base, table, id); })
        .then(this, [this, table](bool wrote) {
          if (wrote) held_.announceWritten({table});
          return Done{};
        });
  });
}

Future<bool> StudyCommits::dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                                       const std::string& status) {
  return queue_.serial<bool>([this, names, move, name, status] {
    return apply([this, names, move, name, status](const Study& base) {
             return withoutGeneral(base, names, newId(), move, name, now(), status);
           })
        .then(this, [this](bool wrote) {
          if (wrote) held_.announceWritten({"programs", "courses", "study_sessions"});
          return wrote;
        });
  });
}

}  // namespace vamsu::app
