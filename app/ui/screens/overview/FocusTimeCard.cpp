#include "app/ui/screens/overview/FocusTimeCard.h"

#include <QVBoxLayout>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/chart/ChartPeriodPicker.h"
#include "app/ui/chart/CourseStudyChart.h"
#include "app/ui/chart/FocusFigures.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/KitV1.h"

namespace vamsu::app::overview {
namespace {

QWidget* gap(int height, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setFixedHeight(height);
  return w;
}

}  // namespace

FocusTimeCard::FocusTimeCard(std::vector<Figure> figures, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focustijd"));
  picker_ = new ChartPeriodPicker(period_, [this](ChartPeriod period) { choose(period); });
  picker_->setObjectName(QStringLiteral("focustijd-periode"));

  auto* holder = new QWidget;
  body_ = new QVBoxLayout(holder);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  auto* section = new Section({.title = tr4("Focustijd", "Focus time", "Concentration", "Fokuszeit"),
                               .trailing = picker_},
                              {holder}, this);
  // A section keeps its children at their own width; the chart takes all.
  if (QWidget* inner = holder->parentWidget(); inner && inner->layout()) inner->layout()->setAlignment(holder, {});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(section);

  // The chart finds the store through the card, so it is made once the
  // holder stands under it.
  body_->addWidget(gap(8, holder));
  chart_ = new CourseStudyChart(std::nullopt, period_, holder);
  chart_->setObjectName(QStringLiteral("focustijd-0"));
  body_->addWidget(chart_);
  figuresGap_ = gap(18, holder);
  body_->addWidget(figuresGap_);
  figures_ = new FocusFigures({}, holder);
  figures_->setObjectName(QStringLiteral("focustijd-cijfers"));
  body_->addWidget(figures_);
  figuresEnd_ = gap(10, holder);
  body_->addWidget(figuresEnd_);
  setFigures(std::move(figures));

  connect(&FocusDark::instance(), &FocusDark::tabSwitched, this, [this] { restart(); });
}

void FocusTimeCard::setFigures(std::vector<Figure> figures) {
  const bool any = !figures.empty();
  figures_->setFigures(std::move(figures));
  figuresGap_->setVisible(any);
  figures_->setVisible(any);
  figuresEnd_->setVisible(any);
}

void FocusTimeCard::choose(ChartPeriod period) {
  period_ = period;
  picker_->setPeriod(period);
  chart_->setPeriod(period);
}

// A change of tab shows a fresh chart of the month, whatever was chosen or
// zoomed before.
void FocusTimeCard::restart() {
  period_ = ChartPeriod::month;
  ++restarts_;
  picker_->setPeriod(period_);
  auto* fresh = new CourseStudyChart(std::nullopt, period_, chart_->parentWidget());
  fresh->setObjectName(QStringLiteral("focustijd-%1").arg(restarts_));
  // The layout hands back the item that held the old chart: ours to delete.
  delete body_->replaceWidget(chart_, fresh);
  chart_->hide();
  chart_->deleteLater();
  chart_ = fresh;
  chart_->show();
}

}  // namespace vamsu::app::overview
