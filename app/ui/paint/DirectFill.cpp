#include "app/ui/paint/DirectFill.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vamsu::app {
namespace {

constexpr double kMostCells = 1 << 20;

// x × a / 255 on each of the four channels at once, rounded as QPainter
// rounds it.
inline quint32 byteMul(quint32 x, quint32 a) {
  quint32 t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = x + ((x >> 8) & 0xff00ff) + 0x800080;
  x &= 0xff00ff00;
  return x | t;
}

// The signed area each edge leaves in the cells of its rows; summed along
// a row they give every pixel's coverage. Kept between fills and left
// zeroed by each, so a fill clears only the cells it touched.
struct Cells {
  std::vector<float> area;
  std::vector<int> first;  // per row: the first and last cell touched
  std::vector<int> last;

  void fit(int width, int height) {
    const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (area.size() < need) area.resize(need, 0.0f);
    if (first.size() < static_cast<std::size_t>(height)) {
      first.resize(height);
      last.resize(height);
    }
    std::fill_n(first.begin(), height, width);
    std::fill_n(last.begin(), height, -1);
  }
};

// Adds the line from (ax, ay) to (bx, by), in cell coordinates, to rows
// [0, height): the area to its right in each cell it crosses, signed by
// its direction, and a step after it.
void addLine(Cells& cells, int width, int height, float ax, float ay, float bx, float by) {
  if (ay == by) return;
  float dir = 1;
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
    dir = -1;
  }
  const float dxdy = (bx - ax) / (by - ay);
  float x = ax;
  const int top = std::max(0, static_cast<int>(ay));
  const int bottom = std::min(height, static_cast<int>(std::ceil(by)));
  if (ay < 0) x -= ay * dxdy;
  for (int y = top; y < bottom; ++y) {
    float* row = cells.area.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const float dy = std::min(static_cast<float>(y + 1), by) - std::max(static_cast<float>(y), ay);
    const float next = x + dxdy * dy;
    const float d = dy * dir;
    const float left = std::min(x, next);
    const float right = std::max(x, next);
    const float leftFloor = std::floor(left);
    const int l = static_cast<int>(leftFloor);
    const float rightCeil = std::ceil(right);
    const int r = static_cast<int>(rightCeil);
    int lastCell;
    if (r <= l + 1) {
      // Within one cell: the part right of the line's middle.
      const float mid = 0.5f * (x + next) - leftFloor;
      row[l] += d - d * mid;
      row[l + 1] += d * mid;
      lastCell = l + 1;
    } else {
      const float s = 1.0f / (right - left);
      const float lf = left - leftFloor;
      const float a0 = 0.5f * s * (1 - lf) * (1 - lf);
      const float rf = right - rightCeil + 1;
      const float am = 0.5f * s * rf * rf;
      row[l] += d * a0;
      if (r == l + 2) {
        row[l + 1] += d * (1 - a0 - am);
      } else {
        const float a1 = s * (1.5f - lf);
        row[l + 1] += d * (a1 - a0);
        for (int xi = l + 2; xi < r - 1; ++xi) row[xi] += d * s;
        const float a2 = a1 + static_cast<float>(r - l - 3) * s;
        row[r - 1] += d * (1 - a2 - am);
      }
      row[r] += d * am;
      lastCell = r;
    }
    cells.first[y] = std::min(cells.first[y], l);
    cells.last[y] = std::max(cells.last[y], lastCell);
    x = next;
  }
}

}  // namespace

DirectFill::DirectFill(QPainter& canvas) : canvas_(&canvas) {
  QPaintEngine* engine = canvas.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  auto* image = static_cast<QImage*>(device);
  // An opaque image keeps its alpha at 255 under source-over, so the same
  // arithmetic serves both.
  if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32) return;
  const QRegion system = engine->systemClip();
  QRect clip = image->rect();
  if (!system.isEmpty()) {
    if (system.rectCount() != 1) return;
    clip &= system.boundingRect();
  }
  bool invertible = false;
  const QTransform fromWorld = canvas.worldTransform().inverted(&invertible);
  if (!invertible || !canvas.deviceTransform().isAffine()) return;
  worldToDevice_ = fromWorld * canvas.deviceTransform();
  clip_ = clip;
  image_ = image;
  // Taken once, and without detaching: the raster engine draws into the
  // buffer the image had when the painter began, and so must this (every
  // scanLine() would also ask the image whether to detach).
  bits_ = const_cast<uchar*>(image->constBits());
  stride_ = image->bytesPerLine();
}

bool DirectFill::readyNow() const {
  return image_ && !canvas_->hasClipping() && canvas_->opacity() == 1.0 &&
         canvas_->compositionMode() == QPainter::CompositionMode_SourceOver &&
         canvas_->testRenderHint(QPainter::Antialiasing);
}

bool DirectFill::fill(const QPointF* points, int count, const QTransform& toWorld, QRgb colour) {
  return fill(points, &count, 1, toWorld, colour);
}

bool DirectFill::fill(const QPointF* points, const int* ends, int polygons, const QTransform& toWorld,
                      QRgb colour) {
  const int count = polygons > 0 ? ends[polygons - 1] : 0;
  if (count < 3 || !readyNow()) return false;
  const QTransform t = toWorld * worldToDevice_;
  if (!t.isAffine()) return false;
  thread_local std::vector<QPointF> mapped;
  mapped.resize(static_cast<std::size_t>(count));
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int i = 0; i < count; ++i) {
    const double x = t.m11() * points[i].x() + t.m21() * points[i].y() + t.dx();
    const double y = t.m12() * points[i].x() + t.m22() * points[i].y() + t.dy();
    mapped[i] = QPointF(x, y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Large shapes cost QPainter little beside their pixels, and keep the
  // cells this keeps small (at most a million, 4 MB).
  if (!((maxX - minX + 3) * (maxY - minY + 1) < kMostCells)) return false;
  const int x0 = static_cast<int>(std::floor(minX));
  const int y0 = static_cast<int>(std::floor(minY));
  const int x1 = static_cast<int>(std::ceil(maxX));
  const int y1 = static_cast<int>(std::ceil(maxY));
  // Every covered pixel, and the cell past the right edge, must lie in the
  // clip: nothing here cuts a shape.
  if (x0 < clip_.left() || y0 < clip_.top() || x1 > clip_.right() || y1 > clip_.bottom() + 1) return false;
  const int width = x1 - x0 + 2;
  const int height = y1 - y0;
  if (height <= 0) return true;

  thread_local Cells cells;
  cells.fit(width, height);
  int start = 0;
  for (int k = 0; k < polygons; ++k) {
    const int end = ends[k];
    for (int i = start; i < end; ++i) {
      const QPointF& a = mapped[i];
      const QPointF& b = mapped[i + 1 < end ? i + 1 : start];
      addLine(cells, width, height, static_cast<float>(a.x() - x0), static_cast<float>(a.y() - y0),
              static_cast<float>(b.x() - x0), static_cast<float>(b.y() - y0));
    }
    start = end;
  }

  const quint32 source = colour;
  const bool opaque = qAlpha(colour) == 255;
  for (int y = 0; y < height; ++y) {
    const int from = cells.first[y];
    const int to = cells.last[y];
    if (to < from) continue;
    float* row = cells.area.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    auto* line = reinterpret_cast<quint32*>(bits_ + static_cast<qsizetype>(y0 + y) * stride_) + x0;
    float sum = 0;
    quint32 coverage = 0;
    quint32 laid = 0;
    for (int x = from; x <= to; ++x) {
      // Only the cells an edge crosses change the sum; between them the
      // coverage, and the colour laid, stay as they are.
      if (const float cell = row[x]; cell != 0) {
        row[x] = 0;
        sum += cell;
        coverage = static_cast<quint32>(std::min(std::fabs(sum), 1.0f) * 255.0f + 0.5f);
        laid = coverage == 255 ? source : byteMul(source, coverage);
      }
      // The cell past the right edge only brings the sum back to nothing.
      if (coverage == 0 || x == width - 1) continue;
      if (coverage == 255 && opaque) {
        line[x] = source;
      } else {
        line[x] = laid + byteMul(line[x], 255 - qAlpha(laid));
      }
    }
  }
  return true;
}

namespace {
thread_local DirectScope* innermost = nullptr;
}  // namespace

DirectScope::DirectScope(QPainter& canvas) : canvas_(canvas), fill_(canvas), outer_(innermost) { innermost = this; }

DirectScope::~DirectScope() { innermost = outer_; }

DirectFill* DirectScope::of(QPainter& canvas) {
  for (DirectScope* scope = innermost; scope; scope = scope->outer_) {
    if (&scope->canvas_ != &canvas) continue;
    return scope->fill_.readyNow() ? &scope->fill_ : nullptr;
  }
  return nullptr;
}

}  // namespace vamsu::app
