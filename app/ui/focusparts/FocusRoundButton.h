#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/ui/focusparts/FocusGlyphs.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class Pressable;

// What a big round button shows. Equal looks paint the same; the action is
// set apart, so a button fed a fresh look on every tick repaints only when
// something it shows changed.
struct FocusRoundLook {
  double size = 120;
  std::optional<QString> label;
  std::optional<FocusIcon> icon;
  bool primary = false;
  // The pulse of the icon, 0..1 (the icon grows to 1.3 at 0.5).
  double pulse = 0;

  bool operator==(const FocusRoundLook& o) const;
};

// The big round labelled button of the focus card (touch in, touch out,
// stop, the inert locked disc): a disc, the icon and under it the label on
// at most two lines, scaled down to fit. Drawn at the page's zoom.
class FocusRoundButton : public KitWidget {
  Q_OBJECT

 public:
  FocusRoundButton(FocusRoundLook look, std::function<void()> onTap, QWidget* parent = nullptr);

  const FocusRoundLook& look() const { return look_; }
  void setLook(FocusRoundLook look);
  // None makes an inert disc, announced with its label, else "Op slot".
  void setOnTap(std::function<void()> onTap);
  bool tappable() const;
  Pressable* pressable() const { return press_; }

  // The icon's scale at a pulse value: 1 + 0.3 sin(pi v).
  static double pulseScale(double value);
  // The width of the label box for a label in the button's style.
  double labelBoxWidth() const;
  QSize sizeHint() const override;
  // A primary button's glow reaches this far beyond its disc.
  static constexpr double kGlowRoom = 40;
  // With room, the widget holds the glow around the disc as contents
  // margins (its placer grows its box by them); without, a primary button
  // has no glow, since its own square would cut it.
  void setGlowRoom(bool room);

 protected:
  void themeChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Disc;
  void announce();
  void resize();
  void paintGlow(QPainter& p, const QRectF& disc) const;

  FocusRoundLook look_;
  bool glowRoom_ = false;
  std::function<void()> onTap_;
  Disc* disc_;
  Pressable* press_;
};

// The quiet text action at the end of a title row (the emergency stop):
// the label right-aligned on at most two lines, at least 44 high.
class FocusQuietAction : public KitWidget {
  Q_OBJECT

 public:
  FocusQuietAction(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  QString label() const { return label_; }
  void setOnTap(std::function<void()> onTap);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;

 private:
  class Text;
  QString label_;
  Text* text_;
  Pressable* press_;
};

}  // namespace vamsu::app
