#pragma once

#include <optional>
#include <string>

namespace vamsu {

// The machine's boot session and a clock that counts from the boot on,
// through sleep, and that moving the wall clock cannot shift. Injectable so
// that tests restart the machine and let time pass by hand.
class BootClock {
 public:
  virtual ~BootClock() = default;

  // Identifier of the current boot session; a restart gives a new one.
  // None when the system does not tell.
  virtual std::optional<std::string> bootId() const = 0;

  // Seconds since the boot, sleep included, with the fraction.
  virtual double seconds() const = 0;

  // This machine: the kernel's boot id and CLOCK_BOOTTIME.
  static const BootClock& system();
};

}  // namespace vamsu
