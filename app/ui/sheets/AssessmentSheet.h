#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/data/store/study/StudyFields.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/sheets/SheetValues.h"
#include "app/ui/sheets/WhenFields.h"

namespace vamsu::app {

class Choice;
class DateField;
class TimeField;
class Toggle;

// Creates or edits a test, assignment or requirement of a course (a grade
// item): when and where, weight, attempt, result and registration. A new
// later attempt moves the course's final-attempt marker.
class AssessmentSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  AssessmentSheet(std::optional<QString> course, std::optional<GradeItem> item, std::optional<int> attemptPreset,
                  QWidget* parent);

  static void show(QWidget* context, std::optional<QString> course, std::optional<GradeItem> item,
                   std::optional<int> attemptPreset = std::nullopt);

  bool editing() const { return item_.has_value(); }
  AssessmentFields values() const;
  // A result may be entered: the item has one, has no date, or its last
  // day is not after today.
  bool canEnterResult() const;
  // How many attempts the attempt choice offers.
  int attemptChoices() const;

  QWidget* nameField() const { return name_; }
  QWidget* weightField() const { return weight_; }
  QWidget* gradeField() const { return grade_; }
  Choice* kindChoice() const { return kindChoice_; }
  Choice* attemptChoice() const { return attemptChoice_; }
  Choice* outcomeChoice() const { return outcomeChoice_; }
  QWidget* outcomeBox() const { return outcomeBox_; }
  DateField* dateField() const { return when_->dateField(); }
  DateField* endField() const { return when_->endField(); }
  Toggle* requiredToggle() const { return requiredToggle_; }
  Toggle* registeredToggle() const { return registeredToggle_; }

 private:
  Future<Done> save();
  void refresh();
  QString startWeight(std::optional<int> attemptPreset) const;

  std::optional<GradeItem> item_;
  bool chance_ = false;
  std::optional<QString> course_;
  QString kind_;
  int attempt_ = 1;
  std::optional<int> preset_;
  std::optional<QString> outcome_;
  std::optional<bool> required_;
  bool registered_ = false;

  QWidget* name_ = nullptr;
  std::unique_ptr<WhenFields> when_;
  QWidget* weight_ = nullptr;
  QWidget* grade_ = nullptr;
  QWidget* notes_ = nullptr;
  Choice* kindChoice_ = nullptr;
  Choice* attemptChoice_ = nullptr;
  Choice* outcomeChoice_ = nullptr;
  QWidget* outcomeBox_ = nullptr;
  Toggle* requiredToggle_ = nullptr;
  Toggle* registeredToggle_ = nullptr;
  OnlyChanges<AssessmentFields> changes_;
};

// Fills in only when and where an existing grade item takes place.
class DateSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  DateSheet(GradeItem item, QWidget* parent);

  AssessmentDates values() const;
  DateField* dateField() const { return when_->dateField(); }
  DateField* endField() const { return when_->endField(); }

 private:
  Future<Done> save();

  GradeItem item_;
  std::unique_ptr<WhenFields> when_;
  OnlyChanges<AssessmentDates> changes_;
};

}  // namespace vamsu::app
