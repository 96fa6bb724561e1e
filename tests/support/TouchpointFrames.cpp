/*
 * Draws synthetic camera pictures of a printed card and saves sequences of them as PNG files. A
 * frame is built in a fixed order: the background, the card moved and tilted onto it, blur, then
 * grain. The blur and grain steps change the picture in place and read its rows as 32-bit QRgb,
 * which the RGB32 background provides. The busy shapes and the grain have separate seeds, so one
 * can change while the other stays.
 */
#include "tests/support/TouchpointFrames.h"

#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <random>

namespace vamsu::testing {
namespace {

const QColor kCardDark(28, 28, 32);
const QColor kCardLight(240, 240, 235);

QImage background(QSize size, bool busy, quint32 scene) {
  QImage picture(size, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient wall(0, 0, size.width(), size.height());
  wall.setColorAt(0, QColor(200, 190, 175));
  wall.setColorAt(1, QColor(160, 150, 140));
  p.fillRect(picture.rect(), wall);
  if (busy) {
    QRandomGenerator random(scene);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int unit = std::min(size.width(), size.height());
    for (int i = 0; i < 70; ++i) {
      p.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256)));
      // The sides run from 3% to just under 25% of the shorter side: 21.6 to under 180 pixels at
      // 1280x720. The corner lies inside the picture, and what reaches past the right or lower
      // edge is clipped.
      const QRectF shape(random.bounded(size.width()), random.bounded(size.height()),
                         unit * (0.03 + random.bounded(0.22)), unit * (0.03 + random.bounded(0.22)));
      if (i % 2) {
        p.drawEllipse(shape);
      } else {
        p.drawRect(shape);
      }
    }
  }
  return picture;
}

// A separable Gaussian blur of every colour channel.
void blurred(QImage& picture, double sigma) {
  // Three sigmas hold nearly all of the curve: sigma 1.5 gives radius 5 and 11 weights. Sigma must
  // be above zero, as the weights divide by its square.
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  // The weights now add up to 1, which keeps the brightness and lets the sums go back into 0 to
  // 255 without a clamp.
  for (double& k : kernel) k /= sum;
  const int w = picture.width(), h = picture.height();
  std::vector<double> line(static_cast<std::size_t>(std::max(w, h)) * 3);
  const auto pass = [&](bool across) {
    const int lines = across ? h : w, length = across ? w : h;
    for (int l = 0; l < lines; ++l) {
      const auto at = [&](int i) -> QRgb& {
        return across ? reinterpret_cast<QRgb*>(picture.scanLine(l))[i]
                      : reinterpret_cast<QRgb*>(picture.scanLine(i))[l];
      };
      for (int i = 0; i < length; ++i) {
        double r = 0, g = 0, b = 0;
        for (int k = -radius; k <= radius; ++k) {
          // Past an end the edge pixel is repeated, so the borders do not darken.
          const QRgb px = at(std::clamp(i + k, 0, length - 1));
          r += kernel[k + radius] * qRed(px), g += kernel[k + radius] * qGreen(px),
              b += kernel[k + radius] * qBlue(px);
        }
        line[3 * i] = r, line[3 * i + 1] = g, line[3 * i + 2] = b;
      }
      // Written back only once the whole line is computed, because its neighbours still need the
      // old values.
      for (int i = 0; i < length; ++i) {
        at(i) = qRgb(static_cast<int>(std::lround(line[3 * i])), static_cast<int>(std::lround(line[3 * i + 1])),
                     static_cast<int>(std::lround(line[3 * i + 2])));
      }
    }
  };
  pass(true);
  pass(false);
}

void grained(QImage& picture, double sigma, quint32 seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> grain(0, sigma);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      // One draw serves all three channels, so the grain shifts a pixel's brightness rather than
      // adding coloured specks.
      const double n = grain(random);
      const auto add = [n](int v) { return std::clamp(static_cast<int>(std::lround(v + n)), 0, 255); };
      row[x] = qRgb(add(qRed(row[x])), add(qGreen(row[x])), add(qBlue(row[x])));
    }
  }
}

}  // namespace

QImage touchpointCard(int width, bool lightOnDark) {
  const int height = static_cast<int>(std::lround(width * 0.62));
  QImage card(width, height, QImage::Format_ARGB32_Premultiplied);
  card.fill(Qt::transparent);
  QPainter p(&card);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width, height), width * 0.08, width * 0.08);
  p.fillPath(shape, lightOnDark ? kCardDark : kCardLight);
  const QColor ink = lightOnDark ? kCardLight : kCardDark;
  QFont font(QStringLiteral("Inter"));
  font.setWeight(QFont::Bold);
  // In pixels, so the lettering scales with the card whatever the screen's resolution: height 246
  // gives 83.
  font.setPixelSize(static_cast<int>(height * 0.34));
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QStringLiteral("TIRLU"));
  p.setPen(QPen(ink, height * 0.02));
  p.drawLine(QPointF(width * 0.3, height * 0.8), QPointF(width * 0.7, height * 0.8));
  return card;
}

QImage touchpointFrame(const Shot& shot) {
  QImage frame = background(shot.frame, shot.busy, shot.scene);
  if (shot.card) {
    // With the defaults, 0.55 of 720 makes the card 396 pixels wide and 246 high.
    const int shorter = std::min(shot.frame.width(), shot.frame.height());
    const QImage card = touchpointCard(static_cast<int>(std::lround(shot.width * shorter)), shot.lightOnDark);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving before turning keeps the offset along the frame's own axes; drawing from minus half
    // the card's size makes it turn about its centre.
    p.translate(shot.frame.width() / 2.0 + shot.offset.x(), shot.frame.height() / 2.0 + shot.offset.y());
    p.rotate(shot.tilt);
    p.drawImage(QPointF(-card.width() / 2.0, -card.height() / 2.0), card);
  }
  // Grain comes last, since a blur after it would smooth it away.
  if (shot.blur > 0) blurred(frame, shot.blur);
  if (shot.noise > 0) grained(frame, shot.noise, shot.seed);
  return frame;
}

void writeRecording(const QString& folder, const std::vector<std::pair<QImage, int>>& picturesAndMillis) {
  QDir().mkpath(folder);
  int index = 0;
  for (const auto& [picture, millis] : picturesAndMillis) {
    const QString name = millis > 0 ? QStringLiteral("%1@%2.png").arg(index, 5, 10, QLatin1Char('0')).arg(millis)
                                    : QStringLiteral("%1.png").arg(index, 5, 10, QLatin1Char('0'));
    picture.save(QDir(folder).filePath(name));
    ++index;
  }
}

}  // namespace vamsu::testing
