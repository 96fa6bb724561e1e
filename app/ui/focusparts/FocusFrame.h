#pragma once

#include <QPointer>

#include "app/ui/kit/KitWidget.h"

class QScrollArea;

namespace vamsu::app {

// The page layout of the touch-moment page: a top row with a leading and a
// trailing action, a square visual whose side follows the free height, and
// an action column at the bottom. Laid out at the page's zoom; the column
// scrolls when it is taller than the page.
class FocusFrame : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusFrame(QWidget* parent = nullptr);

  void setLeading(QWidget* piece);
  void setTrailing(QWidget* piece);
  // The visual is given the side × side square.
  void setVisual(QWidget* piece);
  // The lines right under the visual, as high as they ask for at the
  // page's width less 40; placed again whenever they ask for another height.
  void setBelow(QWidget* piece);
  void setBottom(QWidget* piece);
  // The page lies over the dark focus page's tab bar.
  void setOverTabBar(bool over);
  // Space under the bottom piece when not over the tab bar.
  void setBottomGap(double gap);

  // The visual's logical side for the frame's size now.
  double side() const { return side_; }
  QWidget* area() const { return area_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void adopt(QPointer<QWidget>& slot, QWidget* piece);
  void place();

  QScrollArea* scroll_;
  QWidget* area_;
  QPointer<QWidget> leading_, trailing_, visual_, below_, bottom_;
  bool overTabBar_ = false;
  double bottomGap_ = 0;
  double side_ = 0;
};

}  // namespace vamsu::app
