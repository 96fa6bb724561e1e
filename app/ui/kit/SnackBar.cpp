/*
 * Shows a short message bar over a widget and takes it away when its time runs out, its action is
 * pressed or another bar replaces it. The host owns the timing and the place: show() clears the
 * old bar and timer, builds the new bar, positions it and starts its timer. Every way of closing
 * ends in removeAll(), which leaves the host with neither bar nor timer. The bar itself only
 * paints, styles its button and signals that its action was taken.
 */
#include "app/ui/kit/SnackBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "app/ui/kit/ThemedLabel.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr int kMargin = 12;
constexpr int kMaxWidth = 560;

// The words of the bar: 15 at weight 600, in the page's background colour.
TextStyle barText(const QWidget* context) {
  return ThemeX::t(context).labelLarge.withColor(ThemeX::c(context).background);
}

}  // namespace

SnackBar::SnackBar(const QString& text, std::optional<Action> action, QWidget* parent)
    : QFrame(parent), text_(text) {
  setObjectName(QStringLiteral("snackBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 8, 6);
  row->setSpacing(8);

  label_ = new ThemedLabel(text, barText, this);
  label_->setObjectName(QStringLiteral("snackBarText"));
  label_->setWordWrap(true);
  label_->setMinimumHeight(36);
  row->addWidget(label_, 1);

  if (action) {
    button_ = new QPushButton(action->label, this);
    button_->setObjectName(QStringLiteral("snackBarAction"));
    button_->setFlat(true);
    button_->setCursor(Qt::PointingHandCursor);
    // The signal goes first, so the host has closed this bar before the action runs, and an action
    // that shows a new bar doesn't have it removed again. The host deletes the bar later, not at
    // once, so this handler can still finish.
    connect(button_, &QPushButton::clicked, this, [this, run = action->run] {
      emit actionTaken();
      if (run) run();
    });
    row->addWidget(button_);
    styleAction();
  }
}

void SnackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ThemeX::c(this).text);
  painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void SnackBar::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // The button's style sheet holds the colour as fixed text, so it has to be written again when
  // the look or the parent changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
    styleAction();
  }
}

void SnackBar::styleAction() {
  if (!button_) return;
  // The action reads like a text button on the bar: the bar's words' style
  // and colour.
  const TextStyle s = barText(this);
  button_->setFont(s.font());
  button_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent;"
                                        " border: none; padding: 8px 12px; }")
                             .arg(s.color->name(QColor::HexRgb)));
}

SnackBarHost::SnackBarHost(QWidget* over, TimerSource& timers) : QObject(over), over_(over), timers_(timers) {
  over->installEventFilter(this);
}

SnackBarHost::~SnackBarHost() {
  // The timer's callback captures this host, so it must not outlive it.
  if (timer_) timers_.cancel(timer_);
}

SnackBar* SnackBarHost::show(const QString& text, std::chrono::milliseconds duration,
                             std::optional<SnackBar::Action> action) {
  removeAll();
  if (!over_) return nullptr;
  auto* bar = new SnackBar(text, std::move(action), over_);
  bar_ = bar;
  connect(bar, &SnackBar::actionTaken, this, [this, bar] {
    if (bar_ == bar) removeAll();
  });
  place();
  bar->show();
  bar->raise();
  timer_ = timers_.start(duration, [this, bar] {
    // This timer has already fired; clearing the id keeps removeAll() from cancelling it.
    timer_ = 0;
    if (bar_ == bar) removeAll();
  });
  return bar;
}

void SnackBarHost::removeAll() {
  if (timer_) timers_.cancel(timer_);
  timer_ = 0;
  if (bar_) {
    // A bar may be closing from inside its own button's click.
    bar_->hide();
    bar_->setParent(nullptr);
    bar_->deleteLater();
  }
  bar_ = nullptr;
}

void SnackBarHost::place() {
  if (!bar_ || !over_) return;
  // Over a widget 800 wide the bar is 560 wide and starts at x 120; over one 400 wide it is 376
  // and starts at 12. Below 24 the width stops at 0.
  const int width = std::max(0, std::min(kMaxWidth, over_->width() - 2 * kMargin));
  bar_->setFixedWidth(width);
  // As tall as its words need at that width: they wrap on a narrow window
  // and at a large text scale.
  const int height = bar_->hasHeightForWidth() ? bar_->heightForWidth(width) : bar_->sizeHint().height();
  bar_->resize(width, std::max(height, bar_->minimumSizeHint().height()));
  bar_->move((over_->width() - bar_->width()) / 2, over_->height() - bar_->height() - kMargin);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == over_ && event->type() == QEvent::Resize) place();
  return QObject::eventFilter(watched, event);
}

}  // namespace vamsu::app
