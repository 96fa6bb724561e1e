#pragma once

#include <QBrush>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <memory>
#include <vector>

// A paint device that draws nothing and keeps every fill and stroke, in
// order, with its colour, transform and path, so a test can ask what a
// painter drew and in which order.
struct Drawn {
  enum Kind { Fill, Stroke };
  Kind kind = Fill;
  QPainterPath path;      // in the painter's coordinates
  QTransform transform;   // from those to the device
  QBrush brush;           // for fills
  QPen pen;               // for strokes
  bool clipped = false;

  // The colour of the fill or stroke (the brush's or the pen's).
  QColor colour() const { return kind == Fill ? brush.color() : pen.color(); }
  // Where it lies on the device.
  QRectF bounds() const { return transform.map(path).boundingRect(); }
  QPainterPath devicePath() const { return transform.map(path); }
};

class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override;
  void drawPath(const QPainterPath& path) override;
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }

  std::vector<Drawn> items;

 private:
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  bool clipped_ = false;
};

class RecordingDevice : public QPaintDevice {
 public:
  RecordingDevice(int width, int height) : width_(width), height_(height), engine_(std::make_unique<RecordingEngine>()) {}
  ~RecordingDevice() override;

  QPaintEngine* paintEngine() const override { return engine_.get(); }
  const std::vector<Drawn>& items() const { return engine_->items; }

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  int width_;
  int height_;
  std::unique_ptr<RecordingEngine> engine_;
};
