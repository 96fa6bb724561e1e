#pragma once

#include <QObject>

#include <optional>

namespace vamsu::platform {

// The desktop's text size: the factor its user set on the size of every
// text (GNOME's "Large Text" is 1.25), which may change while the app runs.
class TextScale : public QObject {
  Q_OBJECT

 public:
  // The factors the pages are laid out for. The desktop offers 0.5 to 3;
  // what it asks beyond these is held at them.
  static constexpr double kLeast = 1.0;
  static constexpr double kMost = 2.0;

  using QObject::QObject;

  // The factor, within kLeast..kMost; none while it is not known yet or
  // when the desktop sets none.
  virtual std::optional<double> factor() const = 0;

  // A factor the desktop gave, held within kLeast..kMost; none for what is
  // no factor (not a number, zero or below).
  static std::optional<double> within(double raw);

 signals:
  // The factor changed.
  void changed();
};

// A text scale that tests set.
class FixedTextScale : public TextScale {
  Q_OBJECT

 public:
  explicit FixedTextScale(std::optional<double> factor = std::nullopt, QObject* parent = nullptr)
      : TextScale(parent), factor_(factor) {}

  std::optional<double> factor() const override { return factor_; }
  void set(std::optional<double> factor) {
    if (factor == factor_) return;
    factor_ = factor;
    emit changed();
  }

 private:
  std::optional<double> factor_;
};

}  // namespace vamsu::platform
