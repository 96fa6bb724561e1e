#pragma once

#include <QString>

#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

class QVBoxLayout;

namespace vamsu::app {

class FolderDocs;

// Files dropped from the file manager on `child` go to the course's folder;
// while they are dragged over it, an outline in `button` shows where.
class FileDrop : public KitWidget {
  Q_OBJECT

 public:
  FileDrop(const Course& course, QWidget* child, double radius, QWidget* parent = nullptr);
  bool hovering() const { return hovering_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovering(bool hovering);
  Course course_;
  double radius_;
  bool hovering_ = false;
};

// Links a course to its folder: "Map koppelen" without one; with one a
// folder whose menu opens it in the file manager or picks another.
class FolderButton : public KitWidget {
  Q_OBJECT

 public:
  explicit FolderButton(const Course& course, QWidget* parent = nullptr);

 private:
  void openMenu();
  Course course_;
};

// The card of one course: its folder and its stored documents.
class CourseFiles : public KitWidget {
  Q_OBJECT

 public:
  CourseFiles(const Course& course, const QString& title, int collapsed, bool drop, QWidget* parent = nullptr);

  const Course& course() const { return course_; }
  FolderDocs* folderDocs() const { return folder_; }

 private:
  void build();

  Course course_;
  QString title_;
  int collapsed_;
  bool drop_;
  QVBoxLayout* column_;
  QWidget* card_ = nullptr;
  FolderDocs* folder_ = nullptr;
};

}  // namespace vamsu::app
