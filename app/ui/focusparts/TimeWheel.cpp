/*
 * Picks a duration with an hour and a minute wheel, or with one minute wheel over a given range. A
 * turn by the user goes from the wheel through `picked` to the callback; `setValue` goes the other
 * way and glides the wheels, while `glides_` holds back reports of the items they pass. `told_` is
 * the value last reported or set, and stops repeats in both directions. `sizeHint`, `place` and
 * `paintEvent` each add up the same columns, gaps and units, so a change of spacing belongs in all
 * three.
 */
#include "app/ui/focusparts/TimeWheel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

using Minutes = std::chrono::minutes;

QString hoursUnit() { return tr4("uur", "hours", "h", "Std."); }
QString minutesUnit() { return tr4("min", "min", "min", "Min."); }

// The numbers: the clock's face at 0.62 of the extent, regular, never
// scaled with the text.
TextStyle numberStyle(const QWidget* w, double extent) {
  // The fixed scale of 1 also keeps the wheels' row height at the bare extent, which the selection
  // band and the height of five rows count on.
  TextStyle s = ThemeX::ty(w).clock();
  s.size = 0.62 * extent;
  s.height = 1.1;
  s.weight = 400;
  s.letterSpacing = -0.5;
  s.tabular = true;
  s.scale = 1;
  s.color = ThemeX::c(w).text;
  return s;
}

// The units follow the text scale up to 1.3.
TextStyle unitStyle(const QWidget* w) {
  TextStyle s = ThemeX::ty(w).body().withWeight(600);
  s.scale = std::min(ThemeX::textScale(w), 1.3);
  s.color = ThemeX::c(w).text;
  return s;
}

// Never negative for a positive `n`: -1 with 12 gives 11.
int floorMod(int a, int n) { return ((a % n) + n) % n; }

}  // namespace

// Drops the seconds, then rounds to the nearest five: 7 gives floor(9 / 5) = 1, so 5 minutes, and
// 8 gives 10. The upper limit of 775 is 12 hours 55, the most the two wheels can show.
Minutes TimeWheel::clamp(std::chrono::seconds value) {
  const auto m = static_cast<int>(std::chrono::floor<Minutes>(value).count());
  const int grid = 5 * static_cast<int>(std::floor((m + 2) / 5.0));
  return Minutes(std::clamp(grid, 5, 775));
}

// Takes the shorter way round, and forward on a tie. With 12 items, 11 to 1 gives d = 2 and target
// 13, which shows the same item as 1; 1 to 11 gives d = 10 and target -1.
int TimeWheel::loopTarget(int current, int target, int count) {
  const int d = floorMod(target - current, count);
  return d <= count / 2 ? current + d : current + d - count;
}

TimeWheel::TimeWheel(std::chrono::seconds value, Changed onChanged, double extent, std::optional<Range> only,
                     QWidget* parent)
    : KitWidget(parent), only_(only), onChanged_(std::move(onChanged)), extent_(extent) {
  const auto style = [this](const QWidget*) { return numberStyle(this, extent_); };
  const auto digits = [](int i) { return QString::number(i); };
  if (!only_) {
    const int m = static_cast<int>(clamp(value).count());
    // Holds the clamped start value, so building the picker reports nothing, even where clamping
    // changed the value.
    told_ = Minutes(m);
    hours_ = m / 60;
    minutes_ = m % 60;
    // Width 0 is a placeholder; `place` measures the real one through `themeChanged` at the end of
    // this constructor.
    hourWheel_ = new KitWheel({.count = 13, .extent = extent_, .width = 0, .text = digits, .style = style}, hours_, this);
    minuteWheel_ = new KitWheel({.count = 12, .loop = true, .extent = extent_, .width = 0,
                                 .text = [](int i) { return QString::number(i * 5); }, .style = style},
                                minutes_ / 5, this);
    hourWheel_->onSelected([this](int i) {
      hours_ = std::clamp(i, 0, 12);
      picked();
    });
    // The looping wheel's item can run past its ends, so it is wrapped first: item 13 becomes 1,
    // which is 5 minutes.
    minuteWheel_->onSelected([this](int i) {
      minutes_ = floorMod(i, 12) * 5;
      picked();
    });
    minuteWheel_->onScrollEnd([this] { settled(); });
    hourWheel_->onScrollEnd([this] { settled(); });
  } else {
    const int m = clampOnly(value);
    minutes_ = m;
    told_ = Minutes(m);
    const int lo = only_->lo;
    // Item 0 stands for the range's lower end: with `lo` 10, a value of 25 starts at item 15.
    minuteWheel_ = new KitWheel({.count = only_->hi - lo + 1, .extent = extent_, .width = 0,
                                 .text = [lo](int i) { return QString::number(lo + i); }, .style = style},
                                m - lo, this);
    minuteWheel_->onSelected([this](int i) {
      minutes_ = only_->lo + std::clamp(i, 0, only_->hi - only_->lo);
      picked();
    });
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  themeChanged();
  announce();
}

int TimeWheel::clampOnly(std::chrono::seconds value) const {
  const auto m = static_cast<int>(std::chrono::floor<Minutes>(value).count());
  return std::clamp(m, only_->lo, only_->hi);
}

// The accessible name follows every item, but reports wait until no glide from `glide` is running.
// Without a range, 0:00 is told as 5 minutes although the wheels still stand at 0.
void TimeWheel::picked() {
  announce();
  if (glides_ > 0) return;
  const Minutes d(only_ ? minutes_ : std::max(hours_ * 60 + minutes_, 5));
  if (d == told_) return;
  told_ = d;
  if (onChanged_) onChanged_(d);
}

// The glide back to 5 minutes waits for the scroll's end notice to finish.
void TimeWheel::settled() {
  if (only_ || glides_ > 0) return;
  // The minutes go in steps of five, so only 0:00 comes below this limit.
  if (hours_ * 60 + minutes_ >= 5) return;
  minutes_ = 5;
  announce();
  // With `this` as the context, the queued call is dropped if the picker is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { glide(minuteWheel_, minutes_ / 5, true); }, Qt::QueuedConnection);
}

void TimeWheel::glide(KitWheel* wheel, int target, bool loop) {
  if (!wheel) return;
  const int current = wheel->selected();
  if (loop) target = loopTarget(current, target);
  if (target == current) return;
  // Counted before `glideTo`, which may first run the replaced glide's callback: the count goes 1,
  // 2, 1 and doesn't touch 0 in between. The wheel runs the callback after its last move, so that
  // item is still held back too.
  ++glides_;
  wheel->glideTo(target, kGlideMs, [this] { --glides_; });
}

void TimeWheel::setValue(std::chrono::seconds value) {
  if (!only_) {
    const int m = static_cast<int>(clamp(value).count());
    // Setting back the value just reported leaves the wheels alone, so an owner may echo each
    // change. For a new value `told_` is updated before the glides, and `onChanged_` is not
    // called.
    if (Minutes(m) == told_) return;
    told_ = Minutes(m);
    hours_ = m / 60;
    minutes_ = m % 60;
    glide(hourWheel_, hours_, false);
    glide(minuteWheel_, minutes_ / 5, true);
  } else {
    const int m = clampOnly(value);
    if (Minutes(m) == told_) return;
    told_ = Minutes(m);
    minutes_ = m;
    glide(minuteWheel_, m - only_->lo, false);
  }
  announce();
}

void TimeWheel::announce() {
  setAccessibleName(fmtMinutes(hours_ * 60 + minutes_));
}

double TimeWheel::columnWidth() const {
  // The figures are tabular, so "00" is as wide as any two-digit number.
  return std::ceil(KitText::naturalWidth(QStringLiteral("00"), numberStyle(this, extent_))) + 6;
}

double TimeWheel::unitWidth(const QString& unit) const {
  return std::ceil(KitText::naturalWidth(unit, unitStyle(this))) + 2;
}

QSize TimeWheel::sizeHint() const {
  const double e = extent_;
  const double col = columnWidth();
  double row = col + std::round(0.16 * e) + unitWidth(minutesUnit());
  if (!only_) row += col + std::round(0.16 * e) + unitWidth(hoursUnit()) + std::round(0.5 * e);
  const double z = ThemeX::zoom(this);
  // The 0.7 is the inset of 0.35 at both sides, and the 5 matches the wheels' default of five
  // visible rows.
  return {static_cast<int>(std::ceil((row + 0.7 * e) * z)), static_cast<int>(std::ceil(5 * e * z))};
}

void TimeWheel::themeChanged() {
  // Needs the minute wheel to exist, since `place` uses it unchecked; the constructor therefore
  // calls this after making the wheels.
  setFixedSize(sizeHint());
  place();
  update();
}

// One row: [hour wheel, gap, unit, gap,] minute wheel, gap, unit; inset
// 0.35 of the extent at both sides.
void TimeWheel::place() {
  const double e = extent_;
  const double z = ThemeX::zoom(this);
  const double col = columnWidth();
  double x = 0.35 * e;
  const auto column = [&](KitWheel* wheel) {
    // The wheel takes a logical width and applies the zoom itself, whereas `move` needs the zoomed
    // position.
    wheel->setColumnWidth(col);
    wheel->move(static_cast<int>(std::round(x * z)), 0);
    x += col;
  };
  if (hourWheel_) {
    column(hourWheel_);
    x += std::round(0.16 * e) + unitWidth(hoursUnit()) + std::round(0.5 * e);
  }
  column(minuteWheel_);
}

void TimeWheel::paintEvent(QPaintEvent*) {
  const double e = extent_;
  const double z = ThemeX::zoom(this);
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The selection band behind the middle row.
  QColor band = c.text;
  band.setAlphaF(0.07);
  p.setPen(Qt::NoPen);
  p.setBrush(band);
  // The third of five rows: at extent 40 and zoom 1 it spans 80 to 120, and the units are centred
  // at 100.
  p.drawRoundedRect(QRectF(0, 2 * e * z, width(), e * z), e / 2 * z, e / 2 * z);
  TextStyle unit = unitStyle(this);
  unit = unit.withScale(unit.scale * z);
  const double col = columnWidth();
  const auto drawUnit = [&](const QString& text, double x) {
    const KitText::Block block = KitText::layout(text, unit, unitWidth(text) * z + 2, 1);
    KitText::draw(p, QPointF(x * z, 2.5 * e * z - block.height / 2), unitWidth(text) * z + 2, block, unit,
                  Qt::AlignLeft, c.text);
  };
  double x = 0.35 * e;
  if (hourWheel_) {
    x += col + std::round(0.16 * e);
    drawUnit(hoursUnit(), x);
    x += unitWidth(hoursUnit()) + std::round(0.5 * e);
  }
  x += col + std::round(0.16 * e);
  drawUnit(minutesUnit(), x);
}

}  // namespace vamsu::app
