#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vamsu::host {

// One TIRLU per user and data folder. A second launch asks the running one to
// bring its window forward and then ends, the way a click on the app's icon
// brings a running app back.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `lockFolder` holds the lock that elects the running one; by default the
  // user's runtime folder.
  explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr, QString lockFolder = {});
  ~SingleInstance() override;

  // True when this process is now the running TIRLU; false when another one
  // holds the lock, after asking it to come forward.
  bool becomePrimary();

  const QString& serverName() const { return name_; }

 signals:
  void reopenRequested();

 private:
  bool askRunning();

  QString name_;
  QString lockFolder_;
  QString dataFolder_;
  int lockFd_ = -1;
  QLocalServer server_;
};

}  // namespace vamsu::host
