/*
 * Lays out one clickable label per chart period and moves the emphasis to the chosen one. A press
 * on an item goes to the picker's `choose`, which records the period, tells each item whether it
 * is now current, and only then calls the owner back. Each item runs its own animation from 0 to
 * 1, and that value sets both the weight and the colour it paints with.
 */
#include "app/ui/chart/ChartPeriodPicker.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {

// One period's label. It decides nothing itself: a press goes to the picker, and the picker's
// answer comes back through `setCurrent`.
class ChartPeriodPicker::Item : public KitWidget {
 public:
  Item(ChartPeriod period, bool current, ChartPeriodPicker* picker)
      : KitWidget(picker),
        period_(period),
        picker_(picker),
        emphasis_(this, kStyleMs, current ? 1 : 0, [this] { update(); }) {
    setObjectName(QStringLiteral("grafiek-periode-") + periodName(period));
    setCursor(Qt::PointingHandCursor);
    mark(current);
  }

  ChartPeriod period() const { return period_; }
  double emphasis() const { return emphasis_.value(); }

  void setCurrent(bool current) {
    mark(current);
    // With animations off the value lands at once, and the repaint is asked for here.
    if (platform::ReducedMotion::current().animationsOff()) {
      emphasis_.jumpTo(current ? 1 : 0);
      update();
    } else {
      emphasis_.animateTo(current ? 1 : 0);
    }
  }

  QSize sizeHint() const override {
    // Measured in the current item's weight whatever the item's state, so the row does not shift
    // while the emphasis moves. The extra 16 leaves 8 on each side of the centred text.
    const double w = KitText::naturalWidth(periodShort(period_), style(1));
    return QSize(static_cast<int>(std::ceil(w)) + 16, std::max(32, static_cast<int>(std::ceil(style(1).lineHeight()))));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) picker_->choose(period_);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const double e = emphasis_.value();
    const TextStyle s = style(e);
    const AppColors& c = ThemeX::c(this);
    const QColor soft = c.textSoft, text = c.text;
    // Each channel is mixed on its own: with soft red 0.4, text red 0.1 and `e` 0.5 the result is
    // 0.25.
    QColor color = QColor::fromRgbF(static_cast<float>(soft.redF() + (text.redF() - soft.redF()) * e),
                                    static_cast<float>(soft.greenF() + (text.greenF() - soft.greenF()) * e),
                                    static_cast<float>(soft.blueF() + (text.blueF() - soft.blueF()) * e));
    const KitText::Block block = KitText::layout(periodShort(period_), s, width(), 1);
    KitText::draw(p, QPointF(0, (height() - block.height) / 2), width(), block, s, Qt::AlignHCenter, color);
  }

 private:
  TextStyle style(double e) const {
    TextStyle s = ThemeX::ty(this).metaPlain();
    s.size = 13;
    s.height = 17.0 / 13.0;
    s.tabular = true;
    // 400 at rest and 600 when current; halfway through the change it is 500.
    s.weight = static_cast<int>(std::lround(400 + 200 * e));
    return s;
  }

  void mark(bool current) {
    KitAccess::mark(this, KitAccess::Role::Button, periodLabel(period_));
    KitAccess::setChecked(this, current);
  }

  ChartPeriod period_;
  ChartPeriodPicker* picker_;
  KitAnimation emphasis_;
};

ChartPeriodPicker::ChartPeriodPicker(ChartPeriod period, std::function<void(ChartPeriod)> onChanged, QWidget* parent)
    : KitWidget(parent), period_(period), onChanged_(std::move(onChanged)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (ChartPeriod p : kChartPeriods) {
    auto* item = new Item(p, p == period, this);
    // The picker is the items' Qt parent and owns them; this list only points at them.
    items_.push_back(item);
    row->addWidget(item);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ChartPeriodPicker::~ChartPeriodPicker() = default;

void ChartPeriodPicker::setPeriod(ChartPeriod period) {
  if (period == period_) return;
  period_ = period;
  for (Item* item : items_) item->setCurrent(item->period() == period);
}

void ChartPeriodPicker::choose(ChartPeriod period) {
  if (period == period_) return;
  // Set before the callback, so an owner that answers by calling `setPeriod` with the same period
  // returns early there and restarts no animation.
  setPeriod(period);
  if (onChanged_) onChanged_(period);
}

double ChartPeriodPicker::emphasis(ChartPeriod period) const {
  for (const Item* item : items_) {
    if (item->period() == period) return item->emphasis();
  }
  return 0;
}

}  // namespace vamsu::app
