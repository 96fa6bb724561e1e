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
  explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);

  // True when this process is now the running TIRLU; false when another one
  // was found and asked to come forward.
  bool becomePrimary();

  const QString& serverName() const { return name_; }

 signals:
  void reopenRequested();

 private:
  QString name_;
  QLocalServer server_;
};

}  // namespace vamsu::host
