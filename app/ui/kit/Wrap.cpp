/*
 * Lays child widgets out in wrapping lines, and gives a block of empty space whose height follows
 * the theme's layout. One greedy pass serves both measuring and placing, so the height reported
 * for a width matches the lines then drawn at it. Resizes, layout requests from items and theme
 * changes place the items again.
 */
#include "app/ui/kit/Wrap.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

Wrap::Wrap(const std::vector<QWidget*>& items, int spacing, int runSpacing, bool centred, QWidget* parent)
    : KitWidget(parent), items_(items), spacing_(spacing), runSpacing_(runSpacing), centred_(centred) {
  for (QWidget* item : items_) item->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int Wrap::arrange(int width, bool place) const {
  int y = 0;
  std::size_t i = 0;
  while (i < items_.size()) {
    // One line: as many items as fit, at least one.
    std::size_t end = i;
    // Spacing counts only before a second or later item. With widths 50, 40 and 30, spacing 10 and
    // a width of 100, the first two make exactly 100 and stay together; the third would make 140
    // and starts the next line.
    int lineWidth = 0, lineHeight = 0;
    while (end < items_.size()) {
      const QSize hint = items_[end]->sizeHint();
      const int next = lineWidth + (end > i ? spacing_ : 0) + hint.width();
      if (end > i && next > width) break;
      lineWidth = next;
      lineHeight = std::max(lineHeight, hint.height());
      ++end;
    }
    if (place) {
      int x = centred_ ? std::max(0, (width - lineWidth) / 2) : 0;
      for (std::size_t k = i; k < end; ++k) {
        const QSize hint = items_[k]->sizeHint();
        // A line takes its first item even when that is too wide, so the item is cut to the full
        // width here.
        const int w = std::min(hint.width(), width);
        items_[k]->setGeometry(x, y + (lineHeight - hint.height()) / 2, w, hint.height());
        x += w + spacing_;
      }
    }
    y += lineHeight;
    i = end;
    if (i < items_.size()) y += runSpacing_;
  }
  return y;
}

int Wrap::heightForWidth(int width) const { return arrange(width, false); }

QSize Wrap::sizeHint() const {
  int width = 0;
  for (QWidget* item : items_) width += item->sizeHint().width() + spacing_;
  // Takes off the spacing after the last item; without items the sum would be negative, hence the
  // floor of 0.
  width = std::max(0, width - spacing_);
  return {width, arrange(width, false)};
}

QSize Wrap::minimumSizeHint() const {
  int width = 0;
  for (QWidget* item : items_) width = std::max(width, item->minimumSizeHint().width());
  return {width, 0};
}

void Wrap::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  arrange(width(), true);
}

bool Wrap::event(QEvent* event) {
  // An item asked for another size (a chip chosen), or was shown or hidden.
  if (event->type() == QEvent::LayoutRequest) {
    arrange(width(), true);
    updateGeometry();
  }
  return KitWidget::event(event);
}

void Wrap::themeChanged() {
  KitWidget::themeChanged();
  arrange(width(), true);
}

Gap::Gap(double wide, double narrow, QWidget* parent) : KitWidget(parent), wide_(wide), narrow_(narrow) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  themeChanged();
}

void Gap::themeChanged() {
  setFixedHeight(static_cast<int>(std::lround(ThemeX::m(this).of(wide_, narrow_))));
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
