/*
 * Draws a soft glow that breathes around a circle, and a small navigation button that shows either
 * an icon or a running session. For the glow, refresh decides whether a frame timer runs, step
 * advances it, and both ask for a repaint only if painter() differs from the look last painted.
 * The button is separate: its fill reads the current RunningBlock on each store signal, switches
 * between icon and ring, and ends in place because the label's height may have changed.
 */
#include "app/ui/screens/focusscreen/FocusLight.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWindow>

#include <cmath>
#include <numbers>

#include "app/core/RunModes.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/focusscreen/RunningBlock.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {

namespace {

constexpr int kFrameMs = 16;

QString focusWord() { return tr4("Focus", "Focus", "Focus", "Fokus"); }

}  // namespace

// ---- glow --------------------------------------------------------------------

void GlowPainter::paint(QPainter& p, QPointF c) const {
  // The gradient is built as a circle with the horizontal reach and flattened below. A radius of
  // 30 gives an outer radius of 47 and stops from 30/47 = 0.638 to 1.
  const double outer = radius + spreadX;
  QRadialGradient gradient(c, outer);
  // The bell curve still has a value of e^-5 at its end. Subtracting that and rescaling makes it
  // run from exactly 1 to 0, without which a faint rim would show. Halfway, at t = 0.5, about 28 %
  // of the strength is left.
  const double floor = std::exp(-5.0);
  for (int k = 0; k <= 16; ++k) {
    const double t = k / 16.0;
    QColor stop = color;
    stop.setAlphaF(std::clamp(strength * (std::exp(-5 * t * t) - floor) / (1 - floor), 0.0, 1.0));
    gradient.setColorAt((radius + spreadX * t) / outer, stop);
  }
  // Inside the circle the first stop holds; it is cut out below.
  QBrush brush(gradient);
  // The calls apply to points in reverse order: the centre moves to the origin, the height is
  // scaled, and the centre moves back. Scaling without the two moves would shift the glow. For
  // radius 30 the factor is 41/47, about 0.87.
  QTransform squeeze;
  squeeze.translate(c.x(), c.y());
  squeeze.scale(1, (radius + spreadY) / outer);
  squeeze.translate(-c.x(), -c.y());
  brush.setTransform(squeeze);
  QPainterPath region;
  // With the odd-even rule the inner circle becomes a hole in the ellipse. The hole is a quarter
  // pixel smaller than the circle, so no gap shows along the smoothed edge.
  region.setFillRule(Qt::OddEvenFill);
  region.addEllipse(c, outer, radius + spreadY);
  region.addEllipse(c, radius - 0.25, radius - 0.25);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  p.drawPath(region);
  p.restore();
}

// ---- light -------------------------------------------------------------------

FocusLight::FocusLight(double diameter, QWidget* parent) : KitWidget(parent), diameter_(diameter) {
  setObjectName(QStringLiteral("focus-licht"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // The 34 is the horizontal spread of 17 on both sides; a diameter of 60 makes a box of 94.
  // Rounding up keeps the outer edge inside it.
  const int side = static_cast<int>(std::ceil(diameter + 34));
  setFixedSize(side, side);
  // Gives refresh a look to compare with before the first paint.
  shown_ = painter();
}

FocusLight::~FocusLight() {
  if (timer_ && timers_) timers_->cancel(timer_);
}

QSize FocusLight::sizeHint() const { return size(); }

// A cosine wave that slows down at both ends: 0 at the start, 0.5 after 1400 ms, 1 after 2800 and
// 0 again after 5600. Without a timer it is 0.5, the middle of the range.
double FocusLight::breath() const {
  if (!timer_) return 0.5;
  const double v = static_cast<double>(elapsed_ % kBreathMs) / kBreathMs;
  return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * v);
}

GlowPainter FocusLight::painter() const {
  const bool dark = ThemeX::brightness(this) == Brightness::Dark;
  GlowPainter g;
  g.color = dark ? QColor(0xD6, 0xC2, 0x9A) : QColor(0xE4, 0xD6, 0xBD);
  g.radius = diameter_ / 2;
  // In the light theme the strength runs from 0.40 × 0.84 = 0.336 to 0.40, and the still value is
  // 0.40 × 0.92 = 0.368.
  g.strength = (dark ? 0.34 : 0.40) * (0.84 + 0.16 * breath());
  return g;
}

// A widget in a minimised window still counts as visible to Qt, so the window's own state is
// checked too. Without a native window the widget's visibility decides.
bool FocusLight::seen() const {
  if (!isVisible()) return false;
  const QWindow* w = window() ? window()->windowHandle() : nullptr;
  return !w || (w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden);
}

void FocusLight::refresh() {
  const bool breathe = !underTest() && !platform::ReducedMotion::current().animationsOff() && seen();
  if (breathe && !timer_) {
    timers_ = &KitX::timers(this);
    timer_ = timers_->start(std::chrono::milliseconds(kFrameMs), [this] { step(); });
  } else if (!breathe && timer_) {
    timers_->cancel(timer_);
    timer_ = 0;
    elapsed_ = 0;
  }
  // The comparison comes after the timer is started or stopped, because breath() depends on
  // whether one is running.
  if (!(painter() == shown_)) update();
}

void FocusLight::step() {
  timer_ = 0;
  elapsed_ = (elapsed_ + kFrameMs) % kBreathMs;
  timer_ = timers_->start(std::chrono::milliseconds(kFrameMs), [this] { step(); });
  if (!(painter() == shown_)) update();
}

// Follows the native window, which can differ from one show to the next. The old one is
// disconnected so that it no longer triggers refresh, and a destroyed one is forgotten so that the
// pointer isn't used afterwards.
void FocusLight::watchWindow() {
  QWindow* w = window() ? window()->windowHandle() : nullptr;
  if (w == window_) return;
  if (window_) disconnect(window_, nullptr, this, nullptr);
  window_ = w;
  if (window_) {
    connect(window_, &QWindow::visibilityChanged, this, &FocusLight::refresh);
    connect(window_, &QObject::destroyed, this, [this] { window_ = nullptr; });
  }
}

void FocusLight::showEvent(QShowEvent* event) {
  KitWidget::showEvent(event);
  watchWindow();
  refresh();
}

void FocusLight::hideEvent(QHideEvent* event) {
  KitWidget::hideEvent(event);
  refresh();
}

void FocusLight::themeChanged() { refresh(); }

void FocusLight::paintEvent(QPaintEvent*) {
  // Records the look being painted, which is what later comparisons must measure against.
  shown_ = painter();
  QPainter p(this);
  shown_.paint(p, QRectF(rect()).center());
}

// ---- rail glyph ----------------------------------------------------------------

namespace {

// The 44 × 32 box, filled when selected.
class GlyphBox : public QWidget {
 public:
  // Keeps a pointer to the owner's flag and not a copy, so a repaint is enough to show a new
  // selection. The flag must live as long as the box is painted.
  GlyphBox(QWidget* parent, const bool* selected) : QWidget(parent), selected_(selected) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!*selected_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).surface);
    p.drawRoundedRect(QRectF(0, 0, 44, 32), 12, 12);
  }

 private:
  const bool* selected_;
};

}  // namespace

RunningGlyph::RunningGlyph(std::function<void()> onTap, bool selected, QWidget* parent)
    : KitWidget(parent), selected_(selected) {
  body_ = new QWidget;
  auto* box = new GlyphBox(body_, &selected_);
  box->setObjectName(QStringLiteral("balk-focus-vak"));
  box->setGeometry(0, 0, 44, 32);
  icon_ = new AppIcon(AppIcons::focus, 20, box);
  icon_->setGeometry(12, 6, 20, 20);
  FocusRingLook look;
  look.size = 22;
  look.stroke = 2.5;
  ring_ = new FocusRing(look, box);
  // Centres the ring of 22 in the box of 44 by 32: (44 - 22) / 2 = 11 and (32 - 22) / 2 = 5. The
  // icon of 20 sits at 12 and 6 by the same sum.
  ring_->move(11, 5);
  label_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).tiny(); }, 1, body_);
  label_->setAlignment(Qt::AlignHCenter);
  press_ = new Pressable(body_, std::move(onTap), this);
  press_->setObjectName(QStringLiteral("balk-focus"));
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged, &StudyTables::coursesChanged},
                     [this] { fill(); });
  fill();
}

void RunningGlyph::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  fill();
  // fill changes the icon and label but not the box, whose background depends on the flag;
  // updating the parent repaints the box as well.
  body_->update();
}

QSize RunningGlyph::sizeHint() const { return {58, std::max(58, 32 + 3 + label_->sizeHint().height())}; }

// Without a store or a running block the button falls back to the icon and the plain word.
void RunningGlyph::fill() {
  const FocusControl* store = StoreScope::find<FocusControl>(this);
  const std::optional<RunningBlock> block = store ? RunningBlock::of(*store, StoreScope::read<FocusChoice>(this)) : std::nullopt;
  icon_->setVisible(!block);
  ring_->setVisible(block.has_value());
  const bool selected = selected_;
  QStringList announce{focusWord()};
  if (block) {
    // Starts from the current look so that the size and stroke set in the constructor survive.
    FocusRingLook look = ring_->look();
    look.progress = block->progress;
    look.muted = block->paused;
    ring_->setLook(look);
    label_->setStyle([](const QWidget* w) { return ThemeX::ty(w).tiny().withColor(ThemeX::c(w).text); });
    label_->setText(fmtClock(block->time));
    if (block->caption) announce << *block->caption;
    announce << label_->text();
  } else {
    icon_->setColor(selected ? role(&AppColors::text) : role(&AppColors::textSoft));
    label_->setStyle([selected](const QWidget* w) {
      return ThemeX::ty(w).tiny().withColor(selected ? ThemeX::c(w).text : ThemeX::c(w).textSoft);
    });
    label_->setText(focusWord());
  }
  // The spoken name holds the word, the caption if there is one, and the clock, joined by commas.
  // Without a block it is just the word.
  KitAccess::mark(press_, KitAccess::Role::Button, announce.join(QStringLiteral(", ")));
  press_->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  place();
}

// Centres box and label as one column. In 58 by 58 with a label 15 high the column is 32 + 3 + 15
// = 50, so the box goes to x 7, y 4 and the label to y 39. The minimum of 58 applies also when the
// widget has not been given a size yet.
void RunningGlyph::place() {
  const int w = std::max(width(), 58);
  const int lh = label_->sizeHint().height();
  const int total = 32 + 3 + lh;
  const int h = std::max(height(), 58);
  press_->setGeometry(0, 0, w, h);
  const int top = (h - total) / 2;
  if (QWidget* box = body_->findChild<QWidget*>(QStringLiteral("balk-focus-vak"))) box->move((w - 44) / 2, top);
  // The line is scaled down to fit its width by the label's own ellipsis-free fit.
  label_->setGeometry(0, top + 35, w, lh);
}

void RunningGlyph::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

// Left empty because the child widgets draw everything.
void RunningGlyph::paintEvent(QPaintEvent*) {}

}  // namespace vamsu::app
