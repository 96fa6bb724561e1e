#include "app/ui/kit/PairRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

#include "app/ui/kit/KitText.h"

namespace vamsu::app {
namespace {

bool shown(const QWidget* w) { return w && !w->isHidden(); }

// The piece's height at a width: its lines there when it wraps. A label
// answers for its lines alone, without measuring its hints too.
int heightAt(const QWidget* w, int width) {
  if (auto* label = qobject_cast<const KitLabel*>(w); label && label->hasHeightForWidth()) {
    return label->heightForWidth(width);
  }
  if (w->hasHeightForWidth()) return std::max(w->heightForWidth(width), w->minimumSizeHint().height());
  return w->sizeHint().height();
}

// The piece's width on one line.
int widthOf(const QWidget* w) {
  if (auto* label = qobject_cast<const KitLabel*>(w)) return label->textWidth();
  return w->sizeHint().width();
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
  const int beside = width - gap_ - widthOf(second_);
  return beside < std::min(double(widthOf(first_)), share_ * width);
}

int PairRow::arrange(int width, bool place) const {
  if (!first_) return minHeight_;
  if (!shown(second_)) {
    const int h = heightAt(first_, width);
    const int height = std::max(minHeight_, h);
    if (place) first_->setGeometry(0, (height - h) / 2, width, h);
    return height;
  }
  const int secondWidth = std::min(widthOf(second_), width);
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

int PairRow::heightForWidth(int width) const {
  // The layouts of one pass ask again and again at the same width: the
  // answers are kept until the pass is over, or a piece or the look changes
  // before (a layout request, a theme change).
  if (const auto it = heights_.find(width); it != heights_.end()) return it->second;
  if (heights_.empty()) {
    QMetaObject::invokeMethod(const_cast<PairRow*>(this), [this] { heights_.clear(); }, Qt::QueuedConnection);
  }
  const int height = arrange(width, false);
  heights_.emplace(width, height);
  return height;
}

QSize PairRow::sizeHint() const {
  int width = first_ ? widthOf(first_) : 0;
  if (shown(second_)) width += gap_ + widthOf(second_);
  return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
}

QSize PairRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool PairRow::event(QEvent* event) {
  // A piece asked for another size, or was shown or hidden.
  if (event->type() == QEvent::LayoutRequest) {
    heights_.clear();
    arrange(width(), true);
    updateGeometry();
  }
  return KitWidget::event(event);
}

void PairRow::themeChanged() {
  heights_.clear();
  KitWidget::themeChanged();
  arrange(width(), true);
}

void PairRow::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  arrange(width(), true);
  if (heightForWidth(width()) != height()) updateGeometry();
}

}  // namespace vamsu::app
