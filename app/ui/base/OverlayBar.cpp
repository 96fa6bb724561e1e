#include "app/ui/base/OverlayBar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Keeps the bar over the area's right edge.
class BarPlacer : public QObject {
 public:
  BarPlacer(QAbstractScrollArea* area, QScrollBar* bar) : QObject(bar), area_(area), bar_(bar) {
    area->installEventFilter(this);
  }

  void place() {
    const int width = bar_->sizeHint().width();
    bar_->setGeometry(area_->width() - width, 0, width, area_->height());
    bar_->raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange)) place();
    return false;
  }

 private:
  QAbstractScrollArea* area_;
  QScrollBar* bar_;
};

}  // namespace

void overlayScrollBar(QAbstractScrollArea* area) {
  // The area's own bar keeps its range and takes the mouse wheel; it is
  // never shown, so the viewport keeps the area's whole width.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* own = area->verticalScrollBar();
  auto* bar = new QScrollBar(Qt::Vertical, area);
  bar->setObjectName(QStringLiteral("overlayBar"));
  AppTheme::styleControl(bar);
  bar->hide();
  auto* placer = new BarPlacer(area, bar);
  QObject::connect(own, &QScrollBar::rangeChanged, bar, [own, bar, placer](int low, int high) {
    bar->setRange(low, high);
    bar->setPageStep(own->pageStep());
    bar->setSingleStep(own->singleStep());
    bar->setVisible(high > low);
    placer->place();
  });
  QObject::connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
  QObject::connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
  placer->place();
}

}  // namespace vamsu::app
