#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <string>

#include "RecordingDevice.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/tree/TreeColors.h"

namespace paint_test {

using vamsu::app::tree::lerp;
using vamsu::app::tree::qcolorOf;
using vamsu::app::tree::rgbaOf;

inline QColor mixed(const QColor& a, const QColor& b, double t) { return qcolorOf(lerp(rgbaOf(a), rgbaOf(b), t)); }

// Equal to within one step of 8 bits per channel.
inline bool near(const QColor& a, const QColor& b, int tolerance = 1) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline int countColour(const std::vector<Drawn>& items, const QColor& colour, Drawn::Kind kind = Drawn::Fill) {
  int n = 0;
  for (const Drawn& d : items) {
    if (d.kind == kind && d.brush.style() != Qt::RadialGradientPattern && near(d.colour(), colour)) ++n;
  }
  return n;
}

// Fills of one colour whatever their alpha.
inline int countRgb(const std::vector<Drawn>& items, const QColor& colour) {
  int n = 0;
  for (const Drawn& d : items) {
    if (d.kind == Drawn::Fill && d.brush.style() == Qt::SolidPattern && d.colour().rgb() == colour.rgb()) ++n;
  }
  return n;
}

// Largest channel difference between two images of one size.
inline int largestDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                        std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
  }
  return worst;
}

}  // namespace paint_test
