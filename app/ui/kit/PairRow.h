#pragma once

#include <QPointer>

#include <map>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// Two pieces of a row, a text and what follows it (a figure, a control):
// side by side, the first filling the row and the second whole at its own
// width at the end, while the first keeps its whole width there or at least
// `share` of the row (cut with an ellipsis); otherwise the second stands
// under the first, at the start, so neither is lost where a large text
// scale or a narrow window leaves no room beside it. A hidden second piece
// takes no room.
class PairRow : public KitWidget {
  Q_OBJECT

 public:
  // `gap` between the two side by side, `under` between them stacked;
  // the row is at least `minHeight` high.
  PairRow(QWidget* first, QWidget* second, int gap, int under, int minHeight = 0, QWidget* parent = nullptr,
          double share = 0.45);

  QWidget* first() const { return first_; }
  QWidget* second() const { return second_; }
  // The second piece stands under the first at this width.
  bool stacks(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  // Places the pieces for a width (when `place`) and answers the height.
  int arrange(int width, bool place) const;

  QPointer<QWidget> first_;
  QPointer<QWidget> second_;
  int gap_;
  int under_;
  int minHeight_;
  double share_;
  // The heights answered at the widths asked in this layout pass.
  mutable std::map<int, int> heights_;
};

}  // namespace vamsu::app
