#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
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

// How two paintings of one picture through different fills agree. A single
// shape's edge stays within 4 levels of QPainter's, but where shapes overlap
// at their edges the coverage differences add up; away from every edge (a
// pixel whose neighbours in `a` are within `kEdge` of each other) nothing
// may add up.
struct Agreement {
  int flatWorst = 0;      // largest difference away from edges
  int edgeWorst = 0;      // largest difference on an edge
  double edgeShare = 0;   // share of the picture's pixels on an edge beyond 4
};

inline Agreement agreement(const QImage& a, const QImage& b) {
  constexpr int kEdge = 8;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  const auto channel = [](QRgb p, int c) {
    switch (c) {
      case 0: return qRed(p);
      case 1: return qGreen(p);
      case 2: return qBlue(p);
      default: return qAlpha(p);
    }
  };
  Agreement out;
  long beyond = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      int spread = 0;
      int difference = 0;
      for (int c = 0; c < 4; ++c) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int r = std::clamp(row + dy, 0, x.height() - 1);
          const auto* line = reinterpret_cast<const QRgb*>(x.constScanLine(r));
          for (int dx = -1; dx <= 1; ++dx) {
            const int v = channel(line[std::clamp(col + dx, 0, x.width() - 1)], c);
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
        spread = std::max(spread, high - low);
        const auto* line = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        difference = std::max(difference, std::abs(channel(line[col], c) - channel(q[col], c)));
      }
      if (spread <= kEdge) {
        out.flatWorst = std::max(out.flatWorst, difference);
      } else {
        out.edgeWorst = std::max(out.edgeWorst, difference);
        if (difference > 4) ++beyond;
      }
    }
  }
  out.edgeShare = static_cast<double>(beyond) / std::max(1, x.width() * x.height());
  return out;
}

}  // namespace paint_test
