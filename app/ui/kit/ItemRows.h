#pragma once

#include <QString>

#include <functional>

#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

class QBoxLayout;
class QSpacerItem;
class QVBoxLayout;

namespace vamsu::app {

class StudyFigures;
class KitLabel;
class Pressable;

// A row of the first generation that shows one study row with what the
// store says about it. It finds the store once it is under a `StoreScope`
// (rows are often built before they get a parent) and shows itself anew
// on the store's signals that change what it shows.
class StoreRow : public KitWidget {
  Q_OBJECT

 public:
  Pressable* pressable() const { return press_; }

 protected:
  StoreRow(std::function<void()> onTap, QWidget* parent);

  bool event(QEvent* event) override;
  void themeChanged() override;
  // The store's signals this row follows, and how it shows itself.
  virtual void follow() = 0;
  virtual void fill() = 0;
  // Shows the row again from the store, when it has one.
  void refill();

  // The row's content, right of which `trailing` sits after 12.
  QWidget* content() const { return content_; }
  QVBoxLayout* column() const { return column_; }
  QBoxLayout* trailing() const { return trailing_; }
  // Empties the trailing place.
  void clearTrailing();

 private:
  void bind();

  bool bound_ = false;
  QWidget* content_;
  QVBoxLayout* column_;
  QBoxLayout* trailing_;
  Pressable* press_;
};

// A task in a list: its title (soft when done), the due text under it
// ("1 dag te laat" in `bad` when overdue), and a check mark when done or a
// "bezig" pill while the running session is on it.
class TaskRow : public StoreRow {
  Q_OBJECT

 public:
  TaskRow(Task task, std::function<void()> onTap, QWidget* parent = nullptr);

  const Task& task() const { return task_; }
  // The due text shown, empty without a due date.
  QString dueText() const;
  bool overdue() const { return overdue_; }

 protected:
  void follow() override;
  void fill() override;

 private:
  Task task_;
  bool overdue_ = false;
  KitLabel* title_;
  KitLabel* due_ = nullptr;
};

// A grade item in a list: its name, the fill-in line or the meta text
// (date, weight, "herkansing"), and on the right its result: "NV", the
// grade (in `warn` below the pass mark), a passed or failed mark, or the
// days to go.
class AssessmentRow : public StoreRow {
  Q_OBJECT

 public:
  AssessmentRow(GradeItem item, std::function<void()> onTap, QWidget* parent = nullptr);

  const GradeItem& item() const { return item_; }

 protected:
  void follow() override;
  void fill() override;
  void themeChanged() override;

 private:
  void space();

  GradeItem item_;
  KitLabel* name_;
  QSpacerItem* gap_;
  QWidget* under_ = nullptr;
};

// The meta text of a grade item: its `whenText` when it has a date, its
// weight as a percentage, and "herkansing" for a later attempt that is not
// a resit, joined with " · ".
QString assessmentMeta(const GradeItem& item);

// The title of a grade item in sheets: its name, " · " and its course's
// short name (else the name), or the name alone when the course is gone.
QString assessmentTitle(const StudyFigures& figures, const GradeItem& item);

}  // namespace vamsu::app
