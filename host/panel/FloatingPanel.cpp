/*
 * Paints the focus card from the shared model and turns pointer input into the model's callbacks.
 * The model's changed signal schedules a repaint and paintEvent reads the fields afresh, so the
 * widget keeps no copy of them; its own state is the hover flag and the drag. A press on a button
 * does nothing and leaves the action to the release, while a press elsewhere starts a move.
 * Painting and hit tests share buttonRect and closeRect, so what is drawn and what reacts stay
 * together.
 */
#include "host/panel/FloatingPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "host/panel/FloatingFocus.h"

namespace vamsu::host {
namespace {

constexpr int kPad = 16, kGap = 14, kRing = 40;
// More letters than the card's line could ever show: the texts come from
// the study (a course name may be megabytes long) and are cut before they
// are shaped, which costs in proportion to all of the text.
constexpr qsizetype kShownLetters = 200;

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

QFont inter(int pixels, QFont::Weight weight) {
  QFont font(QStringLiteral("Inter"));
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

}  // namespace

// The model is held by reference and must outlive the panel; MenuBar declares floating_ before
// panel_, so member destruction takes the panel first.
FloatingPanel::FloatingPanel(FloatingFocus& model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      model_(model) {
  setObjectName(QStringLiteral("VamsuZwevend"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kWidth, kHeight);
  setMouseTracking(true);
  connect(&model_, &FloatingFocus::changed, this, qOverload<>(&QWidget::update));
}

// An available area of 1920 by 1040 at 0,0 gives x = 1920 - 248 - 24 = 1648 and y = 24.
QPoint FloatingPanel::firstPlace(const QRect& available) {
  return QPoint(available.x() + available.width() - kWidth - kMargin, available.y() + kMargin);
}

// Works out to x = 248 - 16 - 40 = 192 and y = (84 - 40) / 2 = 22.
QRect FloatingPanel::buttonRect() {
  return QRect(kWidth - kPad - kRing, (kHeight - kRing) / 2, kRing, kRing);
}

QRect FloatingPanel::closeRect() { return QRect(226, 5, 16, 16); }

bool FloatingPanel::hasButton() const { return model_.canStop || model_.canStart; }

void FloatingPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The card.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(model_.edge, 1));
  p.setBrush(model_.card);
  p.drawRoundedRect(card, 22, 22);

  // The ring: its track, and the arc from the top, clockwise.
  const QRectF ring(kPad + 2, (kHeight - kRing) / 2.0 + 2, kRing - 4, kRing - 4);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(model_.track, 4));
  p.drawEllipse(ring);
  if (const double share = model_.arc(); share > 0) {
    const QColor arc = withAlpha(model_.color.value_or(model_.accent), model_.paused ? 0.4 : 1.0);
    p.setPen(QPen(arc, 4, Qt::SolidLine, Qt::RoundCap));
    if (share >= 1.0) {
      p.drawEllipse(ring);
    } else {
      // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise. So 90 * 16
      // is the top and the minus sign runs it clockwise: a share of 0.25 spans -1440.
      p.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(share * 360 * 16)));
    }
  }

  // The clock, shrinking down to 60 % before it would be cut, and the line
  // under it.
  const int left = kPad + kRing + kGap;
  // The text starts at 16 + 40 + 14 = 70. With a button it ends at 192 - 14 = 178, leaving 108
  // pixels; without one it ends at 232, leaving 162.
  const int right = hasButton() ? buttonRect().left() - kGap : kWidth - kPad;
  const int width = right - left;
  QFont clockFont = inter(30, QFont::DemiBold);
  // Stops at the first size that fits. When even 18 pixels is too wide the font stays at 18, and
  // elidedText below cuts the clock.
  for (int px = 30; px >= 18; --px) {
    clockFont.setPixelSize(px);
    if (QFontMetrics(clockFont).horizontalAdvance(model_.clock.left(kShownLetters)) <= width) break;
  }
  const QFontMetrics clockMetrics(clockFont);
  const QFont labelFont = inter(12, QFont::Medium);
  const QFontMetrics labelMetrics(labelFont);
  // The clock, a gap of 3 and the label line are centred as one column. The label line is at least
  // 7 high, the size of the dot drawn beside it.
  const int column = clockMetrics.height() + 3 + std::max(7, labelMetrics.height());
  const int top = (kHeight - column) / 2;
  p.setFont(clockFont);
  p.setPen(model_.text);
  p.drawText(QRect(left, top, width, clockMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
             clockMetrics.elidedText(model_.clock.left(kShownLetters), Qt::ElideRight, width));
  const int lineTop = top + clockMetrics.height() + 3;
  const int lineHeight = std::max(7, labelMetrics.height());
  p.setPen(Qt::NoPen);
  p.setBrush(model_.color.value_or(model_.faint));
  p.drawEllipse(QRectF(left, lineTop + (lineHeight - 7) / 2.0, 7, 7));
  p.setFont(labelFont);
  p.setPen(model_.faint);
  p.drawText(QRect(left + 13, lineTop, width - 13, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
             labelMetrics.elidedText(model_.label().left(kShownLetters), Qt::ElideRight, width - 13));

  // The one button: stop, else start, else none.
  const QRectF button = QRectF(buttonRect());
  if (model_.canStop) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(model_.text, 0.25), 1.5));
    p.drawEllipse(button.adjusted(0.75, 0.75, -0.75, -0.75));
    p.setPen(Qt::NoPen);
    p.setBrush(model_.text);
    p.drawRoundedRect(QRectF(button.center() - QPointF(6, 6), QSizeF(12, 12)), 2.5, 2.5);
  } else if (model_.canStart) {
    p.setPen(Qt::NoPen);
    p.setBrush(model_.accent);
    p.drawEllipse(button);
    // The 1.5 moves the triangle right of the box centre. Its centroid lies a third of the width,
    // about 4.3 pixels, from the flat side, so without the shift it would sit about 2.2 pixels
    // left of the middle instead of 0.7.
    const QRectF triangle(button.center().x() - 6.5 + 1.5, button.center().y() - 7.5, 13, 15);
    QPainterPath play;
    play.moveTo(triangle.topLeft());
    play.lineTo(triangle.right(), triangle.center().y());
    play.lineTo(triangle.bottomLeft());
    play.closeSubpath();
    p.setBrush(model_.onAccent);
    p.drawPath(play);
  }

  // The close button.
  const QRectF close = QRectF(closeRect());
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(model_.text, hover_ ? 0.2 : 0.08));
  p.drawEllipse(close);
  p.setFont(inter(9, QFont::Bold));
  p.setPen(withAlpha(model_.text, hover_ ? 0.9 : 0.5));
  p.drawText(close, Qt::AlignCenter, QStringLiteral("✕"));
}

void FloatingPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  if (closeRect().contains(at) || (hasButton() && buttonRect().contains(at))) return;
  // The window manager moves the card where it can; elsewhere it follows
  // the pointer.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  // The pointer's offset inside the frame. Subtracting it on each move keeps the same spot of the
  // card under the pointer.
  grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - grab_);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The release that ends a drag must not also count as a click, even if it lands on a button.
  if (dragging_) {
    dragging_ = false;
    return;
  }
  const QPoint at = event->position().toPoint();
  if (closeRect().contains(at)) {
    model_.onClose();
  } else if (buttonRect().contains(at)) {
    // Same order as the painting, stop before start, so the click does what the drawn button
    // shows. With neither flag set the area does nothing.
    if (model_.canStop) {
      model_.onStop();
    } else if (model_.canStart) {
      model_.onStart();
    }
  }
}

void FloatingPanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Placing the card while it is hidden stays silent, so listeners hear of moves on screen and not
  // of the initial placement.
  if (isVisible()) emit moved();
}

void FloatingPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Double clicks on the two buttons are kept from opening the main window.
  if (closeRect().contains(at) || (hasButton() && buttonRect().contains(at))) return;
  model_.onOpen();
}

void FloatingPanel::enterEvent(QEnterEvent*) {
  hover_ = true;
  update();
}

void FloatingPanel::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

}  // namespace vamsu::host
