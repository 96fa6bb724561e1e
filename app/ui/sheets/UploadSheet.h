#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class Choice;
class CourseChoice;

// Adds documents: with a course chosen it hands over to adding files to
// that course's folder; without one it stores picked files as documents of
// the chosen kind, counting them on its button.
class UploadSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  // Adding files to a course's folder, filled by the documents screen.
  using AddToCourse = std::function<void(QWidget* context, const Course& course)>;
  static void setAddToCourse(AddToCourse add);
  // Asks the user for files; the file dialog unless a test puts its own.
  using FilePicker = std::function<Future<QStringList>(QWidget* context)>;
  static void setFilePicker(FilePicker picker);

  UploadSheet(std::optional<QString> course, QWidget* parent);

  static void show(QWidget* context, std::optional<QString> course);

  const std::optional<QString>& progress() const { return progress_; }
  const QString& kind() const { return kind_; }
  CourseChoice* courseChoice() const { return courseChoice_; }
  QWidget* kindBox() const { return kindBox_; }
  Choice* kindChoice() const { return kindChoice_; }

 private:
  Future<Done> pick();
  Future<Done> upload(QStringList files, int index, std::shared_ptr<bool> failed);
  void setProgress(std::optional<QString> progress);

  std::optional<QString> course_;
  QString kind_ = QStringLiteral("slides");
  std::optional<QString> progress_;
  CourseChoice* courseChoice_ = nullptr;
  QWidget* kindBox_ = nullptr;
  Choice* kindChoice_ = nullptr;
};

}  // namespace vamsu::app
