#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/data/focusmodel/Moment.h"

class QWidget;

namespace vamsu::app {

struct RoutineLock;
struct ZuveziTap;

// What the focus parts need of the touch moment: a touch with the
// touchpoint at the camera started from the app, a touch in without one, a
// touch out from the app, the touch-moment page showing a tap, the
// emergency stop, the lock set-up steps and the question before a stop. The
// touch screens implement it and install their one instance.
class FocusTouch {
 public:
  virtual ~FocusTouch() = default;
  virtual void tikInApp(QWidget* context) = 0;
  virtual void tapInWithoutTag(QWidget* context) = 0;
  virtual void tapOut(QWidget* context) = 0;
  virtual void show(QWidget* context, const ZuveziTap& tap) = 0;
  // The emergency stop flow; `done` gets its made-up outcome, none when it
  // was cancelled or refused.
  virtual void emergency(QWidget* context, std::function<void(std::optional<ZuveziTap>)> done) = 0;
  // Pushes the lock set-up steps page.
  virtual void steps(QWidget* context) = 0;
  // "Weet je het zeker?": `answer` gets true for a stop, false to keep going
  // (also when dismissed).
  virtual void askStop(QWidget* context, std::function<void(bool stop)> answer) = 0;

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
