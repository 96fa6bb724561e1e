#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class Pressable;

// The round tick box of task rows: a circle of 20 (wide) or 24 (narrow),
// filled with a check mark when checked, its border showing the hover only
// when it takes taps; changes animate over 140 ms. The circle stands in a
// box at least 44 tall (or on the first line of its row, `lineHeight`),
// followed by 12 of space.
class CheckRing : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kAnimateMs = 140;

  CheckRing(bool checked, std::function<void()> onTap, const QString& label, QWidget* parent = nullptr,
            std::optional<double> lineHeight = std::nullopt);

  bool checked() const { return checked_; }
  void setChecked(bool checked);
  void setOnTap(std::function<void()> onTap);
  void setLineHeight(std::optional<double> lineHeight);
  bool hovered() const { return hovered_; }
  // The circle's diameter in the current layout.
  double diameter() const;
  // The circle's box inside the ring.
  QRectF circle() const;
  // How far the fill and the border have come (0 → 1).
  double fillShown() const { return fill_.value(); }
  double hoverShown() const { return hover_.value(); }
  Pressable* pressable() const { return press_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void themeChanged() override;

 private:
  friend class CheckFace;
  void setHovered(bool hovered);

  bool checked_;
  std::function<void()> onTap_;
  std::optional<double> lineHeight_;
  bool hovered_ = false;
  KitAnimation fill_;
  KitAnimation hover_;
  Pressable* press_;
  QWidget* face_;
};

}  // namespace vamsu::app
