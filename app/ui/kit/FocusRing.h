#pragma once

#include <QString>

#include "app/ui/kit/KitText.h"
#include "app/ui/paint/FocusRingPainter.h"

namespace vamsu::app {

// The progress ring of a focus session in a `size` square: the idle ring
// without progress, the track with a clockwise arc from the top and a knob
// on its end, or the closed ring when full; an optional label in the middle
// (a text, scaled down to fit between paddings of 0.12 × size, never up, or
// a widget centred there). The caller sets new values every tick; a ring
// whose picture would not change is not repainted.
class FocusRing : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusRing(const FocusRingLook& look, QWidget* parent = nullptr);

  const FocusRingLook& look() const { return look_; }
  void setLook(const FocusRingLook& look);
  void setChildText(const QString& text, KitLabel::Style style);
  void setChild(QWidget* child);
  // What it paints now.
  FocusRingPainter painter() const;

  QSize sizeHint() const override;

 protected:
  void themeChanged() override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeChild();

  FocusRingLook look_;
  FocusRingPainter shown_;
  QString childText_;
  KitLabel::Style childStyle_;
  QWidget* child_ = nullptr;
};

}  // namespace vamsu::app
