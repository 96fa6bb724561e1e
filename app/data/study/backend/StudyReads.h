#pragma once

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/Future.h"
#include "app/data/study/Study.h"

namespace vamsu::app {

class CommitQueue;
class HeldStudy;

// Taking the study from its storage over: the loss guard against a file
// that lost rows, the source record that tells a replacement made on
// purpose apart, and the reloads and change checks that queue such a read.
class StudyReads : public QObject {
  Q_OBJECT

 public:
  struct Outcome {
    std::optional<std::string> stamp;
    Study study;
  };

  StudyReads(HeldStudy& held, CommitQueue& queue);

  // One read, not queued: for steps that already hold the queue. `chosen`
  // takes a file the user picked, `report` shows a failure as the read error.
  Future<Outcome> read(bool chosen = false, bool report = true);
  Future<Done> loadNow(bool chosen = false);

  Future<Done> load();
  Future<Done> reload();
  Future<Done> refresh();
  // A refresh, unless one from here is still queued.
  void checkForChanges();

  int readsChanged() const { return readsChanged_; }
  bool keptLocal() const { return keptLocal_; }
  std::optional<std::int64_t> sourceAt() const { return sourceAt_; }
  // The source record this device just wrote or left: its own replacement
  // must not count as another device's.
  void noteOwnSource(std::optional<std::int64_t> at) { sourceAt_ = at; }

 private:
  Future<Done> refreshStep();
  void readChoice();
  Future<bool> replacedOnPurpose();
  Future<Done> noteSource();

  HeldStudy& held_;
  CommitQueue& queue_;
  bool keptLocal_ = false;
  bool choiceRead_ = false;
  bool checking_ = false;
  int readsChanged_ = 0;
  std::optional<std::int64_t> sourceAt_;
};

}  // namespace vamsu::app
