/*
 * Builds menu rows that paint themselves and sit in a QMenu through a QWidgetAction. A release on
 * the row triggers the action, whose signal then closes the menu and runs the callback. The size
 * hint and the painting share the text style, the label's start and the zoom, so they stay in
 * step.
 */
#include "app/ui/kit/MenuRow.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

void MenuRow::addItem(QMenu* menu, const QString& key, const QString& label, std::function<void()> action) {
  auto* entry = new QWidgetAction(menu);
  entry->setText(label);
  entry->setObjectName(key);
  auto* face = new MenuRow(entry, label, false);
  face->setObjectName(key);
  // From here the action owns the face, and the menu owns the action.
  entry->setDefaultWidget(face);
  menu->addAction(entry);
  QObject::connect(entry, &QAction::triggered, menu, [menu, action = std::move(action)] {
    menu->close();
    action();
  });
}

MenuRow::MenuRow(QAction* action, QString label, bool current, std::optional<QColor> dot, double zoom)
    : action_(action), label_(std::move(label)), current_(current), dot_(dot), zoom_(zoom) {
  setMouseTracking(true);
  setFixedHeight(static_cast<int>(std::round(48 * zoom_)));
  setCursor(Qt::PointingHandCursor);
}

TextStyle MenuRow::style() const {
  const TextStyle s = ThemeX::ty(this).button();
  const TextStyle zoomed = s.withScale(s.scale * zoom_);
  return current_ ? zoomed.withWeight(600) : zoomed;
}

QSize MenuRow::sizeHint() const {
  // With a dot and zoom 1.5 the label starts at 34 * 1.5 = 51 and 36 follows it; the row asks for
  // at least 270.
  const double w = labelLeft() * zoom_ + KitText::naturalWidth(label_, style()) + 24 * zoom_;
  return {static_cast<int>(std::ceil(std::max(w, 180.0 * zoom_))), static_cast<int>(std::round(48 * zoom_))};
}

// Hover is not stored: painting asks `underMouse`, so a repaint is enough.
void MenuRow::enterEvent(QEnterEvent*) { update(); }

void MenuRow::leaveEvent(QEvent*) { update(); }

void MenuRow::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the row and released outside it triggers nothing.
  if (rect().contains(event->position().toPoint())) action_->trigger();
}

void MenuRow::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) p.fillRect(rect(), c.track);
  if (dot_) {
    p.setPen(Qt::NoPen);
    p.setBrush(*dot_);
    p.drawEllipse(QPointF(20 * zoom_, height() / 2.0), 4 * zoom_, 4 * zoom_);
  }
  const TextStyle st = style();
  const double x = labelLeft() * zoom_;
  const double room = width() - x - 8 * zoom_;
  const KitText::Block block = KitText::layout(label_, st, room, 1);
  KitText::draw(p, QPointF(x, (height() - block.height) / 2), room, block, st, Qt::AlignLeft, c.text);
}

}  // namespace vamsu::app
