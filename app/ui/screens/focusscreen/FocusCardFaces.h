#pragma once

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/focusmodel/FocusSession.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/screens/focusscreen/FocusCard.h"

namespace vamsu::app {

class FocusControl;
class FocusCoursePills;
class FocusPill;
class FocusRing;
class FocusRoundButton;
class KitLabel;
class PrimaryButton;
class RoutineLockRing;
class Pressable;

// Places pieces in a column at the page's zoom: each with the gap above it
// and stretched, centred or at the start.
struct CardColumn {
  enum class Align { stretch, centre, start };
  struct Item {
    QWidget* widget;
    double gap;
    Align align;
  };
  std::vector<Item> items;
  // The height at that width (pixels); with `apply` the pieces are placed.
  int lay(int x, int y, int width, double zoom, bool apply) const;
};

// A face of the light card that places its own pieces: its height for a
// width is what `place` works out, and a resize or a piece asking for a new
// layout places them again and tells the card.
class PlacedFace : public KitWidget {
 public:
  using KitWidget::KitWidget;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }

 protected:
  // The height at `width`; with `apply` the pieces are placed.
  virtual int place(int width, bool apply) const = 0;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
};

// The rest face of the light card.
class FocusCard::Rest : public PlacedFace {
  Q_OBJECT

 public:
  explicit Rest(QWidget* parent);
  void fill(FocusControl& store);

  FocusRing* ring() const { return ring_; }
  Pressable* figure() const { return figure_; }
  QWidget* timeControl() const;
  FocusCoursePills* courses() const { return courses_; }
  QWidget* button() const { return button_; }

 protected:
  int place(int width, bool apply) const override;

 private:
  void setButton(QWidget* button);
  void openTime();
  void tapIn();

  bool wide_ = false;
  FocusRing* ring_;
  KitLabel* figureText_;
  Pressable* figure_;
  RoutineLockRing* routine_;
  FocusPill* endChip_;
  QWidget* timeChip_;
  FocusPill* timeMain_;
  FocusPill* timeClear_;
  FocusCoursePills* courses_;
  QPointer<QWidget> button_;
  QString buttonKind_;
};

// The running face of the light card.
class FocusCard::Running : public PlacedFace {
  Q_OBJECT

 public:
  Running(QWidget* parent, std::function<void()> toggle, std::function<void()> close);
  void fill(FocusControl& store, const FocusSession& session, const FocusView& view, bool pillsOpen);

  FocusRing* ring() const { return ring_; }
  KitLabel* clock() const { return clock_; }
  KitLabel* line() const { return line_; }
  FocusPill* courseRow() const { return courseRow_; }
  KitLabel* task() const { return task_; }
  FocusCoursePills* pills() const { return pills_; }
  FocusPill* lock() const { return lock_; }
  FocusPill* deviceChip() const { return chip_; }
  PrimaryButton* action() const { return action_; }
  PrimaryButton* follow() const { return follow_; }

 protected:
  int place(int width, bool apply) const override;

 private:
  PrimaryButton* remake(PrimaryButton* old, const QString& label, std::function<void()> onTap, const QString& key,
                        bool full);

  std::function<void()> toggle_, close_;
  bool wide_ = false;
  bool foreign_ = false;
  bool held_ = false;
  bool actionFull_ = false;
  FocusRing* ring_;
  QWidget* centre_;
  QWidget* balance_;
  KitLabel* clock_;
  KitLabel* line_;
  FocusPill* courseRow_;
  KitLabel* task_;
  FocusCoursePills* pills_;
  FocusPill* lock_;
  FocusPill* chip_;
  PrimaryButton* action_ = nullptr;
  PrimaryButton* follow_ = nullptr;
};

}  // namespace vamsu::app
