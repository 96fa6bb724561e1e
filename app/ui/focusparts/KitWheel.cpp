/*
 * Turns a column of rows around one fractional position, counted in items. Drags, glides and jumps
 * go through `setPosition`, which keeps the position in range, repaints and reports when the
 * rounded item changes; `setItems` moves it without a report. Letting go between two items, or
 * turning the mouse wheel, starts a glide to a whole item, and the user's scroll is reported as
 * ended once that glide is over. At most one glide callback is pending at a time, in `glideDone_`.
 */
#include "app/ui/focusparts/KitWheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// A snap after the user lets go, and a turn of the mouse wheel.
constexpr int kSnapMs = 160;
constexpr int kNotchMs = 160;

}  // namespace

KitWheel::KitWheel(Spec spec, int start, QWidget* parent)
    : KitWidget(parent),
      spec_(std::move(spec)),
      position_(start),
      selected_(start),
      glide_(this, 0, [this] { glideFrame(); }) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::OpenHandCursor);
  themeChanged();
}

KitWheel::~KitWheel() = default;

// Leaves `glideDone_` in place, so each caller has to settle what becomes of it.
void KitWheel::stopGlide() { glide_.reset(); }

// C++'s remainder keeps the sign of its left side, hence the second step: with 12 items, -1 gives
// (-1 + 12) % 12 = 11. A wheel that does not loop clamps to its ends, and an empty one gives 0.
int KitWheel::index(int item) const {
  if (spec_.count <= 0) return 0;
  if (!spec_.loop) return std::clamp(item, 0, spec_.count - 1);
  return ((item % spec_.count) + spec_.count) % spec_.count;
}

TextStyle KitWheel::rowStyle() const { return spec_.style ? spec_.style(this) : ThemeX::ty(this).body(); }

double KitWheel::rowHeight() const {
  // A style that keeps its size (the time wheel's figures) keeps the extent.
  return spec_.extent * std::max(1.0, rowStyle().scale) * ThemeX::zoom(this);
}

QSize KitWheel::sizeHint() const {
  const double z = ThemeX::zoom(this);
  return {static_cast<int>(std::ceil(spec_.width * z)), static_cast<int>(std::ceil(rowHeight() * spec_.visibleRows))};
}

// Sets the position directly, so `onSelected_` is not called even when a shorter list moves the
// selection: position 9 with 5 items becomes 4.
void KitWheel::setItems(int count, std::function<QString(int)> text) {
  spec_.count = count;
  spec_.text = std::move(text);
  const double p = clampPosition(position_);
  position_ = p;
  selected_ = static_cast<int>(std::lround(p));
  update();
}

void KitWheel::setColumnWidth(double width) {
  if (width == spec_.width) return;
  spec_.width = width;
  themeChanged();
}

void KitWheel::themeChanged() {
  setFixedSize(sizeHint());
  update();
}

// A looping wheel has no bounds, so turning past the last item carries on in the same direction.
// An empty one returns early because `std::clamp` needs an upper bound that is not below the lower
// one.
double KitWheel::clampPosition(double p) const {
  if (spec_.loop || spec_.count <= 0) return p;
  return std::clamp(p, 0.0, static_cast<double>(spec_.count - 1));
}

void KitWheel::setPosition(double p) {
  p = clampPosition(p);
  if (p == position_) return;
  position_ = p;
  // The selection changes halfway between rows: 2.4 rounds to 2, 2.5 to 3.
  const int item = static_cast<int>(std::lround(p));
  update();
  if (item != selected_) {
    // Stored before the callback, which may read `selected()`.
    selected_ = item;
    if (onSelected_) onSelected_(item);
  }
}

void KitWheel::jumpTo(int item) {
  stopGlide();
  glideDone_ = {};
  setPosition(item);
}

// A glide that is replaced still ends: its `done` runs before the new one
// starts, so a count of glides in progress never stays up.
void KitWheel::glideTo(int item, int ms, std::function<void()> done) {
  stopGlide();
  if (auto replaced = std::exchange(glideDone_, {})) replaced();
  glideFrom_ = position_;
  glideTo_ = clampPosition(item);
  glideDone_ = std::move(done);
  // The start was taken from the current position, so a glide that replaces another goes on from
  // where the wheel stands, without a jump.
  glide_.start(ms);
}

// The last frame uses `glideTo_` itself instead of the curve's value, so the wheel rests on an
// exact whole number, which `settle` compares against.
void KitWheel::glideFrame() {
  const bool last = !glide_.running();
  const double t = glide_.progress();
  setPosition(last ? glideTo_ : glideFrom_ + (glideTo_ - glideFrom_) * TimingCurve::easeOutCubic().at(t));
  if (last) {
    // Emptied before the call, so a `done` that starts another glide keeps the callback it sets
    // there.
    if (auto done = std::exchange(glideDone_, {})) done();
  }
}

// Rounds to the nearest item: 3.4 glides back to 3. A wheel already on a whole item ends the
// scroll at once, so a plain click also gives an end notice.
void KitWheel::settle() {
  const int target = static_cast<int>(std::lround(position_));
  const auto end = [this] {
    if (!userScroll_) return;
    userScroll_ = false;
    if (onScrollEnd_) onScrollEnd_();
  };
  if (target == position_) {
    end();
    return;
  }
  glideTo(target, kSnapMs, end);
}

void KitWheel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The halted glide's `done` runs before `userScroll_` is set again, so an earlier scroll is
  // reported as ended before this drag begins.
  if (gliding()) {
    stopGlide();
    if (auto done = std::exchange(glideDone_, {})) done();
  }
  dragging_ = true;
  userScroll_ = true;
  dragStartY_ = event->position().y();
  dragStartPosition_ = position_;
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void KitWheel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Moving down lowers the position: with rows of 40, a drag of 60 down from item 5 gives 5 - 1.5
  // = 3.5.
  setPosition(dragStartPosition_ - (event->position().y() - dragStartY_) / rowHeight());
}

void KitWheel::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  settle();
}

void KitWheel::wheelEvent(QWheelEvent* event) {
  // One notch is 120, and turning up goes to lower items: a delta of -240 gives two steps forward.
  const int steps = -event->angleDelta().y() / 120;
  if (steps == 0) return;
  event->accept();
  // A notch during the glide of the last one continues the same scroll.
  if (gliding() && userScroll_) glideDone_ = {};
  userScroll_ = true;
  // Counts from the running glide's target, so quick notches add up: a notch on the way from 5 to
  // 6 aims at 7. A target past the ends is clamped in `glideTo`.
  const int from = gliding() ? static_cast<int>(std::lround(glideTo_)) : selected_;
  glideTo(from + steps, kNotchMs, [this] {
    if (!userScroll_) return;
    userScroll_ = false;
    if (onScrollEnd_) onScrollEnd_();
  });
}

void KitWheel::paintEvent(QPaintEvent*) {
  if (spec_.count <= 0) return;
  const double z = ThemeX::zoom(this);
  const double row = rowHeight();
  const double centre = height() / 2.0;
  TextStyle style = rowStyle();
  style = style.withScale(style.scale * z);
  const QColor color = style.color.value_or(ThemeX::c(this).text);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One row more than half the visible ones, for rows partly in view: with 5 visible and position
  // 4, items 1 to 7 are drawn.
  const int half = spec_.visibleRows / 2 + 1;
  const int first = static_cast<int>(std::floor(position_)) - half;
  const int last = static_cast<int>(std::ceil(position_)) + half;
  for (int item = first; item <= last; ++item) {
    if (!spec_.loop && (item < 0 || item >= spec_.count)) continue;
    const double offset = item - position_;
    // The wheel's curve: rows away from the middle lean back and shrink.
    const double angle = std::clamp(offset * row / (height() / 2.0), -1.4, 1.4);
    // In a wheel 200 high with rows of 40, the next row has angle 0.4, so it lies about 39 below
    // the middle and is squashed to 0.92.
    const double y = centre + std::sin(angle) * height() / 2.0;
    const double squash = std::max(std::cos(angle), 0.05);
    const double distance = std::abs(offset);
    // Rows fade out towards both edges: fully visible from 30 % to 70 %.
    const double edge = std::clamp(std::min(y, height() - y) / (0.3 * height()), 0.0, 1.0);
    p.save();
    p.setOpacity((distance < 0.5 ? 1.0 : 0.5) * (spec_.fade ? edge : 1.0));
    // Moving first puts the origin at the row's middle, so the squash leaves that middle in place.
    p.translate(0, y);
    p.scale(1, squash);
    const QString text = spec_.text ? spec_.text(index(item)) : QString::number(index(item));
    const KitText::Block block = KitText::layout(text, style, width(), 1);
    KitText::draw(p, QPointF(0, -block.height / 2), width(), block, style, spec_.align, color);
    p.restore();
  }
}

}  // namespace vamsu::app
