#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class Pressable;

// How a choice looks and whether it may be cleared by tapping the selected
// chip again.
struct ChoiceFlags {
  bool compact = false;
  bool allowNone = false;
};

// One choice among labelled values, shown as a wrap of pill chips. It keeps
// no state of its own: a tap reports a value (or none, when `allowNone` is
// set and the selected chip is tapped again) and the owner sets the value
// it shows.
class Choice : public KitWidget {
  Q_OBJECT

 public:
  struct Option {
    QVariant value;
    QString label;
    // The dot before the label; none: no dot.
    KitColor dot{};
  };
  using Changed = std::function<void(const std::optional<QVariant>&)>;

  using Flags = ChoiceFlags;

  Choice(std::vector<Option> options, std::optional<QVariant> value, Changed onChanged, Flags flags = {},
         QWidget* parent = nullptr);

  const std::optional<QVariant>& value() const { return value_; }
  void setValue(std::optional<QVariant> value);
  void setOptions(std::vector<Option> options);
  const std::vector<Option>& options() const { return options_; }
  bool compact() const { return flags_.compact; }

  // The chip of a value; none when no option has it.
  Pressable* chip(const QVariant& value) const;
  bool selected(const QVariant& value) const { return value_ && *value_ == value; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  void build();
  void tapped(const QVariant& value);

  std::vector<Option> options_;
  std::optional<QVariant> value_;
  Changed onChanged_;
  Flags flags_;
  QWidget* wrap_ = nullptr;
  std::vector<Pressable*> chips_;
};

// The clearable choice of every course of the store, in the store's order,
// each with a dot in its colour; it follows the store's courses.
class CourseChoice : public Choice {
  Q_OBJECT

 public:
  CourseChoice(std::optional<QString> courseId, std::function<void(const std::optional<QString>&)> onChanged,
               QWidget* parent);

  void setCourse(const std::optional<QString>& courseId);

 private:
  void fill();
};

}  // namespace vamsu::app
