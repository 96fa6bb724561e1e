#pragma once

#include <QObject>

class QWidget;

namespace vamsu::app {

class FocusControl;
class LockBridge;

// The process-wide signals the shell, the tab bar, the focus page and the
// card frame share to move between the light and the dark focus faces.
class FocusDark : public QObject {
  Q_OBJECT

 public:
  static FocusDark& instance();

  // The focus tab is the selected tab (set by the shell).
  static bool inView() { return instance().inView_; }
  static void setInView(bool inView);
  // How far the dark page has faded, 0..1 (published by the card frame).
  static double hush() { return instance().hush_; }
  static void setHush(double hush);
  // Asks the shell to show the focus tab; every ask counts one up.
  static void open();
  static int asks() { return instance().asks_; }
  // Asks a hushed dark page to wake; every wake counts one up.
  static void wake();
  static int wakes() { return instance().wakes_; }
  // The dark running page replaces the focus card: never on a wide layout;
  // with the lock core in use, for a session of this device, or without any
  // session while a routine lock holds.
  static bool shows(const FocusControl& store, const LockBridge& lock, bool wide);
  // The user counts as touched in: a session runs here or elsewhere, or the
  // lock core holds a routine lock that has not ended.
  static bool tappedIn(const FocusControl& store, const LockBridge& lock);
  // The focus tab is drawn in a phone-sized frame: in a tablet screenshot
  // run when the window's shorter side is at least 700, else whenever this
  // computer's lock is in use.
  static bool isPadScreen(const QWidget* context);
  // ... and the lock core is in use.
  static bool padFocus(const QWidget* context);
  // Counts every change of the shell's selected tab; the focus overview
  // resets its period on it.
  static int tabSwitches() { return instance().tabSwitches_; }
  static void countTabSwitch();
  // What the floating tab bar takes at the bottom of a focus page over a
  // safe-area bottom inset: at least 86.
  static double tabBar(double bottomInset);

 signals:
  void inViewChanged();
  void asked();
  void woken();
  void hushChanged();
  void tabSwitched();

 private:
  FocusDark() = default;
  bool inView_ = false;
  double hush_ = 0;
  int asks_ = 0;
  int wakes_ = 0;
  int tabSwitches_ = 0;
};

}  // namespace vamsu::app
