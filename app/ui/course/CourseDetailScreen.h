#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

struct Course;
class CourseBlocks;
class KitLabel;
class Screen;

// The page of one course (an activity): its name with the edit button, its
// tree with the sentence about the next step, and its focus time (running
// block, weekly goal with its pace bar, study-time chart, totals, longest
// session, day strip). It follows the store and updates in place; a course
// that no longer exists leaves an empty page.
class CourseDetailScreen : public KitWidget {
  Q_OBJECT

 public:
  explicit CourseDetailScreen(const QString& courseId, QWidget* parent = nullptr);

  const QString& courseId() const { return courseId_; }
  CourseBlocks* blocks() const { return blocks_; }
  bool empty() const { return screen_ == nullptr; }

 private:
  void fill();
  void build();
  void edit();

  QString courseId_;
  Screen* screen_ = nullptr;
  KitLabel* title_ = nullptr;
  CourseBlocks* blocks_ = nullptr;
  bool trees_ = false;
};

// Installs the page as the one `openCourse` opens.
void installCoursePage();

// The course a start switch names: the first whose short name (its name
// when it has none) or name is the text, else the first whose name or short
// name starts with it.
std::optional<QString> startCourseOf(const std::vector<Course>& courses, const QString& text);

}  // namespace vamsu::app
