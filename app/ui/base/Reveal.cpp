#include "app/ui/base/Reveal.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace vamsu::app {
namespace {

// What one scroll area keeps in view. Sizes settle in several passes (the
// column's layout, then the route that measures the sheet again, then the
// viewport), so the part is brought into view after each of them, once the
// pass has been handled.
class Revealer : public QObject {
 public:
  static Revealer* of(QScrollArea* area) {
    for (QObject* child : area->children()) {
      if (auto* there = dynamic_cast<Revealer*>(child)) return there;
    }
    return new Revealer(area);
  }

  void keep(QWidget* part) {
    part_ = part;
    if (QWidget* content = area_->widget(); content && content != content_) {
      if (content_) content_->removeEventFilter(this);
      content_ = content;
      content_->installEventFilter(this);
    }
    soon();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (part_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) soon();
    return false;
  }

 private:
  explicit Revealer(QScrollArea* area) : QObject(area), area_(area) {
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    // The user scrolls (the wheel, the keys or the bar over the edge): from
    // then on the view is theirs.
    const auto yours = [this] { part_ = nullptr; };
    connect(area->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, yours);
    if (auto* over = area->findChild<QScrollBar*>(QStringLiteral("overlayBar"), Qt::FindDirectChildrenOnly)) {
      connect(over, &QAbstractSlider::actionTriggered, this, yours);
    }
  }

  void soon() {
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          queued_ = false;
          now();
        },
        Qt::QueuedConnection);
  }

  void now() {
    QWidget* content = area_->widget();
    if (!part_ || !content || !content->isAncestorOf(part_) || !part_->isVisibleTo(content)) {
      part_ = nullptr;
      return;
    }
    const int top = part_->mapTo(content, QPoint()).y();
    const int bottom = top + part_->height();
    QScrollBar* bar = area_->verticalScrollBar();
    int value = bar->value();
    value = std::max(value, bottom - area_->viewport()->height());
    value = std::min(value, top);
    bar->setValue(value);
  }

  QScrollArea* area_;
  QPointer<QWidget> content_;
  QPointer<QWidget> part_;
  bool queued_ = false;
};

}  // namespace

void reveal(QWidget* part) {
  if (!part) return;
  // From the nearest area out: an outer one then shows the part where the
  // inner one has put it.
  for (QWidget* up = part->parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(up)) Revealer::of(area)->keep(part);
  }
}

}  // namespace vamsu::app
