/*
 * Shows and animates one check circle. The ring holds the state and the geometry, while a child
 * face only paints, reading the ring's animated values at each paint. State changes flip a flag at
 * once and send an animation towards 0 or 1, and its callback repaints the face. The face and the
 * pressable must exist before an action is set, since setting one touches both.
 */
#include "app/ui/kit/CheckRing.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/paint/AppIcons.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Blends each channel, alpha included, in a straight line: t = 0 gives `a`, 1 gives `b`, and alpha
// 0 to 1 at t = 0.25 gives 0.25.
QColor mix(const QColor& a, const QColor& b, double t) {
  const auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
  return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                          lerp(a.alphaF(), b.alphaF()));
}

}  // namespace

// The circle itself, painted from its ring's state.
class CheckFace : public KitWidget {
 public:
  explicit CheckFace(CheckRing* ring) : KitWidget(ring), ring_(ring) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    const double d = ring_->diameter();
    const QRectF box = ring_->circle().translated(-pos());
    const double fill = ring_->fill_.value();
    // Hover counts only with an action, and the larger value wins, so a checked ring keeps its
    // full border when the pointer leaves.
    const double edge = std::max(fill, ring_->onTap_ ? ring_->hover_.value() : 0.0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Starts from the button colour at alpha 0, so the fill only fades in; a transparent black
    // would darken it halfway.
    QColor transparent = c.button;
    transparent.setAlphaF(0);
    p.setBrush(mix(transparent, c.button, fill));
    p.setPen(QPen(mix(c.textSoft, c.button, edge), 1.5));
    // Half the 1.5 pen lies outside the path, so the inset of 0.75 keeps the stroke inside the
    // box.
    p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
    if (fill > 0) {
      p.setOpacity(fill);
      const double icon = 0.62 * d;
      p.translate(box.center() - QPointF(icon / 2, icon / 2));
      IconPainter{AppIcons::check, c.onButton}.paint(p, icon);
    }
  }

 private:
  CheckRing* ring_;
};

CheckRing::CheckRing(bool checked, std::function<void()> onTap, const QString& label, QWidget* parent,
                     std::optional<double> lineHeight)
    : KitWidget(parent),
      checked_(checked),
      onTap_(std::move(onTap)),
      lineHeight_(lineHeight),
      fill_(this, kAnimateMs, checked ? 1 : 0, [this] { face_->update(); }),
      hover_(this, kAnimateMs, 0, [this] { face_->update(); }) {
  auto* layout = new QHBoxLayout(this);
  // The 12 on the right stays outside the pressable; circle() and sizeHint() count on the same 12.
  layout->setContentsMargins(0, 0, 12, 0);
  layout->setSpacing(0);
  face_ = new CheckFace(this);
  press_ = new Pressable(face_, {}, this);
  setOnTap(onTap_);
  layout->addWidget(press_);
  setSizePolicy(QSizePolicy::Fixed, lineHeight_ ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  KitAccess::mark(this, KitAccess::Role::CheckBox, label);
  KitAccess::setChecked(this, checked_);
}

void CheckRing::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  KitAccess::setChecked(this, checked_);
  fill_.animateTo(checked ? 1 : 0);
}

void CheckRing::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  // A light haptic click comes first; the computer has none to give.
  press_->setOnTap(onTap_ ? std::function<void()>([this] {
    // Runs a copy, because the action may call setOnTap() and replace `onTap_` while it is still
    // running.
    if (onTap_) {
      const auto tap = onTap_;
      tap();
    }
  })
                          : std::function<void()>());
  if (!onTap_) setHovered(false);
  face_->update();
}

void CheckRing::setLineHeight(std::optional<double> lineHeight) {
  if (lineHeight == lineHeight_) return;
  lineHeight_ = lineHeight;
  setSizePolicy(QSizePolicy::Fixed, lineHeight_ ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  updateGeometry();
  face_->update();
}

double CheckRing::diameter() const { return ThemeX::m(this).of(20, 24); }

QRectF CheckRing::circle() const {
  const double d = diameter();
  const double w = width() - 12;
  double top;
  // With a line height of 30 and a circle of 20 the top is 5; a line lower than the circle gives
  // 0, not a negative top.
  if (lineHeight_) {
    top = (std::max(d, *lineHeight_) - d) / 2;
  } else {
    top = (height() - d) / 2;
  }
  return QRectF((w - d) / 2, top, d, d);
}

QSize CheckRing::sizeHint() const {
  const double d = diameter();
  const double h = lineHeight_ ? std::max(d, *lineHeight_) : std::max(d, 44.0);
  return QSize(static_cast<int>(std::ceil(d)) + 12, static_cast<int>(std::ceil(h)));
}

void CheckRing::enterEvent(QEnterEvent* event) {
  setHovered(true);
  KitWidget::enterEvent(event);
}

void CheckRing::leaveEvent(QEvent* event) {
  setHovered(false);
  KitWidget::leaveEvent(event);
}

void CheckRing::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hover_.animateTo(hovered ? 1 : 0);
}

void CheckRing::themeChanged() {
  KitWidget::themeChanged();
  face_->update();
}

}  // namespace vamsu::app
