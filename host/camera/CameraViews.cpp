/*
 * Paints the layers of the camera window: the mirrored live image, a white wash and a rounded
 * aiming border. Frames may be offered from another thread, so the newest one and the repaint
 * request share a mutex, and the painting itself runs on the UI thread. The wash and the guide are
 * plain widgets that repaint when their value is set.
 */
#include "host/camera/CameraViews.h"

#include <QPainter>
#include <QPainterPath>

namespace vamsu::host {

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CameraPreview::offer(const QImage& frame) {
  {
    std::lock_guard lock(mutex_);
    newest_ = frame;
    if (repaintAsked_) return;
    repaintAsked_ = true;
  }
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

QImage CameraPreview::shown() const {
  std::lock_guard lock(mutex_);
  return newest_;
}

void CameraPreview::paintEvent(QPaintEvent*) {
  QImage frame;
  {
    std::lock_guard lock(mutex_);
    frame = newest_;
    // Cleared under the same lock that copies the frame, so a frame offered after this asks for a
    // repaint of its own.
    repaintAsked_ = false;
  }
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (frame.isNull()) return;
  // Aspect fill: the scale that covers the whole view, centred.
  const double scale = std::max(double(width()) / frame.width(), double(height()) / frame.height());
  // A 640 x 480 frame in a 720 x 720 view scales by max(1.125, 1.5) = 1.5 to 960 x 720, and its
  // target starts at x = -120.
  const QSizeF drawn(frame.width() * scale, frame.height() * scale);
  const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                      drawn.height());
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Mirrored on screen only: the frames the recognition reads are not.
  p.translate(width(), 0);
  p.scale(-1, 1);
  p.drawImage(target, frame);
}

CameraWash::CameraWash(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CameraWash::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void CameraWash::paintEvent(QPaintEvent*) {
  if (opacity_ <= 0) return;
  QPainter p(this);
  p.setOpacity(opacity_);
  p.fillRect(rect(), Qt::white);
}

CameraGuide::CameraGuide(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CameraGuide::setBorderColor(const QColor& color) {
  color_ = color;
  update();
}

void CameraGuide::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The border lies inside the view's bounds, as a layer's border does.
  const double half = kBorder / 2.0;
  QPainterPath path;
  // A pen is centred on its path, so the path moves in by half the border, 1.5, and its radius
  // shrinks to 24.5 to keep the outer edge at 26.
  path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius - half, kRadius - half);
  p.setPen(QPen(color_, kBorder));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace vamsu::host
