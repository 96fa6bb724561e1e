#pragma once

#include <QString>

#include <functional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;

// A switch: a rounded track (`button` while on) and a thumb.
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

// A row with a switch: the title in the medium body style fills the row,
// wrapping into as many lines as it needs, and the switch stands at the
// row's right edge, centred on it; at least 44 high (48 narrow), as the
// kit's other rows. The switch shows the value it is given and reports a
// flip; the owner sets the new value.
class SwitchRow : public KitWidget {
  Q_OBJECT

 public:
  SwitchRow(const QString& title, bool on, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  Switch* control() const { return switch_; }
  KitLabel* title() const { return title_; }
  void setValue(bool on);

 protected:
  void themeChanged() override;

 private:
  KitLabel* title_;
  Switch* switch_;
};

}  // namespace vamsu::app
