/*
 * Turns a ring's optional settings and a palette into fixed values, then draws the ring from those
 * values alone. The resolving step settles the defaults and clamps progress to 0..1, and paint
 * relies on that. Drawing takes one of three routes: idle without progress, full, or track, arc
 * and knob in that order, each laid over the last.
 */
#include "app/ui/paint/FocusRingPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/theme/AppColors.h"

namespace vamsu::app {
namespace {

constexpr double kPi = std::numbers::pi;

QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

}  // namespace

bool FocusRingPainter::operator==(const FocusRingPainter& o) const {
  return progress == o.progress && muted == o.muted && full == o.full && stroke == o.stroke &&
         knob == o.knob && ringToEdge == o.ringToEdge && track == o.track && accent == o.accent &&
         textSoft == o.textSoft && text == o.text && background == o.background;
}

FocusRingPainter FocusRingLook::painter(const AppColors& c) const {
  FocusRingPainter p;
  p.big = size >= 120;
  // Full wins over a given or absent progress, so a full ring never reaches the idle drawing.
  p.progress = full ? std::optional<double>(1.0)
                    : progress ? std::optional<double>(std::clamp(*progress, 0.0, 1.0)) : std::nullopt;
  p.muted = muted;
  p.full = full;
  p.ringToEdge = ringToEdge;
  p.stroke = stroke.value_or(p.big ? 6 : 0.14 * size);
  const bool shown = knob.value_or(size >= 20);
  p.knob = shown ? (p.big ? 12 : 0.3 * size) : 0;
  p.track = c.track;
  p.accent = c.accent;
  p.textSoft = c.textSoft;
  p.text = c.text;
  p.background = c.background;
  return p;
}

void FocusRingPainter::paint(QPainter& painter, const QRectF& box) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF c = box.center();
  const double side = std::min(box.width(), box.height());
  const auto ringPen = [&](const QColor& color) {
    return QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  };

  if (!progress) {
    if (big) {
      // Side 248 gives dots 10 across on radius 119, touching the box edge; 40 steps of 9 degrees
      // start at the top.
      const double d = side * 10 / 248;
      const double r = (side - d) / 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(textSoft);
      for (int i = 0; i < 40; ++i) {
        const double a = i * kPi / 20 - kPi / 2;
        painter.drawEllipse(c + QPointF(r * std::cos(a), r * std::sin(a)), d / 2, d / 2);
      }
    } else {
      const double r = (side - stroke) / 2;
      painter.setPen(ringPen(textSoft));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(c, r, r);
    }
    painter.restore();
    return;
  }

  const double p = *progress;
  // Leaves room for a knob wider than the line: side 36, stroke 5.04 and knob 10.8 give radius
  // 12.6. With ringToEdge the radius is 15.48 and the knob reaches past the box.
  const double inset = ringToEdge ? stroke : std::max(stroke, knob);
  const double r = (side - inset) / 2;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ringPen(track));
  painter.drawEllipse(c, r, r);
  if (full) {
    painter.setPen(ringPen(withOpacity(text, 0.25)));
    painter.drawEllipse(c, r, r);
    painter.restore();
    return;
  }
  if (p > 0) {
    painter.setPen(ringPen(muted ? withOpacity(accent, 0.45) : accent));
    // From the top, clockwise on screen: Qt counts counter-clockwise.
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Angles are in sixteenths of a degree: progress 0.25 spans -1440.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(360 * 16 * p)));
  }
  if (knob > 0) {
    // Screen y grows downward, so a growing angle runs clockwise and meets the arc's end: 0.25
    // gives angle 0, the right side.
    const double a = 2 * kPi * p - kPi / 2;
    const QPointF at = c + QPointF(r * std::cos(a), r * std::sin(a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(muted ? textSoft : text);
    painter.drawEllipse(at, knob / 2, knob / 2);
    painter.setBrush(background);
    const double dot = knob * 5 / 24;
    painter.drawEllipse(at, dot, dot);
  }
  painter.restore();
}

}  // namespace vamsu::app
