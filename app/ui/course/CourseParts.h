#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "app/data/grades/GradeFigures.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

class QSlider;

namespace vamsu::app {

class KitLabel;
class MiniBar;

// This week's share of the weekly goal: the kit's thin bar, 6 high, in the
// course colour.
class PaceBar : public KitWidget {
  Q_OBJECT

 public:
  PaceBar(double fraction, KitColor color, QWidget* parent = nullptr);

  double fraction() const { return fraction_; }
  void setFraction(double fraction, KitColor color);

 private:
  double fraction_ = -1;
  MiniBar* bar_ = nullptr;
};

// A figure row: the label on the left, the value on the right.
class Stat : public KitWidget {
  Q_OBJECT

 public:
  Stat(const QString& label, const QString& value, QWidget* parent = nullptr);

  QString label() const;
  QString value() const;
  void setValue(const QString& value);

 private:
  KitLabel* label_;
  KitLabel* value_;
};

// The course grade, the grade so far and the grade still needed as big
// figures over small labels; nothing when none applies.
class GradeSummary : public KitWidget {
  Q_OBJECT

 public:
  explicit GradeSummary(const CourseResult& result, QWidget* parent = nullptr);
  const std::vector<GradeFigure>& figures() const { return figures_; }

 private:
  std::vector<GradeFigure> figures_;
};

// The link to plan the next attempt and, for a failed course, the
// "Doorschuiven" menu that moves it to next year, another period or later.
// The test sheet for a new attempt is opened through `openAssessment`.
class NextChance : public KitWidget {
  Q_OBJECT

 public:
  NextChance(const Course& course, std::function<void(int attempt)> openAssessment, QWidget* parent = nullptr);

  QString linkText() const;
  // The menu's items; none unless the course failed.
  const std::vector<MoveOnItem>& moveOn() const { return items_; }
  // What choosing an item does.
  void choose(const QString& value);

 private:
  Course course_;
  std::vector<MoveOnItem> items_;
  KitWidget* link_ = nullptr;
  QString linkText_;
};

// What the course would reach with the grade on the slider.
class WhatIf : public KitWidget {
  Q_OBJECT

 public:
  WhatIf(const Course& course, double needed, QWidget* parent = nullptr);

  double value() const { return value_; }
  // The slider moved to a grade: rounded to a tenth.
  void setValue(double grade);
  QString status() const;
  QString shown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fill();
  Course course_;
  double value_;
  KitLabel* valueLabel_;
  KitLabel* status_;
  KitLabel* shown_;
  QSlider* slider_;
};

}  // namespace vamsu::app
