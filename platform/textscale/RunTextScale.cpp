/*
 * Keeps no copy of the desktop's factor: each read asks again, and its change signal is relayed
 * unless a factor is fixed.
 */
#include "platform/textscale/RunTextScale.h"

namespace vamsu::platform {

RunTextScale::RunTextScale(std::optional<double> fixed, TextScale* desktop, QObject* parent)
    : TextScale(parent), fixed_(fixed), desktop_(desktop) {
  // A fixed scale holds whatever the desktop does.
  if (desktop && !fixed) connect(desktop, &TextScale::changed, this, &TextScale::changed);
}

std::optional<double> RunTextScale::of(std::optional<double> fixed, const TextScale* desktop) {
  if (fixed) return fixed;
  // A destroyed desktop reads as null through the QPointer, giving none.
  return desktop ? desktop->factor() : std::nullopt;
}

}  // namespace vamsu::platform
