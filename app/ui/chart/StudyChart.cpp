/*
 * Turns a day series into bars, handles hover, tap, pinch and drag on them, and shows a bubble for
 * the picked bar. Input changes the pick, the zoom or the pan; refresh() then rebuilds the
 * painter's input from shown() and places the bubble. days_ keeps its unzoomed positions, and
 * panOffset_ is measured in those too, so shown() alone applies zoom and pan. Gestures work from
 * the state saved by scaleStart(), which has to precede the updates. zoomTo() reports the new view
 * through onView_.
 */
#include "app/ui/chart/StudyChart.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {

// The bubble of the picked step: its title and total, and with a legend a
// line per named part and one for general time. It takes no pointer.
class ChartBubble : public KitWidget {
 public:
  explicit ChartBubble(QWidget* parent) : KitWidget(parent) {
    setObjectName(QStringLiteral("grafiek-punt"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

  struct Line {
    std::optional<QColor> dot;
    QString text;
  };

  // Takes its content and sizes itself before it becomes visible, so the caller can read width()
  // and height() right after. It hides QWidget::show(), hence the qualified call below.
  void show(const ChartStep& step, bool legend, double maxWidth) {
    const double total = step.total();
    const QString amount = total > 0 ? fmtMinutes(static_cast<int>(std::lround(total)))
                                     : tr4("0 u", "0 h", "0\u00a0h", "0 Std.");
    title_ = step.title + QStringLiteral(" \u00b7 ") + amount;
    lines_.clear();
    if (legend) {
      for (const ChartPart& p : step.parts) {
        // A part without a name gets no line, but its minutes still count in the title's total.
        if (p.name.isEmpty()) continue;
        lines_.push_back({QColor::fromRgba(p.color),
                          p.name + QLatin1Char(' ') + fmtMinutes(static_cast<int>(std::lround(p.minutes)))});
      }
      if (step.general > 0) {
        lines_.push_back({std::nullopt, tr4("Algemeen", "General", "G\u00e9n\u00e9ral", "Allgemein") +
                                            QLatin1Char(' ') +
                                            fmtMinutes(static_cast<int>(std::lround(step.general)))});
      }
    }
    maxWidth_ = maxWidth;
    resize(measure());
    update();
    QWidget::show();
    raise();
  }

  QString titleText() const { return title_; }
  QStringList legendTexts() const {
    QStringList all;
    for (const Line& l : lines_) all << l.text;
    return all;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.track);
    p.drawRoundedRect(rect(), 10, 10);
    const TextStyle head = ThemeX::ty(this).metaStrong();
    const TextStyle legend = legendStyle();
    double y = kPadY;
    const double inner = width() - 2 * kPadX;
    KitText::draw(p, QPointF(kPadX, y), inner, KitText::layout(title_, head, inner, 1), head, Qt::AlignLeft, c.text);
    y += head.lineHeight();
    // The 3 above a line and the indent of 13 are also in measure(); change them together or the
    // text no longer fits the bubble.
    for (const Line& l : lines_) {
      y += 3;
      p.setPen(Qt::NoPen);
      // The line for general time carries no colour of its own and falls back to the soft text
      // colour.
      p.setBrush(l.dot.value_or(c.textSoft));
      p.drawEllipse(QPointF(kPadX + 3.5, y + legend.lineHeight() / 2), 3.5, 3.5);
      KitText::draw(p, QPointF(kPadX + 13, y), inner - 13, KitText::layout(l.text, legend, inner - 13, 1), legend,
                    Qt::AlignLeft, c.text);
      y += legend.lineHeight();
    }
  }

 private:
  static constexpr double kPadX = 10;
  static constexpr double kPadY = 7;

  TextStyle legendStyle() const {
    TextStyle s = ThemeX::ty(this).metaPlain();
    s.size = 13;
    s.height = 17.0 / 13.0;
    s.weight = 400;
    s.tabular = true;
    return s;
  }

  QSize measure() const {
    const TextStyle head = ThemeX::ty(this).metaStrong();
    const TextStyle legend = legendStyle();
    double w = KitText::naturalWidth(title_, head);
    double h = head.lineHeight();
    for (const Line& l : lines_) {
      w = std::max(w, 13 + KitText::naturalWidth(l.text, legend));
      h += 3 + legend.lineHeight();
    }
    // A title of 80 and a legend text of 90 give max(80, 13 + 90) + 20 = 123. At the cap,
    // paintEvent() lays the text out in the narrower width on one line.
    w = std::min(w + 2 * kPadX, maxWidth_);
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h + 2 * kPadY)));
  }

  QString title_;
  std::vector<Line> lines_;
  double maxWidth_ = 120;
};

StudyChart::StudyChart(std::vector<ChartDay> days, double height, bool legend, bool zoomable, OnView onView,
                       QWidget* parent)
    : KitWidget(parent),
      days_(std::move(days)),
      height_(height),
      legend_(legend),
      zoomable_(zoomable),
      onView_(std::move(onView)),
      bubble_(new ChartBubble(this)) {
  setObjectName(QStringLiteral("vak-grafiek"));
  // Without tracking, moves arrive only while a button is down and hovering would pick nothing.
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setFixedHeight(static_cast<int>(std::lround(height_)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  refresh();
}

QSize StudyChart::sizeHint() const { return QSize(200, static_cast<int>(std::lround(height_))); }
QSize StudyChart::minimumSizeHint() const { return QSize(0, static_cast<int>(std::lround(height_))); }

void StudyChart::setDays(std::vector<ChartDay> days) {
  // Equal lengths are tested first, so front() of days_ is read only when it has a day. New
  // minutes for the same days keep the zoom, the pan and the pick.
  const bool reset = days.size() != days_.size() ||
                     (!days.empty() && (days.front().day != days_.front().day || days.front().x != days_.front().x));
  days_ = std::move(days);
  if (reset) {
    picked_.reset();
    zoomLevel_ = 1;
    panOffset_ = 0;
  }
  refresh();
}

QWidget* StudyChart::bubble() const { return bubble_; }
QString StudyChart::bubbleTitle() const { return bubble_->titleText(); }
QStringList StudyChart::bubbleLegend() const { return bubble_->legendTexts(); }

void StudyChart::setFade(double opacity) {
  if (fade_ == opacity) return;
  fade_ = opacity;
  update();
}

std::vector<ChartDay> StudyChart::shown() const {
  if (zoomLevel_ == 1 && panOffset_ == 0) return days_;
  std::vector<ChartDay> out = days_;
  // With a pan of 50 and a zoom of 2, a day at 100 is drawn at (100 - 50) * 2 = 100 and one at 50
  // at 0.
  for (ChartDay& d : out) d.x = (d.x - panOffset_) * zoomLevel_;
  return out;
}

// Builds the painter's whole input anew and repaints only if it differs from the last. The bubble
// is placed in either case, because its own text and size can change while the bars stay the same.
void StudyChart::refresh() {
  const std::vector<ChartDay> days = shown();
  StudyChartPainter next;
  const bool weekly = weeklyAt(days);
  next.steps = chartSteps(days, weekly);
  double peak = 0;
  for (const ChartStep& s : next.steps) peak = std::max(peak, s.total());
  view_ = ChartView{};
  view_.weekly = weekly;
  // The top is a whole number of hours, at least one: a peak of 150 minutes gives 180, an empty
  // chart 60.
  view_.top = static_cast<int>(std::max(1.0, std::ceil(peak / 60))) * 60;
  next.top = view_.top;
  const AppColors& c = ThemeX::c(this);
  next.lineColor = c.text;
  next.gridColor = c.line;
  // An index past the last step stays in picked_ but selects nothing.
  if (picked_ && *picked_ < static_cast<int>(next.steps.size())) next.selected = picked_;
  if (!(next == painter_)) {
    painter_ = std::move(next);
    update();
  }
  placeBubble();
}

void StudyChart::placeBubble() {
  if (!painter_.selected) {
    bubble_->hide();
    return;
  }
  const ChartStep& step = painter_.steps[static_cast<std::size_t>(*painter_.selected)];
  const double w = width();
  // The first call is there for the size, which the position below depends on.
  bubble_->show(step, legend_, std::max(w, 120.0));
  const double ax = (step.left + step.right) / 2;
  // The same scale as StudyChartPainter::yOf(). At height 200 and top 120, a total of 60 lies at
  // 199 - 0.5 * 195 = 101.5.
  const double ay = painter_.top > 0 ? (height_ - 1) - step.total() / painter_.top * ((height_ - 1) - 4) : height_ - 1;
  const double bw = bubble_->width();
  // std::clamp needs its upper bound at or above the lower one, also when the bubble is wider than
  // the chart.
  const double left = std::clamp(ax - bw / 2, 0.0, std::max(0.0, w - bw));
  const double top = ay - 10 - bubble_->height();
  // The bubble may stand above the chart: it is placed over the window.
  QWidget* host = window();
  if (bubble_->parentWidget() != host) {
    bubble_->setParent(host);
    bubble_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  bubble_->move(mapTo(host, QPointF(left, top)).toPoint());
  // setParent() hides a widget, so after a move to another window the bubble has to be shown
  // again.
  bubble_->show(step, legend_, std::max(w, 120.0));
}

// Picks the step with the smallest horizontal distance, 0 inside its slot; on a tie the earlier
// one stays. With toggle, as for a press or tap, a second press on the picked step clears it, and
// so does a press well above the bar. Hovering passes false and goes by x alone.
void StudyChart::pick(QPointF position, bool toggle) {
  const auto& steps = painter_.steps;
  std::optional<int> nearest;
  double best = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double x = position.x();
    const double d = x < steps[i].left ? steps[i].left - x : (x > steps[i].right ? x - steps[i].right : 0);
    if (!nearest || d < best) {
      nearest = static_cast<int>(i);
      best = d;
    }
  }
  if (toggle && nearest) {
    const ChartStep& s = steps[static_cast<std::size_t>(*nearest)];
    double barTop = painter_.top > 0 ? (height_ - 1) - s.total() / painter_.top * ((height_ - 1) - 4) : height_ - 1;
    barTop = std::min(barTop, height_ - 1);
    // With a bar top at 101.5, a press at y 70 is more than 26 above it and clears the pick; one
    // at y 80 still hits.
    if (position.y() < barTop - 26) nearest.reset();
  }
  setPicked(toggle && nearest == picked_ ? std::nullopt : nearest);
}

void StudyChart::setPicked(std::optional<int> picked) {
  // The bubble's visibility counts too: after the chart was hidden the pick may be unchanged while
  // its bubble is gone, and it must come back.
  if (picked == picked_ && (bool(picked) == bubble_->isVisible())) return;
  picked_ = picked;
  refresh();
}

void StudyChart::scaleStart(QPointF focal, int pointers) {
  startLevel_ = zoomLevel_;
  startPan_ = panOffset_;
  startFocal_ = focal;
  pointers_ = pointers;
}

void StudyChart::scaleUpdate(QPointF focal, int pointers, double scale) {
  if (!zoomable_) return;
  // Another number of fingers moves the focal point at once; a new starting state keeps the chart
  // from jumping along.
  if (pointers != pointers_) scaleStart(focal, pointers);
  if (pointers >= 2) {
    const double z = startLevel_ * scale;
    // Keeps the day that was under the starting focal point under the fingers. From zoom 1 and pan
    // 0, a focal point at 100 and a scale of 2 give a pan of 100 - 50 = 50, and (100 - 50) * 2 is
    // 100 again.
    zoomTo(z, startPan_ + startFocal_.x() / startLevel_ - focal.x() / std::max(1.0, z));
  } else if (zoomLevel_ > 1.001) {
    // Pointer distance is divided by the zoom, as the pan is in unzoomed units: 20 to the right at
    // zoom 2 lowers the pan by 10.
    zoomTo(zoomLevel_, startPan_ - (focal.x() - startFocal_.x()) / zoomLevel_);
  }
}

void StudyChart::zoomTo(double zoom, double offset) {
  const double s = dayWidthOf(days_);
  // Zooming stops when a day is 44 wide: days of 11 allow 4, days of 44 or more allow no zoom.
  const double largest = s > 0 ? std::max(1.0, 44 / s) : 1;
  const double z = std::clamp(zoom, 1.0, largest);
  // At width 300 and zoom 2 half the series is in sight, so the pan runs from 0 to 150.
  const double o = std::clamp(offset, 0.0, std::max(0.0, width_ - width_ / z));
  // At a limit nothing changes, and neither a repaint nor a report follows.
  if (z == zoomLevel_ && o == panOffset_) return;
  zoomLevel_ = z;
  panOffset_ = o;
  // Steps are regrouped from the shown days, so an old index could point at another bar.
  picked_.reset();
  refresh();
  report();
}

void StudyChart::report() {
  if (!onView_) return;
  const std::vector<ChartDay> days = shown();
  const double s = dayWidthOf(days);
  const bool zoomed = zoomLevel_ > 1.001;
  std::optional<QDate> from, to;
  if (zoomed) {
    for (const ChartDay& d : days) {
      // A day counts as in sight when its position plus half a day lies within the width. The
      // first and the last such day, in series order, become the range.
      const double edge = d.x + s / 2;
      if (edge < 0 || edge > width_) continue;
      if (!from) from = d.day;
      to = d.day;
    }
  }
  if (!from || !to) from = to = std::nullopt;
  onView_(chartViewOf(days, from, to, zoomed));
}

bool StudyChart::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      touch(static_cast<QTouchEvent*>(event));
      // Accepting the begin keeps the updates coming; a touch left unhandled would return as a
      // mouse press and pick a second time.
      return true;
    case QEvent::NativeGesture:
      nativeGesture(static_cast<QNativeGestureEvent*>(event));
      return true;
    case QEvent::Hide:
      // The bubble can be a child of the window, in which case hiding the chart doesn't hide it.
      bubble_->hide();
      break;
    default:
      break;
  }
  return KitWidget::event(event);
}

void StudyChart::touch(QTouchEvent* event) {
  std::vector<QPointF> down;
  for (const QEventPoint& p : event->points()) {
    if (p.state() != QEventPoint::Released) down.push_back(p.position());
  }
  if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel || down.empty()) {
    pointers_ = 0;
    return;
  }
  QPointF focal;
  for (const QPointF& p : down) focal += p;
  focal /= static_cast<double>(down.size());
  double spread = 0;
  // The mean distance to the focal point: two fingers 100 apart have a spread of 50, at 200 apart
  // it is 100, which makes the scale 2.
  for (const QPointF& p : down) spread += QLineF(focal, p).length();
  spread /= static_cast<double>(down.size());
  const int count = static_cast<int>(down.size());
  if (event->type() == QEvent::TouchBegin && count == 1) pick(focal, true);
  // Also true for a first touch, since pointers_ goes back to 0 at the end of a gesture. This
  // event only sets the starting state.
  if (count != pointers_) {
    scaleStart(focal, count);
    startSpread_ = spread;
    return;
  }
  const double scale = count >= 2 && startSpread_ > 0 ? spread / startSpread_ : 1;
  scaleUpdate(focal, count, scale);
}

// A touchpad pinch runs as a gesture of two pointers, so it shares the zooming of two fingers.
void StudyChart::nativeGesture(QNativeGestureEvent* event) {
  const QPointF focal = event->position();
  switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
      nativeScale_ = 1;
      scaleStart(focal, 2);
      break;
    case Qt::ZoomNativeGesture:
      // A zoom that arrives without a begin starts the gesture itself.
      if (pointers_ != 2) {
        nativeScale_ = 1;
        scaleStart(focal, 2);
      }
      // The events carry increments: 0.1 twice gives 1.1 * 1.1 = 1.21 since the start.
      nativeScale_ *= 1 + event->value();
      scaleUpdate(focal, 2, nativeScale_);
      break;
    case Qt::EndNativeGesture:
      pointers_ = 0;
      break;
    default:
      break;
  }
}

void StudyChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return KitWidget::mousePressEvent(event);
  pick(event->position(), true);
  if (zoomable_) {
    scaleStart(event->position(), 1);
    dragX_ = event->position().x();
  }
}

void StudyChart::mouseMoveEvent(QMouseEvent* event) {
  if (dragX_ && (event->buttons() & Qt::LeftButton)) {
    if (zoomLevel_ > 1.001) scaleUpdate(event->position(), 1, 1);
    // During a drag the bar under the pointer isn't picked, so the bubble doesn't follow the pan.
    return;
  }
  pick(event->position(), false);
}

void StudyChart::mouseReleaseEvent(QMouseEvent* event) {
  dragX_.reset();
  pointers_ = 0;
  KitWidget::mouseReleaseEvent(event);
}

void StudyChart::leaveEvent(QEvent* event) {
  setPicked(std::nullopt);
  KitWidget::leaveEvent(event);
}

void StudyChart::resizeEvent(QResizeEvent* event) {
  // zoomTo() takes its pan limit from this width and report() its visible range.
  width_ = width();
  KitWidget::resizeEvent(event);
}

void StudyChart::themeChanged() {
  refresh();
  KitWidget::themeChanged();
}

void StudyChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Zoomed steps can lie partly outside the chart and would otherwise paint over the edge.
  p.setClipRect(rect());
  if (fade_ < 1) p.setOpacity(fade_);
  painter_.paint(p, QSizeF(width(), height_));
}

}  // namespace vamsu::app
