#include "app/ui/kit/PairRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>
#include <optional>

#include "app/ui/kit/KitText.h"

namespace vamsu::app {
namespace {

bool shown(const QWidget* w) { return w && !w->isHidden(); }

// A piece measured for one arrangement: a label's style and line limit are
// read once (each walks up its parents) and it answers for its text alone,
// without measuring its hints too.
class Piece {
 public:
  explicit Piece(const QWidget* w) : w_(w), label_(qobject_cast<const KitLabel*>(w)) {
    if (label_) {
      style_ = label_->style();
      lines_ = label_->maxLines();
    }
  }
  // Its width on one line.
  int width() const {
    if (!width_) width_ = label_ ? label_->textWidth(style_) : w_->sizeHint().width();
    return *width_;
  }
  // A label that would be cut at a width, even set smaller.
  bool cutAt(int width) const {
    if (!label_) return false;
    return KitText::layout(label_->text(), label_->styleAt(width), width, lines_).cut;
  }
  // Its height at a width: its lines there when it wraps.
  int heightAt(int width) const {
    if (label_ && label_->hasHeightForWidth()) return label_->heightForWidth(width, style_, lines_);
    if (w_->hasHeightForWidth()) return std::max(w_->heightForWidth(width), w_->minimumSizeHint().height());
    return w_->sizeHint().height();
  }

 private:
  const QWidget* w_;
  const KitLabel* label_;
  TextStyle style_;
  int lines_ = 1;
  mutable std::optional<int> width_;
};

// The second piece stands under the first: beside it, the first would keep
// neither its whole width nor its share of the row, or would be cut there
// although set smaller.
bool under(int width, int gap, double share, const Piece& first, const Piece& second) {
  const int beside = width - gap - second.width();
  return beside < std::min(double(first.width()), share * width) || (beside < first.width() && first.cutAt(beside));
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
  return under(width, gap_, share_, Piece(first_), Piece(second_));
}

int PairRow::arrange(int width, bool place) const {
  if (!first_) return minHeight_;
  const Piece first(first_);
  if (!shown(second_)) {
    const int h = first.heightAt(width);
    const int height = std::max(minHeight_, h);
    if (place) first_->setGeometry(0, (height - h) / 2, width, h);
    return height;
  }
  const Piece second(second_);
  const int secondWidth = std::min(second.width(), width);
  // A second piece that wraps (a figure in words) takes its lines there.
  const int secondHeight = second.heightAt(secondWidth);
  if (!under(width, gap_, share_, first, second)) {
    const int firstWidth = std::max(0, width - gap_ - secondWidth);
    const int h = first.heightAt(firstWidth);
    const int height = std::max({minHeight_, h, secondHeight});
    if (place) {
      first_->setGeometry(0, (height - h) / 2, firstWidth, h);
      second_->setGeometry(width - secondWidth, (height - secondHeight) / 2, secondWidth, secondHeight);
    }
    return height;
  }
  const int h = first.heightAt(width);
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
  int width = first_ ? Piece(first_).width() : 0;
  if (shown(second_)) width += gap_ + Piece(second_).width();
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
