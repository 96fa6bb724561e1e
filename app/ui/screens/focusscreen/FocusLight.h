#pragma once

#include <QColor>

#include <functional>

#include "app/ui/kit/KitWidget.h"

class QWindow;

namespace vamsu::app {

class AppIcon;
class FocusRing;
class KitLabel;
class Pressable;

// The warm glow around a circle of radius r: a bell-curve fade from the
// strength s at the circle's edge to nothing 17 across and 11 up and down
// beyond it, never over the circle itself.
struct GlowPainter {
  QColor color;
  double radius = 0;
  double spreadX = 17;
  double spreadY = 11;
  double strength = 0;

  void paint(QPainter& painter, QPointF centre) const;
  bool operator==(const GlowPainter&) const = default;
};

// The breathing light the tab bar lays around its focus button while the
// user is touched in: a box of d + 34 that takes no pointer, the glow
// breathing between 84 % and 100 % of its strength every 5.6 s. It breathes
// only while it can be seen, and holds still at 92 % when motion is reduced
// or under test.
class FocusLight : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kBreathMs = 5600;

  explicit FocusLight(double diameter, QWidget* parent = nullptr);
  ~FocusLight() override;

  double diameter() const { return diameter_; }
  bool breathing() const { return timer_ != 0; }
  // The breath's value 0..1 and what the glow paints now.
  double breath() const;
  GlowPainter painter() const;
  // Reads again whether the light breathes (motion setting, visibility).
  void refresh();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void themeChanged() override;

 private:
  void step();
  bool seen() const;
  void watchWindow();

  double diameter_;
  TimerSource* timers_ = nullptr;
  TimerId timer_ = 0;
  int elapsed_ = 0;
  GlowPainter shown_;
  QWindow* window_ = nullptr;
};

// The rail's focus button: the focus icon, or while a session is shown a
// small ring and its clock; "Focus" under it. Key "balk-focus".
class RunningGlyph : public KitWidget {
  Q_OBJECT

 public:
  RunningGlyph(std::function<void()> onTap, bool selected, QWidget* parent);
  void setSelected(bool selected);
  Pressable* pressable() const { return press_; }
  KitLabel* caption() const { return label_; }
  FocusRing* ring() const { return ring_; }
  AppIcon* icon() const { return icon_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill();
  void place();

  bool selected_;
  Pressable* press_;
  QWidget* body_;
  AppIcon* icon_;
  FocusRing* ring_;
  KitLabel* label_;
};

}  // namespace vamsu::app
