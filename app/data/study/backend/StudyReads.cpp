#include "app/data/study/backend/StudyReads.h"

#include "app/data/AppError.h"
#include "app/data/study/BackendHelpers.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/backend/CommitQueue.h"
#include "app/data/study/backend/HeldStudy.h"

// Reads: taking a study from the storage over, with the loss guard against a
// file that lost rows and the source record that tells a replacement apart.
namespace vamsu::app {

StudyReads::StudyReads(HeldStudy& held, CommitQueue& queue) : held_(held), queue_(queue) {}

Future<StudyReads::Outcome> StudyReads::read(bool chosen, bool report) {
  // The memory copy is wanted for the loss guard only. Held by the steps
  // below until they are gone, it would be the last owner of the old study
  // once the read is taken over, and the UI thread would free it.
  auto memory = std::make_shared<Study>(held_.guardCopy());
  const bool hadRows = memory->hasRows();
  auto storage = held_.storageHandle();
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
              if (stamp != held_.stamp()) ++readsChanged_;
              return Outcome{stamp, study};
            });
          });
        });
      })
      .recover(this, [this, hadRows, report](std::exception_ptr e) -> Outcome {
        const QString text = isOnItsWay(e) && !hadRows ? errors::fetching()
                             : isTooLarge(e)           ? errors::tooLarge()
                                                       : errors::unreadable();
        if (report) held_.setReadError(text);
        throw AppError(text);
      });
}

Future<bool> StudyReads::replacedOnPurpose() {
  CloudStudy* cloud = held_.storage().cloud();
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

Future<Done> StudyReads::noteSource() {
  CloudStudy* cloud = held_.storage().cloud();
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

void StudyReads::readChoice() {
  // Without a folder link the study is never kept apart from it.
  keptLocal_ = false;
  choiceRead_ = true;
}

Future<Done> StudyReads::loadNow(bool chosen) {
  readChoice();
  return read(chosen).then(this, [this](const Outcome& r) {
    held_.adopt(r.study, r.stamp);
    return Done{};
  });
}

Future<Done> StudyReads::load() {
  return queue_.serial<Done>([this] { return loadNow(false); });
}

Future<Done> StudyReads::reload() {
  return queue_.serial<Done>([this] { return loadNow(true); });
}

Future<Done> StudyReads::refreshStep() {
  return held_.storage().latest().settled().then(this, [this](const Done&) -> Future<Done> {
    if (held_.readError()) return loadNow();
    return held_.fileStamp().then(this, [this](const std::optional<std::string>& current) -> Future<Done> {
      if (current == held_.stamp()) return done();
      return loadNow();
    });
  });
}

Future<Done> StudyReads::refresh() {
  return queue_.serial<Done>([this] { return refreshStep(); });
}

void StudyReads::checkForChanges() {
  if (checking_) return;
  checking_ = true;
  queue_.serial<Done>([this] { return refreshStep(); }).listen(this, [this](const Done*, std::exception_ptr) {
    checking_ = false;
  });
}

}  // namespace vamsu::app
