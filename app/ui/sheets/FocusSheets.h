#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class FocusLengths;
class KitWheel;
class TimeWheel;

// What the focus sheets need of the sheet layer: the one sheet frame shown
// as a route over the page (title, close, the save button with its label
// and save cycle, the children), closing the route a child is in, and the
// choice field. The app's sheets answer unless a test puts its own.
class FocusSheetHost {
 public:
  struct Sheet {
    QString title;
    QString saveLabel;
    std::vector<QWidget*> children;
    // Runs from the save button; the sheet stays open when it fails.
    std::function<Future<Done>()> onSave;
  };
  struct Option {
    bool value = false;
    QString label;
  };

  virtual ~FocusSheetHost() = default;
  // Shows the sheet; the future completes when it closes.
  virtual Future<Done> show(QWidget* context, Sheet sheet) = 0;
  // Closes the sheet that holds `child`, when it is still open.
  virtual void close(QWidget* child) = 0;
  // A choice among labelled values, not compact and not clearable; a tap
  // reports a value, the owner sets the one it shows.
  virtual QWidget* choice(std::vector<Option> options, bool value, std::function<void(bool)> onChanged,
                          QWidget* parent) = 0;
  virtual void setChoice(QWidget* choice, bool value) = 0;

  static FocusSheetHost* instance();
  // None: the app's sheets again.
  static void setInstance(FocusSheetHost* host);
};

// The countdown sheet: one hours-and-minutes time wheel and a save button.
class TimeWheelSheet : public KitWidget {
  Q_OBJECT

 public:
  using Save = std::function<Future<Done>(int minutes)>;
  TimeWheelSheet(int startMinutes, Save save, QWidget* parent = nullptr);

  // The sheet through the host: titled, saving the wheel's whole minutes.
  static Future<Done> open(QWidget* context, const QString& title, int startMinutes, Save save);
  static QString chooseText();

  std::chrono::minutes value() const { return value_; }
  TimeWheel* wheel() const { return wheel_; }
  // Awaits the save action with the chosen minutes, then closes the sheet.
  Future<Done> save();

 private:
  Save save_;
  std::chrono::minutes value_;
  TimeWheel* wheel_;
};

// Opens the countdown choice, unless a routine lock or a held session
// forbids changes (then it completes at once and shows nothing).
Future<Done> openFocusSessionTime(QWidget* context);

// The block length of app-only sessions: no time at all, or hours and
// minutes with at least 15 minutes.
class FocusLengthSheet : public KitWidget {
  Q_OBJECT

 public:
  // Starts from the store's block length: 90 opens on 1 h 30, none on 0 h 50.
  explicit FocusLengthSheet(FocusLengths& lengths, QWidget* parent = nullptr);

  static Future<Done> open(QWidget* context);
  // The minutes offered for an hour count: 15..55 at 0 hours, else 0..55.
  static std::vector<int> minuteOptions(int hours);

  bool withTime() const { return withTime_; }
  int hours() const { return hours_; }
  int minutes() const { return minutes_; }
  QWidget* choice() const { return choice_; }
  QWidget* wheels() const { return wheels_; }
  KitWheel* hourWheel() const { return hourWheel_; }
  KitWheel* minuteWheel() const { return minuteWheel_; }
  // Stores the length (0 without time), then closes the sheet.
  Future<Done> save();
  static QString titleText();

 private:
  void setHours(int hours);
  void setWithTime(bool withTime);

  FocusLengths* lengths_;
  bool withTime_ = true;
  int hours_ = 0;
  int minutes_ = 50;
  QWidget* choice_ = nullptr;
  QWidget* wheels_ = nullptr;
  KitWheel* hourWheel_ = nullptr;
  KitWheel* minuteWheel_ = nullptr;
};

}  // namespace vamsu::app
