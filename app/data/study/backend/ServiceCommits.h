#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "app/core/Future.h"
#include "app/data/study/ServiceHooks.h"
#include "app/data/study/Study.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {

class CommitQueue;
class HeldStudy;
class StudyCommits;

// What the services this platform never starts (the assistant mailbox and
// the timetable import) read of the study and commit to it, so that they
// plug in unchanged.
class ServiceCommits : public QObject {
  Q_OBJECT

 public:
  ServiceCommits(HeldStudy& held, StudyCommits& commits, CommitQueue& queue, Clock& clock);

  std::optional<Study> postbusStudy() const;
  OpOutcome postbusOpOutcome(const PostbusOpApply& op) const;
  Future<OpOutcome> applyPostbusOp(PostbusOpApply op);
  std::optional<PostbusIdentity> postbusIdentity(const std::string& address) const;
  Future<bool> savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret);
  Future<Done> removePostbusIdentity(const std::string& secret);

  Future<bool> syncRooster(RoosterMerge merge);

 private:
  HeldStudy& held_;
  StudyCommits& commits_;
  CommitQueue& queue_;
  Clock& clock_;
};

}  // namespace vamsu::app
