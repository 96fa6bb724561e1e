#pragma once

#include <functional>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class Choice;

// Asks the result of a grade item whose moment has passed: a grade (or,
// for the last open item, the course's final grade) or a missed test; for
// an item without a grade, passed or not.
class ResultSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  ResultSheet(GradeItem item, QWidget* parent);

  bool finalMode() const { return finalMode_; }
  QWidget* gradeField() const { return grade_; }
  Choice* finalChoice() const { return finalChoice_; }
  QWidget* missedButton() const { return missed_; }
  QWidget* passedButton() const { return passed_; }
  QWidget* failedButton() const { return failed_; }

 private:
  // The course's improvement attempt is not this item's attempt.
  bool otherImprovement() const;
  // Runs a write of the result in the frame; the sheet closes once it
  // succeeded.
  void tap(std::function<Future<bool>()> write);
  Future<Done> closeAfter(Future<bool> written);
  Future<Done> saveGrade();

  GradeItem item_;
  bool finalMode_ = false;
  QWidget* grade_ = nullptr;
  Choice* finalChoice_ = nullptr;
  QWidget* missed_ = nullptr;
  QWidget* passed_ = nullptr;
  QWidget* failed_ = nullptr;
};

}  // namespace vamsu::app
