#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/StorageChoice.h"

namespace vamsu::app {

class CommitQueue;
class HeldStudy;
class StudyCommits;
class StudyReads;

struct CloudState {
  std::optional<QString> device;
  bool exists = false;
  bool fetching = false;
};

// Moving the study into and out of the cloud folder, and what the cloud
// study looks like from here. A move reads the other storage first and
// puts the old one back when that read or its follow-up fails.
class CloudMoves : public QObject {
  Q_OBJECT

 public:
  CloudMoves(BackendServices services, HeldStudy& held, StudyReads& reads, StudyCommits& commits,
             CommitQueue& queue);

  Future<Done> joinCloud(const QString& device, bool keepShared);
  Future<Done> leaveCloud();
  Future<std::optional<CloudState>> cloudState();
  bool inCloud() const;

 private:
  Future<bool> moveTo(std::shared_ptr<VamsuStorage> next, std::function<Future<Done>()> followUp);

  BackendServices services_;
  HeldStudy& held_;
  StudyReads& reads_;
  StudyCommits& commits_;
  CommitQueue& queue_;
  std::function<Future<std::shared_ptr<CloudStudy>>()> findCloud_;
};

}  // namespace vamsu::app
