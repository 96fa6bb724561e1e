#pragma once

#include <QString>

#include <functional>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/kit/Switch.h"

namespace vamsu::app {

// A label in the medium label style over a control, 8 apart.
class Labeled : public KitWidget {
  Q_OBJECT

 public:
  Labeled(const QString& label, QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

// A label in the medium body style, 8, and a switch; as narrow as it is,
// for a few switches side by side (a row of its own is a `SwitchRow`).
class Toggle : public KitWidget {
  Q_OBJECT

 public:
  Toggle(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  Switch* control() const { return switch_; }
  void setValue(bool value);

 private:
  Switch* switch_;
};

}  // namespace vamsu::app
