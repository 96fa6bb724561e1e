#pragma once

#include <QString>

#include <functional>

#include "app/ui/kit/KitWidget.h"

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

// The switch of a toggle: a rounded track (`button` while on) and a thumb.
class Switch : public KitWidget {
  Q_OBJECT

 public:
  Switch(bool on, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  bool on() const { return on_; }
  void setOn(bool on);
  QSize sizeHint() const override { return {44, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool on_;
  std::function<void(bool)> onChanged_;
};

// A label in the medium body style, 8, and a switch; as narrow as it is.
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
