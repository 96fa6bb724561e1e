#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vamsu::app {

// The folder under which course folders would live, for the whole app.
// Nothing on this platform sets it, so it stays empty; the course file
// cards follow it all the same.
class StudyRoot : public QObject {
  Q_OBJECT

 public:
  static StudyRoot& instance();

  const std::optional<QString>& path() const { return path_; }
  void setPath(std::optional<QString> path);

 signals:
  void changed();

 private:
  std::optional<QString> path_;
};

}  // namespace vamsu::app
