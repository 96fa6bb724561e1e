#pragma once

#include <vector>

#include "app/data/chart/FigureTexts.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/theme/SystemType.h"

namespace vamsu::app {

class FigureTile;

// The figure tiles under the focus chart, in as few rows as fit: three in
// one row when their labels fit (padding 12), else rows of two (or the
// first alone, then two), padding 14. Values share one size, shrunk to the
// narrowest tile; labels shrink at most to their unscaled size.
class FocusFigures : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusFigures(std::vector<Figure> figures, QWidget* parent = nullptr);

  void setFigures(std::vector<Figure> figures);
  // Whether three tiles fit side by side at `width`.
  bool fitsInRow(double width) const;
  // The tiles per row at a width.
  std::vector<int> rowsAt(double width) const;
  const std::vector<FigureTile*>& tiles() const { return tiles_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  struct Layout {
    std::vector<QRectF> boxes;
    double height = 0;
    double padding = 14;
    double valueScale = 1;
    double labelScale = 1;
  };
  Layout layoutAt(double width) const;
  void place();

  std::vector<Figure> figures_;
  std::vector<FigureTile*> tiles_;
};

// One tile: the value over its label, on the track at 55 %, corners 14.
class FigureTile : public KitWidget {
  Q_OBJECT

 public:
  FigureTile(Figure figure, QWidget* parent = nullptr);

  const Figure& figure() const { return figure_; }
  double padding() const { return padding_; }
  void setLook(double padding, double valueScale, double labelScale);
  TextStyle valueStyle() const;
  TextStyle labelStyle() const;
  // The tile's height at a width.
  double heightAt(double width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Figure figure_;
  double padding_ = 14;
  double valueScale_ = 1;
  double labelScale_ = 1;
};

}  // namespace vamsu::app
