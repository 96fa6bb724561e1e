#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/routines/RoutineLock.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"

class QWidget;

namespace vamsu::app {

class FocusChoice;
class FocusControl;
class KitLabel;
class LockBridge;
struct TextStyle;

// The pieces of a focus card for one moment: made afresh on every store
// change and tick from what the screen knows, and fed into persistent
// widgets (a `FocusRoundButton` given an equal look repaints nothing). It
// keeps nothing between builds.
struct FocusTimerParts {
  std::optional<QString> flashText;
  FocusControl* store = nullptr;
  // The lock state and the course choice the parts read.
  const LockBridge* lock = nullptr;
  const FocusChoice* choice = nullptr;
  // The device's trees switch (`StoreSettings::trees`).
  bool trees = true;
  std::optional<FocusSession> session;
  std::optional<FocusSession> fallbackSession;
  Moment now{};
  std::optional<RoutineLock> routineLock;
  bool routineMode = false;
  bool flash = false;
  // The lock icons' pulse, 0..1.
  double pulse = 0;
  std::function<void()> onStop;
  std::function<void()> onLock;
  std::function<void()> onEmergency;
  std::function<void()> onTime;

  // What the parts decide from.
  bool ownSession() const { return session && session->mine; }
  std::optional<FocusView> view() const;
  bool onBreak() const;
  bool locked() const;
  bool held() const;
  bool countdownHeld() const;
  bool deviceCanTouch() const;
  bool touchOnlySource() const;
  bool tableSession() const { return session && session->table; }

  // The action at the end of the title row.
  enum class Trailing { none, emergency, lock };
  Trailing trailing() const;

  // The card's picture: the closed lock ring in routine mode, else the
  // session's (or the fallback session's) course, dimmed in a pause.
  FocusSlot::Input visual() const;

  // The main round button, none when the card has none.
  struct Button {
    FocusRoundLook look;
    // The action, none for the inert disc.
    std::function<void(QWidget* context)> action;
    QString key;
  };
  std::optional<Button> button(double size) const;

  // The big clock and how it is announced.
  QString clockText() const;
  QString clockAnnouncement() const;
  // The clock's style: the big clock's, secondary while a pause runs, the
  // text scale at most 1.2, drawn at the page's zoom.
  static TextStyle clockStyle(const QWidget* context, bool inPause);
  // A label for the clock and what the parts show on it now.
  static KitLabel* makeClock(QWidget* parent = nullptr);
  void applyClock(KitLabel* clock) const;
  // The subtitle, none when the card shows none.
  std::optional<QString> subText() const;
  // The course piece under the clock.
  enum class Pills { none, modeLabel, courseRow, coursePills };
  Pills pills() const;

  // Ends a break: a session that is not soft ends it only by a touch; a
  // soft one asks the store and shows the touch moment when it resumed.
  static void resumeBreak(QWidget* context, FocusControl& store, const FocusSession& session);
  // The lock icon's scale at a pulse value.
  static double pulseScale(double value) { return FocusRoundButton::pulseScale(value); }

  static QString touchOutText();
  static QString touchOutWithPointText();
  static QString stopText();
  static QString lockedText();
  static QString touchInText();
  static QString emergencyText();
  static QString flashDefaultText();
  static QString runningText();

 private:
  FocusIcon lockIcon() const;
};

}  // namespace vamsu::app
