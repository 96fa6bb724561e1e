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
// copy. The row edits wait their turn in the queue; `apply` is for steps
// that already hold it.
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

  Future<bool> applyOn(Action action, bool refuseArrived, bool fromFile);
  Future<bool> settleFailedWrite(std::exception_ptr error, Action action, bool refuseArrived);

  HeldStudy& held_;
  StudyReads& reads_;
  CommitQueue& queue_;
  Clock& clock_;
  std::uint64_t idCounter_ = 0;
};

}  // namespace vamsu::app
