#include <utility>

#include "app/core/PoolTask.h"
#include "app/data/AppError.h"
#include "app/data/study/BackendHelpers.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"

// Reads: taking a study from the storage over, with the loss guard against a
// file that lost rows and the source record that tells a replacement apart.
namespace vamsu::app {

Future<LocalBackend::ReadOutcome> LocalBackend::read(bool chosen, bool report) {
  // The memory copy is wanted for the loss guard only. Held by the steps
  // below until they are gone, it would be the last owner of the old study
  // once the read is taken over, and the UI thread would free it.
  auto memory = std::make_shared<Study>(moving_ ? Study() : tables_);
  const bool hadRows = memory->hasRows();
  auto storage = storage_;
  return storage->stamp()
      .then(this, [this, storage, memory, chosen](const std::optional<std::string>& stamp) {
        return storage->readStudy().then(this, [this, storage, memory, chosen,
                                                stamp](const std::optional<Study>& read) {
          const Study before = std::move(*memory);
          *memory = Study();
          Study study;
          if (!read) {
            if (storage->linked() || before.hasRows()) throw AppError(errors::unreadable());
          } else {
            study = *read;
          }
          const bool acceptable = chosen ? study.hasRows() && keepsProgram(before, study)
                                         : keepsStudy(before, study, 0);
          Future<bool> fine = before.hasRows() && !acceptable ? replacedOnPurpose() : ready(true);
          return fine.then(this, [this, study, stamp](bool ok) {
            if (!ok) throw AppError(errors::unreadable());
            return noteSource().then(this, [this, study, stamp](const Done&) {
              if (stamp != stamp_) ++readsChanged_;
              return ReadOutcome{stamp, study};
            });
          });
        });
      })
      .recover(this, [this, hadRows, report](std::exception_ptr e) -> ReadOutcome {
        const QString text = isOnItsWay(e) && !hadRows ? errors::fetching()
                             : isTooLarge(e)           ? errors::tooLarge()
                                                       : errors::unreadable();
        if (report) setReadError(text);
        throw AppError(text);
      });
}

Future<bool> LocalBackend::replacedOnPurpose() {
  CloudStudy* cloud = storage_->cloud();
  if (!cloud) return ready(false);
  return cloud->shared_from_this()
      ->source()
      .then(this, [this](const std::optional<StudySource>& source) {
        if (source && sourceAt_ && source->at != *sourceAt_) {
          sourceAt_ = source->at;
          return true;
        }
        return false;
      })
      .recover([](std::exception_ptr) { return false; });
}

Future<Done> LocalBackend::noteSource() {
  CloudStudy* cloud = storage_->cloud();
  if (!cloud || sourceAt_) return done();
  // A record that could not be read is not noted as "none": the next read
  // tries again, so a later record is never taken for a new replacement.
  return cloud->shared_from_this()
      ->source()
      .then(this, [this](const std::optional<StudySource>& source) {
        if (!sourceAt_) sourceAt_ = source ? source->at : 0;
        return Done{};
      })
      .recover([](std::exception_ptr) { return Done{}; });
}

void LocalBackend::adopt(const Study& study, const std::optional<std::string>& stamp) {
  const std::vector<std::string> oldNames = tables_.names();
  release(std::exchange(tables_, study));
  stamp_ = stamp;
  moving_ = false;
  setReadError(std::nullopt);
  announce(joinNames(oldNames, tables_.names()));
}

void LocalBackend::release(Study old) {
  if (services_.offThread) releaseInPool(std::make_shared<const Study>(std::move(old)));
}

void LocalBackend::announce(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit changes(table); });
  }
}

void LocalBackend::announceWritten(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    post([this, table = QString::fromStdString(name)] { emit written(table); });
  }
}

void LocalBackend::readChoice() {
  // Without a folder link the study is never kept apart from it.
  keptLocal_ = false;
  choiceRead_ = true;
}

Future<Done> LocalBackend::loadNow(bool chosen) {
  readChoice();
  return read(chosen).then(this, [this](const ReadOutcome& r) {
    adopt(r.study, r.stamp);
    return Done{};
  });
}

Future<Done> LocalBackend::load() {
  return serial<Done>([this] { return loadNow(false); });
}

Future<Done> LocalBackend::reload() {
  return serial<Done>([this] { return loadNow(true); });
}

Future<Done> LocalBackend::refreshStep() {
  return storage_->latest().settled().then(this, [this](const Done&) -> Future<Done> {
    if (readError_) return loadNow();
    return currentStamp().then(this, [this](const std::optional<std::string>& current) -> Future<Done> {
      if (current == stamp_) return done();
      return loadNow();
    });
  });
}

Future<Done> LocalBackend::refresh() {
  return serial<Done>([this] { return refreshStep(); });
}

void LocalBackend::checkForChanges() {
  if (checking_) return;
  checking_ = true;
  serial<Done>([this] { return refreshStep(); }).listen(this, [this](const Done*, std::exception_ptr) {
    checking_ = false;
  });
}

}  // namespace vamsu::app
