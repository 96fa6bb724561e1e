#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The course page's grade links and its grade, notes and task blocks. The
// page on this platform places none of them; each reads the store under
// its parent when it is made, and its rows follow the store themselves.
// Their texts are Dutch in every language.

// "Wat als?" ("Sluit" while the card is open) when a grade is still needed
// and the course is not passed, then the link that plans the next test:
// "Herkansing plannen" for an open improvement attempt without its resit,
// else "Toets".
class GradeLinks : public KitWidget {
  Q_OBJECT

 public:
  GradeLinks(const Course& course, bool cardOpen, std::function<void()> toggleCard,
             std::function<void(std::optional<int> attempt)> openAssessment, QWidget* parent);

  // Empty when the what-if link is not shown.
  QString whatIfText() const { return whatIfText_; }
  QString planText() const { return planText_; }

 private:
  QString whatIfText_;
  QString planText_;
};

// The grade summary, the what-if card while it is open, the course's grade
// items (or "Nog geen toetsen") and, once every item is decided without a
// pass, the next attempt.
class GradeBlock : public KitWidget {
  Q_OBJECT

 public:
  GradeBlock(const Course& course, bool cardOpen, std::function<void(int attempt)> openAssessment, QWidget* parent);
};

// The course's assessment text and its notes, or "Nog niets".
class NotesBlock : public KitWidget {
  Q_OBJECT

 public:
  NotesBlock(const Course& course, QWidget* parent);
};

// The course's tasks, open before done, then by due date.
class TaskBlock : public KitWidget {
  Q_OBJECT

 public:
  TaskBlock(const QString& courseId, QWidget* parent);
};

}  // namespace vamsu::app
