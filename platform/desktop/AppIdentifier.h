#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <string>

#include "platform/desktop/DesktopEntries.h"

namespace vamsu {

// Names the app a window belongs to by its desktop-file id, from the hints
// the window carries, in order of trust: the compositor's own id, then the
// toolkit's application id and WM_CLASS against the entries, then the
// systemd unit its process was started in. The own process's windows are the
// own app.
class AppIdentifier {
 public:
  // `ownId` is the own app's id, `ownPid` this process.
  AppIdentifier(std::string ownId, qint64 ownPid);
  // Over fixed entries, for tests.
  AppIdentifier(DesktopIndex index, std::string ownId, qint64 ownPid);

  struct Hints {
    QStringList ids;      // ids named by the compositor or the toolkit
    QStringList classes;  // WM_CLASS's class and instance, an app_id
    qint64 pid = 0;
  };
  // Empty when nothing names an app.
  std::string idOf(const Hints& hints);
  QString nameOf(const std::string& id);

 private:
  std::string match(const Hints& hints) const;
  // Entries installed while we run are read in on a miss, not more often
  // than every few seconds.
  bool reloadIfStale();

  DesktopIndex index_;
  bool fixed_ = false;
  QElapsedTimer loaded_;
  std::string ownId_;
  qint64 ownPid_;
};

}  // namespace vamsu
