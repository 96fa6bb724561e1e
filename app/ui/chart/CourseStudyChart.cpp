/*
 * Shows a study-time chart with a date label and a scale label below it, computed anew from the
 * store's rows. `fill` is the centre: it runs at construction, on the followed signals, and on a
 * change of width or theme, and it builds the day series, creates or updates the chart, then sets
 * the labels and places everything. A new period sets the old chart aside in `leaving_`, so that
 * `fill` builds a fresh one, and a single fade drives the two until the old one is deleted.
 */
#include "app/ui/chart/CourseStudyChart.h"

#include <QResizeEvent>

#include <cmath>

#include "app/data/store/StudyTables.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/chart/StudyChart.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {
namespace {

constexpr int kGap = 6;

TextStyle labelStyle(const QWidget* context) {
  return ThemeX::ty(context).tiny().withTabular().withColor(ThemeX::c(context).textSoft);
}

// Ease-out for the entering chart, ease-in for the leaving one.
double easeOut(double t) { return 1 - (1 - t) * (1 - t); }
double easeIn(double t) { return t * t; }

}  // namespace

CourseStudyChart::CourseStudyChart(std::optional<QString> courseId, std::optional<ChartPeriod> period,
                                   QWidget* parent)
    : KitWidget(parent),
      courseId_(std::move(courseId)),
      period_(period),
      range_(new KitLabel(QString(), labelStyle, 1, this)),
      scale_(new KitLabel(QString(), labelStyle, 1, this)) {
  scale_->setObjectName(QStringLiteral("vak-grafiek-schaal"));
  scale_->setAlignment(Qt::AlignRight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  fade_ = new KitAnimation(this, kFadeMs, 1, [this] {
    // One value drives both charts: at 0.5 the new one stands at 0.75 and the old one is still at
    // 0.75, so the picture stays strong midway.
    const double t = fade_->value();
    if (chart_) chart_->setFade(easeOut(t));
    if (leaving_) leaving_->setFade(1 - easeIn(t));
    if (!fade_->running() && leaving_) {
      leaving_->deleteLater();
      leaving_ = nullptr;
    }
  });
  // Throws outside a scope, so the parent given must already be under one; later calls of `fill`
  // merely return when no store is found.
  StoreScope::follow(this, {&StudyTables::studySessionsChanged, &StudyTables::coursesChanged, &StudyTables::dayChanged},
                     [this] { fill(); });
  fill();
}

// Ends the animation while the members its callback reads still exist.
CourseStudyChart::~CourseStudyChart() { delete fade_; }

void CourseStudyChart::setPeriod(std::optional<ChartPeriod> period) {
  if (period == period_) return;
  period_ = period;
  // The view, zoom included, belonged to the old chart.
  view_.reset();
  if (chart_) {
    // A change during a running fade drops the chart that was already leaving, so no more than two
    // exist side by side.
    if (leaving_) leaving_->deleteLater();
    leaving_ = chart_;
    leaving_->setObjectName(QString());
    // Null is what makes `fill` build a new chart instead of giving this one other days.
    chart_ = nullptr;
  }
  fill();
  // Fades only when there is a chart on both sides. If the new period has no rows, or animations
  // are off, the old chart goes at once.
  if (leaving_ && chart_ && !platform::ReducedMotion::current().animationsOff()) {
    fade_->jumpTo(0);
    chart_->setFade(0);
    fade_->animateTo(1);
  } else if (leaving_) {
    leaving_->deleteLater();
    leaving_ = nullptr;
  }
}

int CourseStudyChart::heightForWidth(int) const {
  // The width plays no part in the height. With a label of 17, one course takes 124 + 6 + 17 = 147
  // and all courses 148 + 6 + 17 = 171.
  if (!series_.any) return 0;
  return static_cast<int>(std::lround(chartHeight())) + kGap + labelHeight();
}

int CourseStudyChart::labelHeight() const {
  // The line, and the room letters that reach below it need, whatever the
  // labels say: the chart's height does not follow their texts.
  const TextStyle style = labelStyle(this);
  return static_cast<int>(std::ceil(KitText::layout(QStringLiteral("0 gjpqy"), style, 1000, 1).height));
}

QSize CourseStudyChart::sizeHint() const { return QSize(300, heightForWidth(300)); }

void CourseStudyChart::fill() {
  // A page taken off its stack loses its palette on the way out and asks
  // nothing more.
  const StudyTables* found = StoreScope::find<StudyTables>(this);
  if (!found) return;
  const StudyTables& store = *found;
  const AppColors& c = ThemeX::c(this);
  ChartPalette palette;
  for (const QColor& color : c.courses) palette.courses.push_back(color.rgba());
  palette.soft = c.textSoft.rgba();
  const QDate today = StoreScope::clock(this).now().toLocalTime().date();
  series_ = daySeries(*store.studySessions(), *store.courses(), palette, courseId_, period_, today, width());
  if (!series_.any) {
    // Hidden, not deleted: the same chart is used again when rows return.
    if (chart_) chart_->hide();
    range_->hide();
    scale_->hide();
    updateGeometry();
    return;
  }
  if (!chart_) {
    chart_ = new StudyChart(series_.days, chartHeight(), !courseId_, true,
                            [this](const ChartView& view) {
                              // The labels' texts follow the view and their widths follow the
                              // texts, so both are set again, in this order.
                              view_ = view;
                              showLabels();
                              placeCharts();
                            },
                            this);
  } else {
    chart_->setDays(series_.days);
  }
  chart_->show();
  range_->show();
  scale_->show();
  showLabels();
  placeCharts();
  updateGeometry();
}

void CourseStudyChart::showLabels() {
  if (!chart_) return;
  // Until the chart has reported a view, one is derived from the days.
  const ChartView view = view_.value_or(StudyChart::view(series_.days));
  if (view.zoomed && view.from && view.to) {
    range_->setText(dayRange(*view.from, *view.to));
    range_->setObjectName(QStringLiteral("grafiek-bereik"));
  } else if (!view.zoomed) {
    range_->setText(fmtDayMonth(series_.first.startOfDay()));
    range_->setObjectName(QStringLiteral("grafiek-begin"));
  } else {
    range_->setText(QString());
    range_->setObjectName(QString());
  }
  // `top` is in minutes, the label in hours: 180 gives 3.
  const QString n = QString::number(view.top / 60);
  scale_->setText(view.weekly ? n + tr4(" u per week", " h per week", "\u00a0h par semaine", " Std. pro Woche")
                              : n + tr4(" u per dag", " h per day", "\u00a0h par jour", " Std. pro Tag"));
}

void CourseStudyChart::placeCharts() {
  const int h = static_cast<int>(std::lround(chartHeight()));
  if (chart_) chart_->setGeometry(0, 0, width(), h);
  if (leaving_) leaving_->setGeometry(0, 0, width(), h);
  const int labelH = labelHeight();
  // The range takes the room its text needs, the scale the rest, while
  // both fit; else each half the width.
  const int rangeWidth = range_->sizeHint().width(), scaleWidth = scale_->sizeHint().width();
  // At width 300, texts of 80 and 90 fit, so the split falls at 86 and the scale gets 214. Two
  // texts of 150 need 306, so each gets 150.
  const int split = rangeWidth + kGap + scaleWidth <= width() ? rangeWidth + kGap : width() / 2;
  range_->setGeometry(0, h + kGap, split, labelH);
  scale_->setGeometry(split, h + kGap, width() - split, labelH);
  if (chart_) chart_->raise();
}

void CourseStudyChart::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // The series is computed for the width, so a change of height alone needs only the placing
  // below.
  if (event->size().width() != event->oldSize().width()) fill();
  placeCharts();
}

void CourseStudyChart::themeChanged() {
  // The palette's colours went into the series as plain values, so a new theme needs a new series.
  fill();
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
