#pragma once

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/AppIcons.h"

namespace vamsu::app {

// One of the app's icons in a square box of `size`, in a palette colour
// (the theme's `text` unless one is named) read when it paints, so it
// follows a change of look. Setting what it already shows repaints nothing.
class AppIcon : public KitWidget {
  Q_OBJECT

 public:
  AppIcon(AppIcons icon, double size, QWidget* parent = nullptr, KitColor color = {});

  AppIcons icon() const { return icon_; }
  void setIcon(AppIcons icon);
  void setColor(KitColor color);
  // What it paints now.
  IconPainter painter() const;

  QSize sizeHint() const override;

 protected:
  void themeChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcons icon_;
  double size_;
  KitColor color_;
  IconPainter shown_;
};

}  // namespace vamsu::app
