/*
 * Turns what QPainter sends to the engine into a list of Drawn records. updateState() keeps the
 * latest pen, brush, transform and clip flag, and the draw calls copy them into each record, so a
 * state change must arrive before the shape it applies to. A shape with both brush and pen gives a
 * fill, then a stroke.
 */
#include "RecordingDevice.h"

void RecordingEngine::updateState(const QPaintEngineState& state) {
  const DirtyFlags flags = state.state();
  // Unflagged parts keep their values from earlier updates.
  if (flags & DirtyPen) pen_ = state.pen();
  if (flags & DirtyBrush) brush_ = state.brush();
  if (flags & DirtyTransform) transform_ = state.transform();
  if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) clipped_ = state.isClipEnabled();
}

void RecordingEngine::drawPath(const QPainterPath& path) {
  if (brush_.style() != Qt::NoBrush) items.push_back({Drawn::Fill, path, transform_, brush_, QPen(), clipped_});
  if (pen_.style() != Qt::NoPen) items.push_back({Drawn::Stroke, path, transform_, QBrush(), pen_, clipped_});
}

void RecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
  QPainterPath path;
  if (count <= 0) return;
  path.moveTo(points[0]);
  for (int i = 1; i < count; ++i) path.lineTo(points[i]);
  if (mode == PolylineMode) {
    if (pen_.style() != Qt::NoPen) items.push_back({Drawn::Stroke, path, transform_, QBrush(), pen_, clipped_});
    return;
  }
  // The outline's stroke then includes the edge back to the first point; a polyline stays open and
  // is never filled.
  path.closeSubpath();
  drawPath(path);
}

RecordingDevice::~RecordingDevice() = default;

int RecordingDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return width_;
    case PdmHeight:
      return height_;
    case PdmWidthMM:
      // Millimetres at 96 dpi: 960 px give 254 mm, and 1200 px give 317 after integer division.
      return width_ * 254 / 960;
    case PdmHeightMM:
      return height_ * 254 / 960;
    case PdmNumColors:
      return 0;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return 96;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}
