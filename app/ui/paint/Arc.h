#pragma once

#include <QPointF>

class QPainterPath;

namespace vamsu::app {

// Which way an arc turns on screen (y grows downward).
enum class Turn { Clockwise, CounterClockwise };

// Adds "an arc of radius r to a point" to a path, the way the icon and
// logo designs describe their outlines: from the path's current point to
// `to`, the shorter of the two circular arcs of radius `r` unless `large`,
// turning `turn` on screen. A radius too small to span the chord grows to
// half the chord, so the arc always arrives at `to`.
void arcTo(QPainterPath& path, QPointF to, double r, Turn turn = Turn::Clockwise, bool large = false);

}  // namespace vamsu::app
