#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <mutex>

namespace vamsu::host {

// The camera's picture as a mirror shows it, filling the view (cropped,
// never letterboxed). Frames come from the camera's thread; the view keeps
// the newest and repaints once for however many arrived meanwhile.
class CameraPreview final : public QWidget {
  Q_OBJECT

 public:
  explicit CameraPreview(QWidget* parent = nullptr);

  void offer(const QImage& frame);  // any thread
  QImage shown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable std::mutex mutex_;
  QImage newest_;
  bool repaintAsked_ = false;
};

// The white overlay of the flash test: transparent at 0, white at 1.
class CameraWash final : public QWidget {
  Q_OBJECT

 public:
  explicit CameraWash(QWidget* parent = nullptr);
  void setOpacity(double opacity);
  double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double opacity_ = 0;
};

// The square the user aims into: a rounded border, no fill.
class CameraGuide final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBorder = 3;
  static constexpr int kRadius = 26;

  explicit CameraGuide(QWidget* parent = nullptr);
  void setBorderColor(const QColor& color);
  QColor borderColor() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_ = Qt::white;
};

}  // namespace vamsu::host
