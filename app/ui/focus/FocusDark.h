#pragma once

#include <QObject>

class QWidget;

namespace vamsu::app {

class AppStore;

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
  // Asks the shell to show the focus tab.
  static void open();
  // Asks a hushed dark page to wake.
  static void wake();
  // What the floating tab bar takes at the bottom of a focus page over a
  // safe-area bottom inset: at least 86.
  static double tabBar(double bottomInset);
  // The dark running page replaces the focus card: a narrow layout, the
  // lock core in use, and this device's session or, without any session, a
  // routine lock.
  static bool shows(const AppStore& store, bool wide);
  // The focus tab is drawn in a phone-sized frame: in pad screenshots on a
  // large screen, else whenever the computer's lock is in use.
  static bool isPadScreen(const QWidget* context);
  // ... and the lock core is in use.
  static bool padFocus(const QWidget* context);

 signals:
  void inViewChanged();
  void asked();
  void woken();
  void hushChanged();

 private:
  FocusDark() = default;
  bool inView_ = false;
  double hush_ = 0;
};

}  // namespace vamsu::app
