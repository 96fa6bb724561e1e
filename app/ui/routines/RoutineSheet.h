#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <set>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/routines/Routine.h"
#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class Choice;
class ClockWheel;
class Pressable;

// A time of day as a tappable row (clock, time, chevron) that opens a
// clock wheel below it.
class TimeBox : public KitWidget {
  Q_OBJECT

 public:
  TimeBox(const QString& key, const QString& label, int minutes, bool open, std::function<void()> onTap,
          std::function<void(int minutes)> onChanged, QWidget* parent = nullptr);

  void setOpen(bool open);
  bool open() const { return wheel_ != nullptr; }
  Pressable* row() const { return row_; }
  ClockWheel* wheel() const { return wheel_; }
  int minutes() const { return minutes_; }

 private:
  QString key_;
  QString label_;
  int minutes_;
  Pressable* row_;
  QWidget* face_;
  ClockWheel* wheel_ = nullptr;
  std::function<void(int)> onChanged_;
};

// Seven round day toggles, Monday to Sunday, spread over the width.
class DaysRow : public KitWidget {
  Q_OBJECT

 public:
  DaysRow(std::set<int> chosen, std::function<void(int day)> onToggle, QWidget* parent = nullptr);

  static double diameter(double width);
  void setChosen(std::set<int> chosen);
  Pressable* day(int day) const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::set<int> chosen_;
  std::vector<Pressable*> days_;
};

// Adds or edits one weekly routine and sends it to the lock core, which
// checks, stores and answers; the sheet closes only on an answer without a
// refusal. A routine with a problem is never sent.
class RoutineSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  struct Args {
    std::optional<int> index;
    std::optional<Routine> routine;
    // The wheel open at first: "begin", "einde" or none.
    std::optional<QString> open;
  };

  RoutineSheet(const Args& args, QWidget* parent);

  // What a save would send now.
  Routine routine() const;

  TimeBox* beginBox() const { return beginBox_; }
  TimeBox* endBox() const { return endBox_; }
  Choice* endChoice() const { return endChoice_; }
  DaysRow* days() const { return days_; }
  std::optional<QString> openWheel() const { return open_; }

 private:
  Future<Done> save();
  void remove();
  void toggleWheel(const QString& key);
  void edited();
  Future<Done> answered(const std::optional<ZuveziState>& state, bool* closed);

  Args args_;
  int begin_;
  int end_;
  bool untilTap_;
  std::set<int> chosenDays_;
  std::optional<QString> open_;
  TimeBox* beginBox_ = nullptr;
  TimeBox* endBox_ = nullptr;
  Choice* endChoice_ = nullptr;
  DaysRow* days_ = nullptr;
};

Future<Done> openRoutineSheet(QWidget* context, const RoutineSheet::Args& args);

}  // namespace vamsu::app
