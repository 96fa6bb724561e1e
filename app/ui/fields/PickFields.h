#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/KitGlyphs.h"

namespace vamsu::app {

class KitLabel;
class Pressable;

// A value in a rounded box that opens a picker when tapped: a glyph, the
// value (or the placeholder in `textSoft`), and a clear control when the
// box has a value and an action to clear it.
class PickBox : public KitWidget {
  Q_OBJECT

 public:
  PickBox(KitGlyph glyph, QWidget* parent = nullptr);

  void present(const QString& text, bool hasValue, std::function<void()> onTap, std::function<void()> onClear);

  QString text() const;
  bool hasValue() const { return hasValue_; }
  KitLabel* label() const { return label_; }
  Pressable* box() const { return box_; }
  // The clear control; none while it is not offered.
  Pressable* clearButton() const;

 private:
  bool hasValue_ = false;
  KitLabel* label_;
  Pressable* box_;
  Pressable* clear_;
  QWidget* gap_;
};

// A date picked from a calendar in the app's language (1 January 2020 to
// 1 January 2036), shown as `fmtDay`.
class DateField : public KitWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(const std::optional<QDate>&)>;

  DateField(std::optional<QDate> value, Changed onChanged, const QString& placeholder, bool clearable,
            QWidget* parent = nullptr);

  const std::optional<QDate>& value() const { return value_; }
  void setValue(std::optional<QDate> value);
  PickBox* pickBox() const { return box_; }
  // Opens the calendar (what a tap on the box does).
  void pick();

 private:
  void fill();

  std::optional<QDate> value_;
  Changed onChanged_;
  QString placeholder_;
  bool clearable_;
  PickBox* box_;
};

// A time of day in minutes after midnight, picked in 24-hour form, shown as
// `fmtTime` (540 is "9:00").
class TimeField : public KitWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(const std::optional<int>&)>;

  TimeField(std::optional<int> minutes, Changed onChanged, const QString& placeholder, QWidget* parent = nullptr);

  const std::optional<int>& value() const { return value_; }
  void setValue(std::optional<int> minutes);
  PickBox* pickBox() const { return box_; }
  void pick();

 private:
  void fill();

  std::optional<int> value_;
  Changed onChanged_;
  QString placeholder_;
  PickBox* box_;
};

}  // namespace vamsu::app
