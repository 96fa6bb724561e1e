#include "app/ui/kit/PairRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace vamsu::app {
namespace {

bool shown(const QWidget* w) { return w && !w->isHidden(); }

// The piece's height at a width: its lines there when it wraps.
int heightAt(const QWidget* w, int width) {
  if (w->hasHeightForWidth()) return std::max(w->heightForWidth(width), w->minimumSizeHint().height());
  return w->sizeHint().height();
}

}  // namespace

PairRow::PairRow(QWidget* first, QWidget* second, int gap, int under, int minHeight, QWidget* parent, double share)
    : KitWidget(parent),
      first_(first),
      second_(second),
      gap_(gap),
      under_(under),
      minHeight_(minHeight),
      share_(share) {
  first_->setParent(this);
  if (second_) second_->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool PairRow::stacks(int width) const {
  if (!shown(second_)) return false;
  const int beside = width - gap_ - second_->sizeHint().width();
  return beside < std::min(double(first_->sizeHint().width()), share_ * width);
}

int PairRow::arrange(int width, bool place) const {
  if (!first_) return minHeight_;
  if (!shown(second_)) {
    const int h = heightAt(first_, width);
    const int height = std::max(minHeight_, h);
    if (place) first_->setGeometry(0, (height - h) / 2, width, h);
    return height;
  }
  const int secondWidth = std::min(second_->sizeHint().width(), width);
  // A second piece that wraps (a figure in words) takes its lines there.
  const int secondHeight = heightAt(second_, secondWidth);
  if (!stacks(width)) {
    const int firstWidth = std::max(0, width - gap_ - secondWidth);
    const int h = heightAt(first_, firstWidth);
    const int height = std::max({minHeight_, h, secondHeight});
    if (place) {
      first_->setGeometry(0, (height - h) / 2, firstWidth, h);
      second_->setGeometry(width - secondWidth, (height - secondHeight) / 2, secondWidth, secondHeight);
    }
    return height;
  }
  const int h = heightAt(first_, width);
  const int top = std::max(minHeight_, h);
  if (place) {
    first_->setGeometry(0, (top - h) / 2, width, h);
    second_->setGeometry(0, top + under_, secondWidth, secondHeight);
  }
  return top + under_ + secondHeight;
}

int PairRow::heightForWidth(int width) const { return arrange(width, false); }

QSize PairRow::sizeHint() const {
  int width = first_ ? first_->sizeHint().width() : 0;
  if (shown(second_)) width += gap_ + second_->sizeHint().width();
  return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
}

QSize PairRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool PairRow::event(QEvent* event) {
  // A piece asked for another size, or was shown or hidden.
  if (event->type() == QEvent::LayoutRequest) {
    arrange(width(), true);
    updateGeometry();
  }
  return KitWidget::event(event);
}

void PairRow::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  arrange(width(), true);
  if (heightForWidth(width()) != height()) updateGeometry();
}

}  // namespace vamsu::app
