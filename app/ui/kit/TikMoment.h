#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app/data/focusmodel/Moment.h"

class QWidget;

namespace vamsu::app {

struct ZuveziTap;

// What the kit needs of the touch moment: the stop action of the controls
// of a running focus session. The touch screens implement it (they own the
// touch-moment screen, its choice and its confirmation) and install their
// one instance; the kit holds no logic of its own for stopping.
class TikMoment {
 public:
  virtual ~TikMoment() = default;

  // Starts stopping the running session from the view that holds the stop
  // button: the choice touch moment when the lock allows breaks in a soft
  // lock, else the stop with its outcome shown (asking first on "wacht").
  // Callers rely only on the stop having started.
  virtual void stop(QWidget* context) = 0;

  // Shows the full-screen touch moment of `tap` over the app that holds
  // `context` (`instant`: without its entrance).
  virtual void show(QWidget* context, const ZuveziTap& tap, bool instant) = 0;
  // When the touch moment last showed the end of a meal at the table (and
  // so acknowledged it), if ever.
  virtual std::optional<Moment> lastMealEnd() const = 0;

  // The installed touch moment; none until the touch screens install it.
  static TikMoment* instance();
  // Installs `moment` (none uninstalls); the caller keeps it alive while it
  // is installed.
  static void setInstance(TikMoment* moment);

  // Whether a touch is to be answered now, once per touch for the whole
  // process: false for the time of the touch last taken, and for a touch
  // more than 60 s old at `nowMillis` (one from the future counts as
  // fresh); a touch taken is remembered.
  static bool take(const ZuveziTap& tap, std::int64_t nowMillis);
  // The outcome ("koppelen" or "proeftik") of a launch touch, kept for the
  // first-run setup, which takes it once.
  static void keepProbe(const QString& outcome);
  static std::optional<QString> takeProbe();
  // Forgets what was taken and kept (a new run in tests).
  static void resetTaken();
};

}  // namespace vamsu::app
