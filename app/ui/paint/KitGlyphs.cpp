/*
 * Draws each glyph from fixed coordinates on a 24 by 24 grid that the painter's scale stretches to
 * the asked size. Most are round-capped outlines; the two circle marks are filled discs with the
 * mark subtracted. The painter is saved first and restored last, so the cases and markedDisc may
 * leave pen and brush changed.
 */
#include "app/ui/paint/KitGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace vamsu::app {
namespace {

QPen linePen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled disc with a mark cut out of it, so the page shows through.
void markedDisc(QPainter& p, const QColor& color, const QPainterPath& mark) {
  QPainterPath disc;
  disc.addEllipse(QPointF(12, 12), 10.5, 10.5);
  // Subtraction needs an area, so the open mark line is first widened to an outline 2.4 wide.
  QPainterPathStroker stroker;
  stroker.setWidth(2.4);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(disc.subtracted(stroker.createStroke(mark)));
}

}  // namespace

void paintGlyph(QPainter& p, KitGlyph glyph, const QColor& color, double size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Pen widths grow with the grid: at size 48 the factor is 2, and a 1.9 line comes out 3.8 wide.
  p.scale(size / 24, size / 24);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case KitGlyph::pencil: {
      p.setPen(linePen(color, 1.9));
      QPainterPath body(QPointF(15.5, 4.5));
      body.lineTo(19.5, 8.5);
      body.lineTo(8.5, 19.5);
      body.lineTo(4, 20);
      body.lineTo(4.5, 15.5);
      body.closeSubpath();
      p.drawPath(body);
      // Both ends lie on the pencil's long edges, where x + y is 20 and 28, so they must move with
      // the body.
      p.drawLine(QPointF(13, 7), QPointF(17, 11));
      break;
    }
    case KitGlyph::plus:
      p.setPen(linePen(color, 2.2));
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case KitGlyph::checkmark: {
      p.setPen(linePen(color, 2.6));
      QPainterPath mark(QPointF(5.5, 12.5));
      mark.lineTo(10, 17);
      mark.lineTo(18.5, 7.5);
      p.drawPath(mark);
      break;
    }
    case KitGlyph::checkCircle: {
      QPainterPath mark(QPointF(7.8, 12.4));
      mark.lineTo(10.8, 15.4);
      mark.lineTo(16.4, 9.2);
      markedDisc(p, color, mark);
      break;
    }
    case KitGlyph::crossCircle: {
      QPainterPath mark(QPointF(8.6, 8.6));
      mark.lineTo(15.4, 15.4);
      // Starts a new subpath; a lineTo here would join the two arms with an extra edge.
      mark.moveTo(15.4, 8.6);
      mark.lineTo(8.6, 15.4);
      markedDisc(p, color, mark);
      break;
    }
    case KitGlyph::copy:
      p.setPen(linePen(color, 1.8));
      p.drawRoundedRect(QRectF(8.5, 8.5, 11.5, 11.5), 2.5, 2.5);
      {
        // The back sheet stays open where the front one covers it, since neither is filled and a
        // full outline would show through.
        QPainterPath back(QPointF(5.5, 15.5));
        back.lineTo(5.5, 6.5);
        back.quadTo(5.5, 4, 8, 4);
        back.lineTo(15.5, 4);
        p.drawPath(back);
      }
      break;
    case KitGlyph::calendar:
      p.setPen(linePen(color, 1.8));
      p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
      p.drawLine(QPointF(4, 10), QPointF(20, 10));
      p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
      p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
      break;
    case KitGlyph::clock: {
      p.setPen(linePen(color, 1.8));
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      QPainterPath hands(QPointF(12, 7.5));
      hands.lineTo(12, 12);
      hands.lineTo(15, 14);
      p.drawPath(hands);
      break;
    }
  }
  p.restore();
}

}  // namespace vamsu::app
