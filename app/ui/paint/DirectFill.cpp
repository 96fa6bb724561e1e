#include "app/ui/paint/DirectFill.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Lays `colour` (premultiplied) over `count` pixels as QPainter's
// source-over does, each at its coverage out of 255: the running sum of the
// cells up to it, which are left zeroed. The colour scaled by the coverage
// goes on top of the pixel scaled by what that leaves uncovered; a fully
// covered pixel or an uncovered one gives what storing the colour or
// leaving the pixel gives, so no pixel needs a branch of its own.
//
// `reach` (at least `count`) is how many cells and pixels from the first
// may be read and written: past the last covered one the cells are zero or
// bring the sum back to nothing, so laying them leaves their pixels as
// they are, and the last few pixels are laid four at a time too when the
// reach allows.
void layRow(float* cells, quint32* pixels, int count, int reach, quint32 colour) {
  int x = 0;
  float sum = 0;
#ifdef __SSE2__
  if (const int whole = (count + 3) & ~3; whole <= reach) count = whole;
  __m128 carry = _mm_setzero_ps();
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 scale = _mm_set1_ps(255.0f);
  const __m128 halfLevel = _mm_set1_ps(0.5f);
  const __m128 zero = _mm_setzero_ps();
  const __m128i source = _mm_set1_epi32(static_cast<int>(colour));
  const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
  const __m128i half = _mm_set1_epi16(0x80);
  const __m128i full = _mm_set1_epi32(255);
  // x × a / 255 on every channel of four pixels, rounded as byteMul rounds;
  // `a` holds each pixel's factor in both 16-bit halves of its lane.
  const auto mul = [&](__m128i four, __m128i a) {
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(four, lowBytes), a);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(four, 8), a);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    return _mm_or_si128(_mm_andnot_si128(lowBytes, ag), rb);
  };
  // Inside a shape and outside it, between the cells an edge crosses, the
  // coverage stays whole or nothing: an opaque colour is stored there and
  // nothing is laid at all.
  const bool opaque = qAlpha(colour) == 255;
  int level = 0;  // of the pixels before the four: 0 none, 1 whole, else some
  for (; x + 4 <= count; x += 4) {
    if (level != 2 && _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(cells + x), zero)) == 0) {
      if (level == 0) continue;
      if (opaque) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), source);
        continue;
      }
    }
    // The running sum of four cells: each plus its left neighbour, then
    // plus the pair two to the left, then plus all cells before the four.
    __m128 v = _mm_loadu_ps(cells + x);
    v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
    v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
    v = _mm_add_ps(v, carry);
    carry = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    _mm_storeu_ps(cells + x, zero);
    // As the coverage rounds: a sum a hair under 1 is still whole.
    const float last = std::min(std::fabs(_mm_cvtss_f32(carry)), 1.0f) * 255.0f + 0.5f;
    level = last >= 255.0f ? 1 : (last < 1.0f ? 0 : 2);
    const __m128 levels = _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_andnot_ps(sign, v), one), scale), halfLevel);
    __m128i a = _mm_cvttps_epi32(levels);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i laid = mul(source, a);
    __m128i rest = _mm_sub_epi32(full, _mm_srli_epi32(laid, 24));
    rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
    auto* at = reinterpret_cast<__m128i*>(pixels + x);
    _mm_storeu_si128(at, _mm_add_epi32(laid, mul(_mm_loadu_si128(at), rest)));
  }
  sum = _mm_cvtss_f32(carry);
#endif
  for (; x < count; ++x) {
    sum += cells[x];
    cells[x] = 0;
    const auto coverage = static_cast<quint32>(std::min(std::fabs(sum), 1.0f) * 255.0f + 0.5f);
    const quint32 laid = byteMul(colour, coverage);
    pixels[x] = laid + byteMul(pixels[x], 255 - qAlpha(laid));
  }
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

// floor and ceil of a coordinate that is never negative: a conversion that
// truncates instead of the library's calls, which without SSE4.1 cost a
// dozen instructions each and are taken several times for every row an
// edge crosses.
inline int floorOf(float v) { return static_cast<int>(v); }
inline int ceilOf(float v) {
  const int i = static_cast<int>(v);
  return i + (static_cast<float>(i) < v ? 1 : 0);
}

// What a fill works in, kept between fills on each thread.
struct Scratch {
  std::vector<QPointF> mapped;  // the corners in device coordinates
  Cells cells;
};

Scratch& scratchOfThread() {
  thread_local Scratch scratch;
  return scratch;
}

// Adds the line from (ax, ay) to (bx, by), in cell coordinates (never
// negative: they are taken from the shape's own top left corner), to rows
// [0, height): the area to its right in each cell it crosses, signed by its
// direction, and a step after it.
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
  const int top = floorOf(ay);
  const int bottom = std::min(height, ceilOf(by));
  for (int y = top; y < bottom; ++y) {
    float* row = cells.area.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const float dy = std::min(static_cast<float>(y + 1), by) - std::max(static_cast<float>(y), ay);
    // Rounding as x steps down the rows may not take it below 0.
    const float next = std::max(x + dxdy * dy, 0.0f);
    const float d = dy * dir;
    const float left = std::min(x, next);
    const float right = std::max(x, next);
    const int l = floorOf(left);
    const int r = ceilOf(right);
    const float leftFloor = static_cast<float>(l);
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
      const float rf = right - static_cast<float>(r) + 1;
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
  if (!readyNow()) return false;
  const QTransform t = toWorld * worldToDevice_;
  if (!t.isAffine()) return false;
  return fillOnDevice(points, ends, polygons, t, colour);
}

bool DirectFill::fillOnDevice(const QPointF* points, const int* ends, int polygons, const QTransform& t,
                              QRgb colour, int rowLimit) {
  const int count = polygons > 0 ? ends[polygons - 1] : 0;
  if (count < 3) return false;
  // One look-up of the thread's scratch space: in a shared library every
  // use of a thread-local variable is a call.
  Scratch& scratch = scratchOfThread();
  std::vector<QPointF>& mapped = scratch.mapped;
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

  Cells& cells = scratch.cells;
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

  for (int y = 0; y < height; ++y) {
    const int from = cells.first[y];
    // The cell past the right edge only brings the sum back to nothing.
    const int to = std::min(cells.last[y], width - 2);
    if (to < from) continue;
    float* row = cells.area.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (y0 + y >= rowLimit) {
      // Each row's coverage is its own: the rows above are laid as if the
      // shape ended here.
      std::fill(row + from, row + width, 0.0f);
      continue;
    }
    auto* line = reinterpret_cast<quint32*>(bits_ + static_cast<qsizetype>(y0 + y) * stride_) + x0;
    layRow(row + from, line + from, to - from + 1, std::min(width, clip_.right() - x0 + 1) - from, colour);
    row[width - 1] = 0;
  }
  return true;
}

bool DirectFill::line(QPointF from, QPointF to, double width, const QTransform& toWorld, QRgb colour) {
  if (!readyNow()) return false;
  const QTransform t = toWorld * worldToDevice_;
  if (!t.isAffine()) return false;
  return lineOnDevice(from, to, width, t, colour);
}

bool DirectFill::lineOnDevice(QPointF from, QPointF to, double width, const QTransform& t, QRgb colour) {
  // Only under a transform that keeps shapes (turns and scales alike in
  // every direction) is the pen's width on the device one number; a leaf
  // squeezed while it opens is left to the outline of its stroke.
  const double across = t.m11() * t.m11() + t.m12() * t.m12();
  const double down = t.m21() * t.m21() + t.m22() * t.m22();
  const double skew = t.m11() * t.m21() + t.m12() * t.m22();
  if (std::abs(across - down) > 1e-9 * across || std::abs(skew) > 1e-9 * across) return false;
  const double ink = width * std::sqrt(across);
  if (!(ink > 0) || ink > 1) return false;
  double x1 = t.m11() * from.x() + t.m21() * from.y() + t.dx();
  double y1 = t.m12() * from.x() + t.m22() * from.y() + t.dy();
  double x2 = t.m11() * to.x() + t.m21() * to.y() + t.dx();
  double y2 = t.m12() * to.x() + t.m22() * to.y() + t.dy();
  // Every pixel the line may touch, a pixel beyond its capped ends, must be
  // in the clip.
  const QPoint low(static_cast<int>(std::floor(std::min(x1, x2))), static_cast<int>(std::floor(std::min(y1, y2))));
  const QPoint high(static_cast<int>(std::ceil(std::max(x1, x2))), static_cast<int>(std::ceil(std::max(y1, y2))));
  const QRect reach(low - QPoint(2, 2), high + QPoint(2, 2));
  if (!clip_.contains(reach)) return false;
  // The line walks its longer axis pixel by pixel and shares each step's
  // ink between the two pixels across it that its centre falls between.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  // A line without length is a dot to QPainter.
  if (x1 == x2) return false;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double slope = (y2 - y1) / (x2 - x1);
  // The round caps reach half a pixel past either end. Each step's centre
  // is where QPainter's raster engine puts it: the line's height at the
  // pixel edge nearest the start's, moved half a pixel up.
  const double start = x1 - 0.5;
  const double end = x2 + 0.5;
  const int first = static_cast<int>(std::floor(start));
  const int last = static_cast<int>(std::floor(end));
  double centre = y1 - 0.5 - (x1 - std::floor(x1)) * slope;
  const quint32 inked = byteMul(colour, static_cast<quint32>(std::lround(255 * ink)));
  // Along the line a pixel is one step in x, across it one row (and the
  // other way round for a steep line).
  const qsizetype alongStep = steep ? stride_ : 4;
  const qsizetype acrossStep = steep ? 4 : stride_;
  const auto lay = [inked](uchar* at, quint32 coverage) {
    auto* pixel = reinterpret_cast<quint32*>(at);
    const quint32 laid = byteMul(inked, coverage);
    *pixel = laid + byteMul(*pixel, 255 - qAlpha(laid));
  };
  // The centre in 1/65536 pixel: its whole part is the row, the next eight
  // bits the share of ink that falls below (positive: the line keeps two
  // pixels inside the clip).
  qint64 at16 = std::llround(centre * 65536);
  const qint64 step16 = std::llround(slope * 65536);
  for (int c = first; c <= last; ++c, at16 += step16) {
    const int row = static_cast<int>(at16 >> 16);
    const auto below = static_cast<quint32>((at16 >> 8) & 0xff);
    uchar* pixel = bits_ + c * alongStep + row * acrossStep;
    if (c > first && c < last) {
      lay(pixel, 255 - below);
      lay(pixel + acrossStep, below);
      continue;
    }
    // The two end pixels carry the share of their column the capped line
    // covers.
    const double share = std::min(end, c + 1.0) - std::max(start, static_cast<double>(c));
    const auto part = static_cast<quint32>(share * 256);
    lay(pixel, (255 - below) * part >> 8);
    lay(pixel + acrossStep, below * part >> 8);
  }
  return true;
}

namespace {
thread_local DirectScope* innermost = nullptr;
}  // namespace

DirectScope::DirectScope(QPainter& canvas) : canvas_(canvas), fill_(canvas), outer_(innermost) { innermost = this; }

DirectScope::~DirectScope() { innermost = outer_; }

namespace {

bool& directOn() {
  static bool on = qEnvironmentVariable("TIRLU_DIRECT_FILL") != QLatin1String("0");
  return on;
}

}  // namespace

bool DirectScope::enabled() { return directOn(); }

void DirectScope::setEnabled(bool on) { directOn() = on; }

DirectFill* DirectScope::of(QPainter& canvas) {
  if (!directOn()) return nullptr;
  for (DirectScope* scope = innermost; scope; scope = scope->outer_) {
    if (&scope->canvas_ != &canvas) continue;
    return scope->fill_.readyNow() ? &scope->fill_ : nullptr;
  }
  return nullptr;
}

}  // namespace vamsu::app
