#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/tree/FirstMinute.h"
#include "app/data/tree/TreeState.h"
#include "app/ui/tree/CourseTree.h"

namespace vamsu::app {
class FocusChoice;
class LockBridge;
}

namespace vamsu::app::tree {

// The meal table's tree: it grows from seed to full over the 90 minutes of
// a meal, replays the first focus minute in the meal's first minute, and
// stands under the key of the meal code ("tafel" without one).
class Tafel {
 public:
  static constexpr Duration kFull = std::chrono::minutes(90);

  // Now minus the session's start, never negative.
  static Duration elapsed(const FocusSession& session, Moment now);
  static TreeState state(Duration elapsed);
  // The first minute while the meal is in it, else none.
  static std::optional<FirstMinute> firstMinute(Duration elapsed);
  // The tree key: the code given, else the lock state's meal code, else
  // "tafel" when that is none or empty.
  static QString codeOf(const std::optional<QString>& code, const std::optional<ZuveziState>& lock);
  // The colour number of the session's course; 0 without one.
  static int colorOf(const FocusChoice& choice, const std::optional<FocusSession>& session);
  // The view's values for a meal `elapsed` into its session, or full when
  // `done`.
  static CourseTree::Config tree(const FocusChoice& choice, const LockBridge& lock, Duration elapsed,
                                 const std::optional<FocusSession>& session, double size, const std::optional<QString>& code = std::nullopt, bool done = false,
                                 bool ground = false, double reveal = 1);
  // "Aan tafel".
  static QString line();

  // The meal tree in a focus card's visual of `box`: its foot on a short
  // ground line at the card's ground.
  static QWidget* slot(const FocusChoice& choice, const LockBridge& lock, QSizeF box, Moment now,
                       const std::optional<FocusSession>& session,
                       const std::optional<QString>& code = std::nullopt, bool done = false, double reveal = 1,
                       QWidget* parent = nullptr);
};

}  // namespace vamsu::app::tree
