#pragma once

#include "app/data/focusmodel/Moment.h"
#include "app/data/routines/RoutineLock.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;

// What the focus ring holds while a routine lock is in force: the lock,
// "Op slot" and until when; screen readers get the whole label.
class RoutineLockRing : public KitWidget {
  Q_OBJECT

 public:
  RoutineLockRing(const RoutineLock& lock, Moment now, QWidget* parent = nullptr);

  void setLock(const RoutineLock& lock, Moment now);
  KitLabel* title() const { return title_; }
  KitLabel* until() const { return until_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  // Lays the lines out one under the other at the ring's width.
  void place();

  KitLabel* title_;
  KitLabel* until_;
};

}  // namespace vamsu::app
