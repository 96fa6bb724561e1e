/*
 * Stores an edit, given as a function that turns a study into a changed one or into nothing. The
 * row operations queue through `serial` and hand their edit to `apply`; `applyOn` picks the base
 * study, runs the edit on it and writes the result with the base's stamp. A failed write goes to
 * `settleFailedWrite`, which can send the same edit through `applyOn` again, so an edit must be
 * repeatable and build on the study it is given.
 */
#include <utility>

#include "app/data/AppError.h"
#include "app/data/study/BackendHelpers.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"

// Commits: each change starts from the newest study, passes the loss guard,
// is written whole, and only then becomes the memory copy.
namespace vamsu::app {

// A stamp that cannot be read becomes none, which differs from a stamp held in `stamp_` and so
// leads to a fresh read.
Future<std::optional<std::string>> LocalBackend::currentStamp() {
  return storage_->stamp().recover([](std::exception_ptr) { return std::optional<std::string>(); });
}

Future<bool> LocalBackend::apply(Action action, bool refuseArrived) {
  return applyOn(std::move(action), refuseArrived, false);
}

Future<bool> LocalBackend::applyOn(Action action, bool refuseArrived, bool fromFile) {
  return storage_->latest()
      .settled()
      .then(this, [this, fromFile](const Done&) -> Future<Base> {
        const auto fresh = [this] {
          return read().then([](const ReadOutcome& r) { return Base{r.study, r.stamp, true}; });
        };
        // Memory serves as the base only when it holds rows, no read error stands and no move is
        // under way; `fromFile` rules it out on a retry without comparing stamps.
        if (fromFile || readError_ || moving_ || !tables_.hasRows()) return fresh();
        return currentStamp().then(this, [this, fresh](const std::optional<std::string>& current) -> Future<Base> {
          if (current == stamp_) return ready(Base{tables_, stamp_, false});
          return fresh();
        });
      })
      .then(this, [this, action, refuseArrived](const Base& base) -> Future<bool> {
        if (refuseArrived && !tables_.hasRows() && base.study.hasRows()) {
          // The study arrived while the first programme was being made:
          // take it over instead of writing a second one beside it.
          if (base.read) adopt(base.study, base.stamp);
          throw AppError(errors::alreadyHere());
        }
        std::optional<StudyEdit> edit = action(base.study);
        if (!edit) {
          // Nothing to write, but a study just read from the storage still replaces the memory
          // copy.
          if (base.read) adopt(base.study, base.stamp);
          return ready(false);
        }
        // During a move the guard is skipped, as there is no old study to compare with; otherwise
        // `removed` tells it how many rows the edit drops on purpose.
        const Study old = moving_ ? Study() : tables_;
        if (old.hasRows() && !keepsStudy(old, edit->tables, edit->removed)) {
          throw AppError(errors::tooMuch());
        }
        const Study next = std::move(edit->tables);
        Future<bool> outcome;
        storage_->writeStudy(next, base.stamp)
            .listen(this, [this, outcome, next, wasRead = base.read, action, refuseArrived](
                              const std::optional<std::string>* written, std::exception_ptr error) {
              if (error) {
                settleFailedWrite(error, action, refuseArrived).forward(outcome);
                return;
              }
              const auto taken = [this, next, wasRead](const std::optional<std::string>& newStamp) {
                // Taken before the swap, so a table that the new study lacks is still announced.
                const std::vector<std::string> oldNames = tables_.names();
                release(std::exchange(tables_, next));
                stamp_ = newStamp;
                moving_ = false;
                setReadError(std::nullopt);
                // After a fresh read, tables the edit never touched may differ from what memory
                // held, so all names go out; with a memory base, announcing is left to the calling
                // operation.
                if (wasRead) announce(joinNames(oldNames, tables_.names()));
                return true;
              };
              (*written ? ready(*written) : currentStamp()).then(taken).forward(outcome);
            });
        return outcome;
      });
}

// Retries, gives up or reloads, depending on the error's type. The reload calls `loadNow` directly
// because the operations here already run inside a `serial` step, and its own result is ignored:
// the caller gets `couldNotSave` either way.
Future<bool> LocalBackend::settleFailedWrite(std::exception_ptr error, Action action, bool refuseArrived) {
  try {
    std::rethrow_exception(error);
  } catch (const StudyChanged&) {
    // Another writer replaced the file since this commit read it: the edit
    // is made again on what that writer left.
    return applyOn(std::move(action), refuseArrived, true);
  } catch (const JsonWriteError&) {
    return Future<bool>::failedWith(AppError(errors::couldNotSave()));
  } catch (...) {
  }
  // Whatever the file holds now is what counts.
  return loadNow().settled().then([](const Done&) -> bool { throw AppError(errors::couldNotSave()); });
}

Future<Done> LocalBackend::insert(const std::string& table, const Json& values) {
  return serial<Done>([this, table, values] {
    return apply(
               [this, table, values](const Study& base) -> std::optional<StudyEdit> {
                 Json row = Json::object();
                 // Set before the values are copied in, so values with their own "id" or
                 // "created_at" win: a row that brings the id "a1" is stored as "a1".
                 row["id"] = newId();
                 row["created_at"] = now();
                 if (values.is_object()) {
                   for (const auto& [key, value] : values.get_ref<const Json::object_t&>()) row[key] = value;
                 }
                 return StudyEdit{0, insertRow(base, table, std::move(row))};
               },
               table == "programs")
        .then(this, [this, table](bool wrote) {
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> LocalBackend::update(const std::string& table, const std::string& id, const Json& values) {
  return serial<Done>([this, table, id, values] {
    // Shared between the edit and the step after it: the edit can only answer nothing, and this
    // flag turns that into an error once `apply` has kept any study it just read.
    auto missing = std::make_shared<bool>(false);
    return apply([this, table, id, values, missing](const Study& base) -> std::optional<StudyEdit> {
             Json changes = values.is_object() ? values : Json::object();
             // Overrides an "updated_at" among the values; values that are not an object still set
             // it.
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
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<Done> LocalBackend::remove(const std::string& table, const std::string& id) {
  return serial<Done>([this, table, id] {
    // When `deleteRow` gives no edit, nothing is signalled and the call still succeeds.
    return apply([table, id](const Study& base) { return deleteRow(base, table, id); })
        .then(this, [this, table](bool wrote) {
          if (wrote) announceWritten({table});
          return Done{};
        });
  });
}

Future<bool> LocalBackend::dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                                       const std::string& status) {
  return serial<bool>([this, names, move, name, status] {
    return apply([this, names, move, name, status](const Study& base) {
             return withoutGeneral(base, names, newId(), move, name, now(), status);
           })
        .then(this, [this](bool wrote) {
          if (wrote) announceWritten({"programs", "courses", "study_sessions"});
          return wrote;
        });
  });
}

}  // namespace vamsu::app
