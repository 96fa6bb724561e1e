/*
 * Draws the small vector marks of the focus faces and the icon value that holds either a member of
 * the icon set or one of these marks. paintFocusGlyph scales the painter so that its shapes can be
 * written in 24-grid coordinates. FocusIcon::paint settles colour and opacity, then hands over to
 * IconPainter or to paintFocusGlyph. Both painting functions save and restore the painter, so a
 * caller keeps its own transform, pen and composition mode.
 */
#include "app/ui/focusparts/FocusGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/theme/AppColors.h"

namespace vamsu::app {

namespace {

QPen stroke(const QColor& color, double width = 1.8) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// An arrow head at `tip` pointing along (dx, dy).
void arrowHead(QPainter& p, QPointF tip, double dx, double dy) {
  // For the tip (19, 5) and direction (1, 0) the head runs from (16, 8) over the tip to (16, 2).
  // The direction must have length 1, or the head grows with it.
  const QPointF back(-dx * 3, -dy * 3);
  const QPointF side(-dy * 3, dx * 3);
  QPainterPath path(tip + back + side);
  path.lineTo(tip);
  path.lineTo(tip + back - side);
  p.drawPath(path);
}

}  // namespace

void paintFocusGlyph(QPainter& p, FocusGlyph glyph, const QColor& color, double size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24, size / 24);
  p.setBrush(Qt::NoBrush);
  p.setPen(stroke(color));
  switch (glyph) {
    case FocusGlyph::timer:
      p.drawEllipse(QPointF(12, 13.5), 8, 8);
      p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
      p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
      p.drawLine(QPointF(12, 2.5), QPointF(12, 5.5));
      break;
    case FocusGlyph::radioWaves: {
      // A mast with two waves on each side.
      p.drawLine(QPointF(12, 12), QPointF(12, 21));
      p.setBrush(color);
      p.drawEllipse(QPointF(12, 11), 1.6, 1.6);
      p.setBrush(Qt::NoBrush);
      const QRectF inner(7, 6, 10, 10);
      const QRectF outer(3, 2, 18, 18);
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 135
      // to 225 is the left wave, -45 to 45 the right one.
      p.drawArc(inner, 135 * 16, 90 * 16);
      p.drawArc(inner, -45 * 16, 90 * 16);
      p.drawArc(outer, 135 * 16, 90 * 16);
      p.drawArc(outer, -45 * 16, 90 * 16);
      break;
    }
    case FocusGlyph::arrowsSquare: {
      // Two arrows chasing each other round a rounded square.
      QPainterPath top(QPointF(5, 13));
      top.lineTo(5, 8);
      top.quadTo(5, 5, 8, 5);
      top.lineTo(18, 5);
      p.drawPath(top);
      arrowHead(p, QPointF(19, 5), 1, 0);
      QPainterPath bottom(QPointF(19, 11));
      bottom.lineTo(19, 16);
      bottom.quadTo(19, 19, 16, 19);
      bottom.lineTo(6, 19);
      p.drawPath(bottom);
      arrowHead(p, QPointF(5, 19), -1, 0);
      break;
    }
    case FocusGlyph::clear:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QPointF(12, 12), 10, 10);
      p.setPen(stroke(Qt::white, 2));
      // The cross is erased from what is already painted rather than drawn on it, so only the
      // pen's alpha counts, not its white.
      p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
      p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
      p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
      break;
    case FocusGlyph::twoRects:
      p.drawRoundedRect(QRectF(4, 7, 11, 13), 2, 2);
      p.drawRoundedRect(QRectF(9, 4, 11, 13), 2, 2);
      break;
    case FocusGlyph::checkmark: {
      QPainterPath tick(QPointF(5, 12.5));
      tick.lineTo(10, 17.5);
      tick.lineTo(19, 7);
      p.setPen(stroke(color, 2.2));
      p.drawPath(tick);
      break;
    }
  }
  p.restore();
}

FocusIcon FocusIcon::of(AppIcons icon, double size, KitColor color, double opacity) {
  FocusIcon i;
  i.icon = icon;
  i.size = size;
  i.color = std::move(color);
  i.opacity = opacity;
  return i;
}

FocusIcon FocusIcon::of(FocusGlyph glyph, double size, KitColor color, double opacity) {
  FocusIcon i;
  i.glyph = glyph;
  i.size = size;
  i.color = std::move(color);
  i.opacity = opacity;
  return i;
}

void FocusIcon::paint(QPainter& p, const AppColors& colors, double scale) const {
  const QColor c = color ? color(colors) : colors.text;
  p.save();
  // Multiplied with the painter's own opacity: 0.5 on a painter at 0.5 draws at 0.25.
  p.setOpacity(p.opacity() * opacity);
  // The icon wins when both are set; with neither, nothing is drawn.
  if (icon) {
    p.scale(scale, scale);
    IconPainter{*icon, c}.paint(p, size);
  } else if (glyph) {
    paintFocusGlyph(p, *glyph, c, size * scale);
  }
  p.restore();
}

bool FocusIcon::sameAs(const FocusIcon& o) const {
  // The announced text counts too, but the colour does not: samePicture in the pills compares that
  // separately.
  return icon == o.icon && glyph == o.glyph && size == o.size && opacity == o.opacity && announce == o.announce;
}

}  // namespace vamsu::app
