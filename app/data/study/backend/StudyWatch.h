#pragma once

#include <QObject>

#include "app/core/Future.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
}

namespace vamsu::app {

class HeldStudy;
class StudyReads;

// Opening and keeping watch: the first load with its 2 s cap, then the
// 2 s check of the file for another writer's changes and the backups at
// start and every 6 hours.
class StudyWatch : public QObject {
  Q_OBJECT

 public:
  StudyWatch(HeldStudy& held, StudyReads& reads, Clock& clock, TimerSource& timers);
  ~StudyWatch() override;

  Future<Done> firstLoad();
  void watch();
  void startBackups();

 private:
  void backupNow();

  HeldStudy& held_;
  StudyReads& reads_;
  Clock& clock_;
  TimerSource& timers_;
  TimerId watchTimer_ = 0;
  TimerId backupTimer_ = 0;
};

}  // namespace vamsu::app
