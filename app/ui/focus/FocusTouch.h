#pragma once

#include <QString>

#include <optional>

#include "app/data/focus/Moment.h"

class QWidget;

namespace vamsu::app {

struct RoutineLock;
struct ZuveziTap;

// What the focus parts need of the touch moment: a touch with the
// touchpoint at the camera started from the app, a touch out from the app,
// and the touch-moment page showing a tap. The touch screens implement it
// and install their one instance.
class FocusTouch {
 public:
  virtual ~FocusTouch() = default;
  virtual void tikInApp(QWidget* context) = 0;
  virtual void tapOut(QWidget* context) = 0;
  virtual void show(QWidget* context, const ZuveziTap& tap) = 0;

  static FocusTouch* instance();
  static void setInstance(FocusTouch* touch);
};

// What the focus parts need of the routines: the until-label of a routine
// lock at a moment. The routines' screens implement it.
class RoutineLockTexts {
 public:
  virtual ~RoutineLockTexts() = default;
  virtual std::optional<QString> untilLabel(const RoutineLock& lock, Moment now) const = 0;

  static const RoutineLockTexts* instance();
  static void setInstance(const RoutineLockTexts* texts);
};

}  // namespace vamsu::app
