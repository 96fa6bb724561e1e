#pragma once

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/LogoPainter.h"

namespace vamsu::app {

// The logo at a nominal height: the dark variant (emblem on the page) in
// the dark look, the light one (emblem on a dark tile) in the light look,
// sized so the wordmark comes out the same in both. One image, "TIRLU".
class BrandLogo : public KitWidget {
  Q_OBJECT

 public:
  explicit BrandLogo(double height, QWidget* parent = nullptr);

  // The drawn height of a variant at a nominal height.
  static double heightFor(bool dark, double height);
  // The drawn size in the widget's look now.
  QSizeF logoSize() const;
  const BrandLogoSpec& spec() const;

  QSize sizeHint() const override;

 protected:
  void themeChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double height_;
};

// Wraps the page of a language: it could lay a full-screen logo over the
// first screen and fade it away, but no run on the computer wants that, so
// the page shows as it is from the first frame.
class StartLogo : public QWidget {
  Q_OBJECT

 public:
  explicit StartLogo(QWidget* child, QWidget* parent = nullptr);

  // Whether the fading logo is shown: never on the computer.
  static bool wanted() { return false; }
  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

}  // namespace vamsu::app
