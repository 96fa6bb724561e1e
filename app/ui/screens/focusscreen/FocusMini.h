#pragma once

#include <QPointer>

#include <optional>

#include "app/data/store/focus/FocusControl.h"
#include "app/ui/kit/KitWidget.h"

class QMenu;

namespace vamsu::app {

class FocusPill;
class FocusRing;
class KitLabel;
class Pressable;

// The small focus card of the wide sidebar. Idle: the next session's
// length, the activity and Start, or for 4 s after a stop what the stopped
// session counted. Running: a small ring, the clock, a stop and the activity
// with its switch. Both carry the floating timer's button.
class FocusMini : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kStoppedMs = 4000;

  explicit FocusMini(QWidget* parent);
  ~FocusMini() override;

  bool running() const { return runningFace_; }
  KitLabel* title() const { return title_; }
  KitLabel* figure() const { return figure_; }
  KitLabel* status() const { return status_; }
  KitLabel* clock() const { return clock_; }
  KitLabel* courseLabel() const { return courseLabel_; }
  Pressable* stop() const { return stop_; }
  Pressable* start() const { return start_; }
  QMenu* menu() const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fill();
  void watchStopped(FocusControl& store);
  void place();
  void openMenu(bool runningMenu);
  void openTime();

  bool runningFace_ = false;
  std::optional<FocusControl::StoppedNote> stopped_;
  TimerId stoppedTimer_ = 0;
  TimerSource* timers_ = nullptr;

  // idle
  KitLabel* title_;
  Pressable* time_;
  QWidget* timeRow_;
  KitLabel* figure_;
  Pressable* course_;
  QWidget* courseBox_;
  KitLabel* courseLabel_;
  Pressable* start_;
  QWidget* startBox_;
  // running
  FocusRing* ring_;
  KitLabel* clock_;
  Pressable* stop_;
  Pressable* runCourse_;
  QWidget* runCourseBox_;
  KitLabel* status_;
  // both
  Pressable* floating_;
  QPointer<QMenu> menu_;
  QColor dot_;
  bool generalDot_ = true;
};

}  // namespace vamsu::app
