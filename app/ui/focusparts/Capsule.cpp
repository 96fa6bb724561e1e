/*
 * Paints a pill that looks like frosted glass over another widget. Each paint draws the shadow,
 * grabs the part of the backdrop under the pill, blurs it, and lays the veil and the edge over it.
 * The blur shrinks the image when sigma is large, runs box passes along rows and columns, and
 * scales the result back. Without a visible backdrop under it, the pill shows the shadow, veil and
 * edge alone.
 */
#include "app/ui/focusparts/Capsule.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// One box pass of radius r along rows (horizontal) or columns, on
// premultiplied ARGB, edges clamped.
void boxPass(QImage& image, int r, bool horizontal) {
  const int w = image.width(), h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  // Each line is copied first, because the averages are written over the same pixels that later
  // windows still need.
  std::vector<quint32> line(static_cast<std::size_t>(length));
  const int span = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < length; ++i) {
      line[static_cast<std::size_t>(i)] =
          horizontal ? reinterpret_cast<const quint32*>(image.constScanLine(l))[i]
                     : reinterpret_cast<const quint32*>(image.constScanLine(i))[l];
    }
    int sum[4] = {0, 0, 0, 0};
    const auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
    // The first window is centred on pixel 0, so the clamp counts the edge pixel r + 1 times.
    for (int i = -r; i <= r; ++i) {
      const quint32 p = at(i);
      for (int c = 0; c < 4; ++c) sum[c] += int((p >> (8 * c)) & 0xff);
    }
    for (int i = 0; i < length; ++i) {
      quint32 out = 0;
      for (int c = 0; c < 4; ++c) out |= quint32(sum[c] / span) << (8 * c);
      if (horizontal) reinterpret_cast<quint32*>(image.scanLine(l))[i] = out;
      else reinterpret_cast<quint32*>(image.scanLine(i))[l] = out;
      // Sliding the window costs one add and one drop, whatever the radius. With r = 1 and values
      // 0, 30, 60 the sums are 30, 90, 150 and the results 10, 30, 50.
      const quint32 add = at(i + r + 1), drop = at(i - r);
      for (int c = 0; c < 4; ++c) sum[c] += int((add >> (8 * c)) & 0xff) - int((drop >> (8 * c)) & 0xff);
    }
  }
}

}  // namespace

Capsule::Capsule(QWidget* backdrop, QWidget* parent) : KitWidget(parent), backdrop_(backdrop) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void Capsule::setBackdrop(QWidget* backdrop) {
  // Asked again on every tick of a running session: a new frosting (a grab
  // of the page and a blur) only for a new backdrop.
  if (backdrop_ == backdrop) return;
  backdrop_ = backdrop;
  update();
}

QImage Capsule::blur(const QImage& image, double sigma) {
  if (image.isNull() || sigma <= 0) return image;
  // A blur this wide loses nothing at a quarter of the size.
  const int reduce = sigma >= 8 ? 4 : 1;
  // At least one pixel is kept each way: a width of 3 over 4 would be 0 and give a null image. The
  // conversion gives boxPass the 32-bit pixels it reads.
  QImage small = image.scaled(std::max(1, image.width() / reduce), std::max(1, image.height() / reduce),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double s = sigma / reduce;
  // Three box passes of this radius give the deviation σ.
  const int r = std::max(1, int(std::lround((std::sqrt(4 * s * s + 1) - 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(small, r, true);
    boxPass(small, r, false);
  }
  return small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Capsule::paintEvent(QPaintEvent*) {
  const AppColors& colors = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 3 left free at the bottom hold the lowest shadow ring, which is shifted down by 3.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
  const double radius = box.height() / 2;
  QPainterPath pill;
  pill.addRoundedRect(box, radius, radius);

  // A soft shadow under the pill.
  for (int i = 3; i >= 1; --i) {
    QColor shade = colors.shadow;
    shade.setAlphaF(shade.alphaF() * 0.25);
    QPainterPath ring;
    ring.addRoundedRect(box.translated(0, i).adjusted(-i * 0.5, 0, i * 0.5, 0), radius, radius);
    p.fillPath(ring, shade);
  }

  if (backdrop_ && backdrop_->isVisible()) {
    // Mapped through the window, so the backdrop must be in the same window but need not be
    // related to the pill. It must not contain the pill, or the grab would paint the pill again
    // from within its own paint.
    const QPoint origin = backdrop_->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    const QRect under = QRect(origin, size()).intersected(backdrop_->rect());
    if (!under.isEmpty()) {
      const QImage shot = backdrop_->grab(under).toImage();
      // The grab is in device pixels, so sigma grows with the ratio: 20 becomes 40 at a ratio of
      // 2.
      frosted_ = blur(shot, kSigma * shot.devicePixelRatio());
      frosted_.setDevicePixelRatio(shot.devicePixelRatio());
      p.save();
      p.setClipPath(pill);
      // Where the pill sticks out past the backdrop, the image starts further in: an origin x of
      // -5 with the grab starting at 0 draws it at 5.
      p.drawImage(QPointF(under.topLeft() - origin), frosted_);
      p.restore();
    }
  }
  QColor veil = colors.surface;
  veil.setAlphaF(0.72);
  p.fillPath(pill, veil);
  QColor edge = colors.line;
  edge.setAlphaF(0.6);
  p.setPen(QPen(edge, 1));
  p.drawPath(pill);
}

}  // namespace vamsu::app
