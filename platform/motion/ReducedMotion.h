#pragma once

#include <QString>

#include <optional>

namespace vamsu::platform {

// Whether the desktop asks for animations to be turned off. Animated
// elements then show their end state at once or stay still.
class ReducedMotion {
 public:
  virtual ~ReducedMotion() = default;
  virtual bool animationsOff() const = 0;

  // The installed answer, else the desktop's.
  static const ReducedMotion& current();
  // Installs `motion` (none: the desktop's again); the caller keeps it alive.
  static void install(const ReducedMotion* motion);
};

// The desktop's setting, read once: GNOME's `enable-animations` of
// org.gnome.desktop.interface, else KDE's `AnimationDurationFactor` in
// kdeglobals; animations are on when neither says otherwise.
class DesktopMotion : public ReducedMotion {
 public:
  bool animationsOff() const override;

  // Reads the setting on a pool thread now, while the process is small:
  // asking GNOME runs `gsettings`, and starting a process from one that
  // holds years of rows and a dozen threads kept the UI thread waiting for
  // about 30 ms in the middle of building the first screen. A question
  // asked before the answer is in waits for it.
  static void readAhead();

  // The rule on what was read: GNOME's value as `gsettings` prints it
  // ("false"), and the text of kdeglobals.
  static bool offFrom(const std::optional<QString>& gnomeAnimations, const std::optional<QString>& kdeGlobals);
};

// A setting that tests switch.
class FixedMotion : public ReducedMotion {
 public:
  explicit FixedMotion(bool off = false) : off_(off) {}
  bool animationsOff() const override { return off_; }
  void setOff(bool off) { off_ = off; }

 private:
  bool off_;
};

}  // namespace vamsu::platform
