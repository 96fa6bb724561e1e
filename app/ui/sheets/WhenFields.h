#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

#include "app/data/store/study/StudyFields.h"

class QWidget;

namespace vamsu::app {

class DateField;
class TimeField;

// A start and an end time side by side ("Begin", "Einde"), each showing the
// time picked last: the times of an appointment and of an assessment.
class TimePair {
 public:
  TimePair(std::optional<int> start, std::optional<int> end, QWidget* owner);
  TimePair(const TimePair&) = delete;
  TimePair& operator=(const TimePair&) = delete;

  // The row the form shows.
  QWidget* row() const { return row_; }
  TimeField* startField() const { return start_; }
  TimeField* endField() const { return end_; }
  std::optional<int> start() const;
  std::optional<int> end() const;

 private:
  TimeField* start_;
  TimeField* end_;
  QWidget* row_;
};

// When and where an assessment takes place, as its sheets ask it: the day
// and the last day of several ("Datum", "Tot en met", both may stay
// empty), the times and the place ("Plaats"). Each field shows what was
// picked last; `daysChanged` runs after a day changed.
class WhenFields {
 public:
  WhenFields(const AssessmentDates& shown, std::function<void()> daysChanged, QWidget* owner);
  WhenFields(const WhenFields&) = delete;
  WhenFields& operator=(const WhenFields&) = delete;

  // The form's rows: the days side by side, the times side by side.
  QWidget* days() const { return days_; }
  QWidget* times() const { return times_.row(); }
  QWidget* place() const { return place_; }
  DateField* dateField() const { return date_; }
  DateField* endField() const { return end_; }
  AssessmentDates values() const;

 private:
  DateField* date_;
  DateField* end_;
  QWidget* days_;
  TimePair times_;
  QWidget* place_;
};

}  // namespace vamsu::app
