#pragma once

namespace vamsu::app {

// Whether the touching settings are held now: a routine lock holds, or the
// session shown here is this device's and held by a touch. This device's
// session (`OwnSession`) answers it; what may not change while it holds
// (the lengths, the touchpoint switch, the lock calls' settings) asks.
class SettingsHeld {
 public:
  virtual ~SettingsHeld() = default;
  virtual bool tapSettingsHeld() const = 0;
};

}  // namespace vamsu::app
