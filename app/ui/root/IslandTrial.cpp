/*
 * Lays a painted phone cut-out over a widget as a transparent child that the mouse passes through.
 * The child watches its parent's events to keep the same size and stay on top. An inset given by
 * the caller is used as it is; without one, painting waits for a narrow screenshot run and takes
 * that run's top inset.
 */
#include "app/ui/root/IslandTrial.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

#include "app/core/RunModes.h"

namespace vamsu::app {

namespace {

class Island : public QWidget {
 public:
  // `inset` none: the run's, and only in a narrow screenshot.
  Island(QWidget* over, std::optional<double> inset) : QWidget(over), inset_(inset) {
    setObjectName(QStringLiteral("eiland"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(over->rect());
    over->installEventFilter(this);
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent()) {
      if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
      // Whatever the page adds stays below the island.
      if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) raise();
    }
    // Only listens: the watched widget still handles its own resize and child events.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    double inset = 0;
    if (inset_) {
      inset = *inset_;
    } else {
      // The width is read at each paint, so a window resized across 500 gains or loses the island.
      if (!shotPath() || width() >= 500) return;
      inset = shotInsets().first;
    }
    QPainter canvas(this);
    IslandTrial::paint(canvas, width(), inset);
  }

 private:
  std::optional<double> inset_;
};

}  // namespace

bool IslandTrial::on() { return startIsland().has_value(); }

QWidget* IslandTrial::frame(QWidget* child, double topInset) {
  if (!on()) return child;
  auto* stack = new QWidget();
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  new Island(stack, topInset);
  return stack;
}

QWidget* IslandTrial::overlay(QWidget* page) { return new Island(page, std::nullopt); }

// Leaves the painter's pen, brush and antialiasing changed. With width 393 and inset 59 the bar
// starts at x 133.5, y 11; with width 375 and inset 47 the notch starts at x 106.5 and is 33 high.
// Below 44 nothing is drawn.
void IslandTrial::paint(QPainter& painter, double width, double topInset) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  if (topInset >= 51) {
    const double w = 126, h = 37.33;
    painter.drawRoundedRect(QRectF((width - w) / 2, topInset - 48, w, h), 18.665, 18.665);
  } else if (topInset >= 44) {
    const double w = 162, h = topInset - 14, r = 20;
    const double left = (width - w) / 2;
    QPainterPath notch;
    notch.moveTo(left, 0);
    notch.lineTo(left + w, 0);
    notch.lineTo(left + w, h - r);
    notch.quadTo(left + w, h, left + w - r, h);
    notch.lineTo(left + r, h);
    notch.quadTo(left, h, left, h - r);
    notch.closeSubpath();
    painter.drawPath(notch);
  }
}

}  // namespace vamsu::app
