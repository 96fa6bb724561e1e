#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/Study.h"
#include "app/data/study/VamsuStorage.h"
#include "platform/json/JsonFwd.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {

class CommitQueue;
class HeldStudy;
class StudyReads;

// The commits: each change starts from the newest study (the memory copy
// while the file is unchanged, else a fresh read), refuses an edit that
// would lose too much, is written whole, and only then becomes the memory
// copy. One that another writer overtook is made again once, holding the
// study's lock from its read to its rename. The row edits wait their turn
// in the queue; `apply` is for steps that already hold it.
class StudyCommits : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<std::optional<StudyEdit>(const Study&)>;

  StudyCommits(HeldStudy& held, StudyReads& reads, CommitQueue& queue, Clock& clock);

  // Writes what `action` makes of the newest study; false when it made
  // nothing. `refuseArrived` refuses a first write when a study arrived
  // meanwhile.
  Future<bool> apply(Action action, bool refuseArrived = false);

  Future<Done> insert(const std::string& table, const Json& values);
  Future<Done> update(const std::string& table, const std::string& id, const Json& values);
  Future<Done> remove(const std::string& table, const std::string& id);
  Future<bool> dropGeneral(const std::vector<QString>& names, bool move, const QString& name,
                           const std::string& status);

  std::string now() const;
  std::string newId();

 private:
  struct Base {
    Study study;
    std::optional<std::string> stamp;
    bool read = false;
  };

  // One try of a commit. With `lock` (held since before the read) it starts
  // from a fresh read, and nobody can write between that read and its
  // rename.
  Future<bool> attempt(Action action, bool refuseArrived, const StudyLock& lock);
  // The try after another writer came first: under the lock throughout.
  Future<bool> again(Action action, bool refuseArrived);
  Future<bool> settleFailedWrite(std::exception_ptr error, Action action, bool refuseArrived);

  HeldStudy& held_;
  StudyReads& reads_;
  CommitQueue& queue_;
  Clock& clock_;
  std::uint64_t idCounter_ = 0;
};

}  // namespace vamsu::app
