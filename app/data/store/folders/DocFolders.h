#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace vamsu::app {

// The course folders' shared state while the app runs (never stored): the
// category chosen in each folder view, and the counters that make every
// folder view reload after a file action or collapse after a choice.
class DocFolders : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The folder's chosen category; none: all categories.
  std::optional<QString> chosenCategory(const QString& folder) const;
  void chooseCategory(const QString& folder, const std::optional<QString>& category);

  int folderChanges() const { return folderChanges_; }
  int categoryChanges() const { return categoryChanges_; }
  // A file action on a course folder ended, well or not.
  void bumpFolders();

 signals:
  void folderChangesChanged();
  void categoryChangesChanged();

 private:
  QHash<QString, QString> chosen_;
  int folderChanges_ = 0;
  int categoryChanges_ = 0;
};

}  // namespace vamsu::app
