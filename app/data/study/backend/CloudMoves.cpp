/*
 * Switches the app between its own study storage and the cloud folder's, and reports what the
 * cloud holds. Joining and leaving both run through the commit queue and end in moveTo, which
 * makes the new storage current, reads it, adopts the result and then runs a last step. When that
 * read or the last step fails, the saved state is put back. Joining first settles which study
 * stands in the cloud; leaving merges the tables in use into the own storage's study. The state
 * query changes neither the held study nor the storage in use.
 */
#include "app/data/study/backend/CloudMoves.h"

#include <QDateTime>

#include "app/data/AppError.h"
#include "app/data/study/BackendHelpers.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/backend/CommitQueue.h"
#include "app/data/study/backend/HeldStudy.h"
#include "app/data/study/backend/StudyCommits.h"
#include "app/data/study/backend/StudyReads.h"
#include "app/data/study/StudyTime.h"
#include "platform/paths/AppPaths.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

CloudMoves::CloudMoves(BackendServices services, HeldStudy& held, StudyReads& reads, StudyCommits& commits,
                       CommitQueue& queue)
    : services_(std::move(services)), held_(held), reads_(reads), commits_(commits), queue_(queue) {
  // Captures the member, not the parameter, which has already been moved from.
  findCloud_ = [services = services_] { return platformCloudStudy(services); };
}

bool CloudMoves::inCloud() const { return held_.storage().cloud() != nullptr; }

// Answers false when the new storage could not be read, and fails with the follow-up's own error
// when that step fails; the old state is back in both cases. Callers must therefore handle false
// as well as a failure.
Future<bool> CloudMoves::moveTo(std::shared_ptr<VamsuStorage> next, std::function<Future<Done>()> followUp) {
  const HeldStudy::Saved saved = held_.beginMove(std::move(next));
  // A failed read becomes an empty optional so that one continuation handles both results and can
  // restore the saved state.
  return reads_.read(false, false)
      .then([](const StudyReads::Outcome& r) { return std::optional<StudyReads::Outcome>(r); })
      .recover([](std::exception_ptr) { return std::optional<StudyReads::Outcome>(); })
      .then(this, [this, saved, followUp = std::move(followUp)](
                      const std::optional<StudyReads::Outcome>& r) -> Future<bool> {
        if (!r) {
          held_.restore(saved);
          return ready(false);
        }
        // Adopted before the follow-up runs, so that a commit made there builds on the new
        // storage's study.
        held_.adopt(r->study, r->stamp);
        return followUp()
            .then([](const Done&) { return true; })
            .recover(this, [this, saved](std::exception_ptr e) -> bool {
              held_.restore(saved);
              std::rethrow_exception(e);
            });
      });
}

// With `keepShared` the cloud's study wins, otherwise this device's does; the losing one is kept
// as a copy first. A shared study without rows counts as none, so this device's study is then
// written even with `keepShared` set.
Future<Done> CloudMoves::joinCloud(const QString& device, bool keepShared) {
  return queue_.serial<Done>([this, device, keepShared]() -> Future<Done> {
    if (inCloud()) return done();
    return findCloud_().then(this, [this, device,
                                    keepShared](const std::shared_ptr<CloudStudy>& cloud) -> Future<Done> {
      if (!cloud) throw AppError(errors::cloudOff(AppPaths::cloudContainer()));
      auto cloudStorage = cloud->storage();
      return cloudStorage->read()
          .recover([](std::exception_ptr) -> std::optional<std::string> { throw AppError(errors::unreadable()); })
          .then(this, [this, cloud, cloudStorage, device, keepShared](const std::optional<std::string>& sharedText) {
            std::optional<Study> shared = tryParseStudy(sharedText);
            if (shared && !shared->hasRows()) shared.reset();
            // A record that cannot be read might name a study on its way:
            // nothing is replaced on a guess.
            return cloud->source()
                .recover([](std::exception_ptr) -> std::optional<StudySource> {
                  throw AppError(errors::unreadable());
                })
                .then(this, [this, cloud, cloudStorage, device, keepShared, shared, sharedText](
                          const std::optional<StudySource>& source) {
                  // A source record without a shared study that has rows stops the join before
                  // anything is written over the cloud file.
                  if (!shared && source) throw AppError(errors::stillFetching());
                  return held_.storage().read()
                      .recover([](std::exception_ptr) { return std::optional<std::string>(); })
                      .then(this, [this, cloud, cloudStorage, device, keepShared, shared,
                             sharedText](const std::optional<std::string>& ownFile) -> Future<Done> {
                        // The own file goes first, as its text is kept exactly as written. When it
                        // is missing, unreadable or no study, the tables in memory stand in,
                        // provided they have rows.
                        std::optional<std::string> own = tryParseStudy(ownFile) ? ownFile : std::nullopt;
                        if (!own && held_.tables().hasRows()) own = encodeStudy(held_.tables());
                        const QString date = dbDate(
                            QDateTime::fromMSecsSinceEpoch(services_.clock->nowMillis(), Qt::LocalTime).date());
                        Future<Done> placed;
                        // Making the copy and encoding can throw before there is a future; the
                        // catch turns that into a failed one, so the recover below gives it the
                        // same error as a failed write.
                        try {
                          if (!shared || !keepShared) {
                            // The copy comes before the write, so a throw here leaves the shared
                            // file as it was.
                            if (shared) cloud->keepCopy(QStringLiteral("tirlu-icloud-vervangen-") + date, *sharedText);
                            const std::string text = own ? *own : encodeStudy(held_.tables());
                            // The source record is set only after the write succeeded, so it does
                            // not announce a study that was not placed.
                            placed = cloudStorage->write(text).then(this, [this, cloud, device](const auto&) {
                              return cloud->setSource(device, services_.clock->nowMicros());
                            });
                          } else {
                            if (own) cloud->keepCopy(QStringLiteral("tirlu-voor-icloud-") + date, *own);
                            placed = done();
                          }
                        } catch (...) {
                          placed = Future<Done>::failed(std::current_exception());
                        }
                        return placed.recover([](std::exception_ptr) -> Done { throw AppError(errors::couldNotSave()); });
                      });
                })
                .then(this, [this, cloud](const Done&) {
                  // Our own replacement must not count as another device's.
                  return cloud->source()
                      .then(this, [this](const std::optional<StudySource>& source) {
                        // 0 stands for no record at all, while an empty value below means the
                        // record could not be read; neither stops the join.
                        reads_.noteOwnSource(source ? source->at : 0);
                        return Done{};
                      })
                      .recover(this, [this](std::exception_ptr) {
                        reads_.noteOwnSource(std::nullopt);
                        return Done{};
                      });
                })
                .then(this, [this, cloud, cloudStorage](const Done&) {
                  // The cloud is remembered only once its study has been read and adopted. A
                  // failure here restores the held state but does not undo the file already
                  // written to the cloud.
                  return moveTo(cloudStorage, [cloud] {
                           cloud->remember(true);
                           return done();
                         })
                      .recover([](std::exception_ptr) -> bool { throw AppError(errors::couldNotSave()); });
                })
                .then([](bool moved) {
                  if (!moved) throw AppError(errors::unreadable());
                  return Done{};
                });
          });
    });
  });
}

Future<Done> CloudMoves::leaveCloud() {
  return queue_.serial<Done>([this]() -> Future<Done> {
    if (!inCloud()) return done();
    // Copied before the move, because adopting the own storage's study replaces the held tables
    // that the merge still needs.
    const Study kept = held_.tables();
    // Shared ownership keeps the cloud access alive after its storage is no longer the current
    // one, for the final `remember(false)`.
    std::shared_ptr<CloudStudy> cloud = held_.storage().cloud()->shared_from_this();
    return moveTo(openOwnStorage(services_),
                  [this, kept, cloud] {
                    return commits_.apply([kept](const Study& base) -> std::optional<StudyEdit> {
                             MergedCopy merged = mergeDeviceCopy(base, kept);
                             // Nothing added means the own study already covers the kept one, so
                             // no edit is made and the move still goes on.
                             if (merged.added == 0) return std::nullopt;
                             return StudyEdit{0, std::move(merged.tables)};
                           })
                        .then([cloud](bool) {
                          cloud->remember(false);
                          return Done{};
                        });
                  })
        .then(this, [this](bool moved) {
          if (!moved) throw AppError(errors::unreadable());
          reads_.noteOwnSource(std::nullopt);
          return Done{};
        })
        .recover([](std::exception_ptr e) -> Done {
          // These two errors reach the caller unchanged; every other failure is reported as a
          // failed save.
          if (isAppErrorWith(e, errors::unreadable()) || isAppErrorWith(e, errors::tooLarge())) {
            std::rethrow_exception(e);
          }
          throw AppError(errors::couldNotSave());
        });
  });
}

// Failures of the record or the file become flags instead of failing the query. It runs outside
// the commit queue, and its continuations use only captured values.
Future<std::optional<CloudState>> CloudMoves::cloudState() {
  struct SourceRead {
    std::optional<StudySource> record;
    bool failed = false;
  };
  struct FileRead {
    std::optional<std::string> text;
    bool failed = false;
  };
  return findCloud_().then([](const std::shared_ptr<CloudStudy>& cloud) -> Future<std::optional<CloudState>> {
    if (!cloud) return ready(std::optional<CloudState>());
    return cloud->source()
        .then([](const std::optional<StudySource>& s) { return SourceRead{s, false}; })
        .recover([](std::exception_ptr) { return SourceRead{std::nullopt, true}; })
        .then([cloud](const SourceRead& source) {
          auto storage = cloud->storage();
          return storage->latest()
              .settled()
              .then([storage](const Done&) { return storage->read(); })
              .then([](const std::optional<std::string>& t) { return FileRead{t, false}; })
              .recover([](std::exception_ptr) { return FileRead{std::nullopt, true}; })
              .then([source](const FileRead& file) {
                CloudState state;
                const auto study = file.failed ? std::nullopt : tryParseStudy(file.text);
                state.exists = study && study->hasRows();
                // A record that could not be read may name a study on its way.
                state.fetching = !state.exists && (source.record || source.failed || file.failed);
                if (source.record && (state.exists || state.fetching)) state.device = source.record->device;
                return std::optional<CloudState>(state);
              });
        });
  });
}

}  // namespace vamsu::app
