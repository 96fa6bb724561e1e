/*
 * Draws the big round button of the focus faces and the quiet text action. FocusRoundButton keeps
 * the look and the fixed size, and paints the glow in its own margins; its inner Disc paints the
 * circle, icon and label, and a Pressable around the disc takes the taps. Sizes in a look are
 * logical and are multiplied by the page's zoom when measuring and painting. FocusQuietAction is
 * built the same way, with a text in place of the disc.
 */
#include "app/ui/focusparts/FocusRoundButton.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

QString lockedText() { return tr4("Op slot", "Locked", "Verrouillé", "Gesperrt"); }

// The track colour blended 8 % towards the text colour.
QColor edgeOf(const AppColors& c) {
  // A channel at 0.5 in the track and 1.0 in the text becomes 0.5 + 0.5 × 0.08 = 0.54; alpha is
  // mixed in the same way.
  const auto mix = [](double a, double b) { return a + (b - a) * 0.08; };
  return QColor::fromRgbF(mix(c.track.redF(), c.text.redF()), mix(c.track.greenF(), c.text.greenF()),
                          mix(c.track.blueF(), c.text.blueF()), mix(c.track.alphaF(), c.text.alphaF()));
}

}  // namespace

bool FocusRoundLook::operator==(const FocusRoundLook& o) const {
  // Icons are compared by sameAs, which leaves out the colour: looks that differ only in the
  // icon's colour function are equal, and setLook then keeps the one it has.
  const bool icons = icon.has_value() == o.icon.has_value() && (!icon || icon->sameAs(*o.icon));
  return size == o.size && label == o.label && icons && primary == o.primary && pulse == o.pulse;
}

// The disc and its column, painted at the page's zoom.
class FocusRoundButton::Disc : public KitWidget {
 public:
  explicit Disc(FocusRoundButton* owner) : KitWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const FocusRoundLook& look = owner_->look_;
    const AppColors& c = ThemeX::c(this);
    const double z = ThemeX::zoom(this);
    const double size = look.size;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.scale(z, z);
    const QRectF disc(0, 0, size, size);
    if (look.primary) {
      // The glow is the button's, around the disc, only where it has room:
      // in the disc's own square it would be cut into a square.
      p.setPen(Qt::NoPen);
      p.setBrush(c.button);
      p.drawEllipse(disc);
    } else {
      p.setBrush(c.track);
      p.setPen(QPen(edgeOf(c), 1));
      p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.restore();

    // The column: icon, 7, label; scaled down to fit the inner box.
    const FocusRoundGeometry g = FocusRoundGeometry::of(size);
    const QColor textColor = look.primary ? c.onButton : c.text;
    // The box may be wider than the inner width of the disc, since labelBoxWidth can widen it for
    // the label; the fit below then shrinks the whole column.
    const double box = look.label ? owner_->labelBoxWidth() : 0;
    // A label that two lines of the box cannot hold is set smaller first.
    const TextStyle base =
        look.label ? KitText::fitLines(ThemeX::ty(this).rowTitle(), *look.label, box, 2) : ThemeX::ty(this).rowTitle();
    KitText::Block block;
    if (look.label) block = KitText::layout(*look.label, base, box, 2);
    const double iconSide = look.icon ? look.icon->size : 0;
    const double gap = look.icon && look.label ? 7 : 0;
    const double contentWidth = std::max(iconSide, look.label ? box : 0.0);
    const double contentHeight = iconSide + gap + block.height;
    if (contentWidth <= 0 || contentHeight <= 0) return;
    // The tighter direction decides, and the 1.0 keeps a small column from being enlarged. With
    // 100 inside for a content width of 120 and 110 of height for 90, the factors are 0.83 and
    // 1.22, so the column is drawn at 0.83.
    const double fit = std::min({1.0, g.inner / contentWidth, (size - 2 * g.vertical) / contentHeight});
    const double s = z * fit;
    // Centres the shrunken column: in a disc of 200, a width of 120 at 0.83 takes 100 and starts
    // at 50, times the zoom.
    const QPointF origin((size - contentWidth * fit) / 2 * z, (size - contentHeight * fit) / 2 * z);
    if (look.icon) {
      p.save();
      const double grow = pulseScale(look.pulse);
      const QPointF centre = origin + QPointF(contentWidth / 2 * s, iconSide / 2 * s);
      // Moved to the icon's centre, scaled and moved back by half its side, so that the pulse
      // grows it about its middle instead of from its corner. The label does not move with it.
      p.translate(centre);
      p.scale(grow, grow);
      p.translate(-iconSide / 2 * s, -iconSide / 2 * s);
      look.icon->paint(p, c, s);
      p.restore();
    }
    if (look.label) {
      // Letters scaled do not keep their widths exactly (hinting): the
      // scaled label is fitted to the scaled box again.
      const TextStyle zoomed = KitText::fitLines(base.withScale(base.scale * s), *look.label, box * s, 2);
      const KitText::Block drawn = KitText::layout(*look.label, zoomed, box * s, 2);
      KitText::draw(p, origin + QPointF((contentWidth - box) / 2 * s, (iconSide + gap) * s), box * s, drawn, zoomed,
                    Qt::AlignHCenter, textColor);
    }
  }

 private:
  FocusRoundButton* owner_;
};

FocusRoundButton::FocusRoundButton(FocusRoundLook look, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent), look_(std::move(look)), onTap_(std::move(onTap)) {
  disc_ = new Disc(this);
  press_ = new Pressable(disc_, onTap_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  // Size and accessible name depend on look_ and onTap_, which the initialiser list has already
  // set.
  resize();
  announce();
}

// A glow of the button colour, faded out over its blur, around `disc` in
// logical units.
void FocusRoundButton::paintGlow(QPainter& p, const QRectF& disc) const {
  const AppColors& c = ThemeX::c(this);
  const double r = disc.width() / 2;
  QRadialGradient glow(disc.center(), r + kGlowRoom);
  QColor inner = c.button;
  inner.setAlphaF(0.16);
  QColor outer = c.button;
  outer.setAlphaF(0);
  glow.setColorAt(0, inner);
  // The glow keeps its strength up to the disc's edge and fades only beyond it. If the room were
  // 25 around a radius of 100, this stop would lie at 100 / 125 = 0.8.
  glow.setColorAt(r / (r + kGlowRoom), inner);
  glow.setColorAt(1, outer);
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(disc.center(), r + kGlowRoom, r + kGlowRoom);
}

void FocusRoundButton::paintEvent(QPaintEvent*) {
  if (!glowRoom_ || !look_.primary) return;
  const double z = ThemeX::zoom(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The contents rectangle starts inside the margins set by resize, so the origin becomes the
  // disc's corner and the glow spreads from there into the margins.
  p.translate(contentsRect().topLeft());
  p.scale(z, z);
  paintGlow(p, QRectF(0, 0, look_.size, look_.size));
}

void FocusRoundButton::setGlowRoom(bool room) {
  if (room == glowRoom_) return;
  glowRoom_ = room;
  // The glow is painted in the margins, which resize adds or takes away; the whole widget
  // therefore changes size with this flag.
  resize();
  update();
}

// Takes the pulse from 0 to 1: the scale is 1 at both ends and 1.3 at 0.5.
double FocusRoundButton::pulseScale(double value) { return 1 + 0.3 * std::sin(std::numbers::pi * value); }

// In logical units, measured with the unzoomed title style. Never less than the inner width, but 0
// without a label.
double FocusRoundButton::labelBoxWidth() const {
  if (!look_.label) return 0;
  const TextStyle style = ThemeX::ty(this).rowTitle();
  const double inner = FocusRoundGeometry::of(look_.size).inner;
  return std::max(inner, bigTapLabelWidth(*look_.label, [&](const QString& t) { return KitText::naturalWidth(t, style); }));
}

bool FocusRoundButton::tappable() const { return bool(onTap_); }

void FocusRoundButton::setLook(FocusRoundLook look) {
  if (look == look_) return;
  // A change of primary counts as a change of size, because only a primary button gets margins for
  // its glow.
  const bool resized = look.size != look_.size || look.primary != look_.primary;
  const bool renamed = look.label != look_.label;
  look_ = std::move(look);
  if (resized) resize();
  if (renamed) announce();
  disc_->update();
}

void FocusRoundButton::setOnTap(std::function<void()> onTap) {
  const bool was = tappable();
  onTap_ = std::move(onTap);
  press_->setOnTap(onTap_);
  // The role depends only on whether there is an action, so replacing one action by another needs
  // no new announcement.
  if (was != tappable()) announce();
}

void FocusRoundButton::announce() {
  if (tappable()) {
    KitAccess::mark(this, KitAccess::Role::Button, look_.label.value_or(QString()));
  } else {
    // Without an action and without a label, the button is announced as locked, as there is no
    // other text to name it by.
    KitAccess::mark(this, KitAccess::Role::Image, look_.label.value_or(lockedText()));
  }
}

void FocusRoundButton::resize() {
  const double z = ThemeX::zoom(this);
  // Rounded up: a square a fraction of a pixel smaller than the zoomed disc
  // would cut its sides flat.
  const int side = static_cast<int>(std::ceil(look_.size * z - 1e-9));
  const int room = glowRoom_ && look_.primary ? static_cast<int>(std::round(kGlowRoom * z)) : 0;
  // The margins take exactly what the fixed size gains on each side, so the disc's square stays
  // `side` wide with or without a glow.
  setContentsMargins(room, room, room, room);
  setFixedSize(side + 2 * room, side + 2 * room);
}

QSize FocusRoundButton::sizeHint() const { return size(); }

void FocusRoundButton::themeChanged() {
  resize();
  disc_->update();
}

// The quiet action's text, right-aligned and centred vertically.
class FocusQuietAction::Text : public KitWidget {
 public:
  explicit Text(FocusQuietAction* owner) : KitWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const double z = ThemeX::zoom(this);
    TextStyle style = ThemeX::ty(this).body();
    style = style.withScale(style.scale * z);
    // The text keeps 12 logical units free on its left, the same 12 that sizeHint adds. A widget
    // narrower than that gets a text width of 0 instead of a negative one.
    const double width = std::max(0.0, this->width() - 12 * z);
    style = KitText::fitLines(style, owner_->label_, width, 2);
    const KitText::Block block = KitText::layout(owner_->label_, style, width, 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitText::draw(p, QPointF(12 * z, (height() - block.height) / 2), width, block, style, Qt::AlignRight,
                  ThemeX::c(this).textSecondary);
  }

 private:
  FocusQuietAction* owner_;
};

FocusQuietAction::FocusQuietAction(const QString& label, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent), label_(label) {
  text_ = new Text(this);
  press_ = new Pressable(text_, std::move(onTap), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  KitAccess::mark(this, KitAccess::Role::Button, label_);
  themeChanged();
}

void FocusQuietAction::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  // The accessible name is a copy of the label and has to be renewed with it; the width hint
  // changes too, so the layout is told.
  KitAccess::mark(this, KitAccess::Role::Button, label_);
  updateGeometry();
  text_->update();
}

void FocusQuietAction::setOnTap(std::function<void()> onTap) { press_->setOnTap(std::move(onTap)); }

QSize FocusQuietAction::sizeHint() const {
  const double z = ThemeX::zoom(this);
  TextStyle style = ThemeX::ty(this).body();
  style = style.withScale(style.scale * z);
  const double w = KitText::naturalWidth(label_, style) + 12 * z;
  // The width is that of the label on one line, while the height leaves room for two. A layout
  // that gives less width thus lets the text wrap without needing more height, and the action is
  // never hinted below 44 logical units high.
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(std::max(44 * z, 2 * style.lineHeight())))};
}

void FocusQuietAction::paintEvent(QPaintEvent*) {}

void FocusQuietAction::themeChanged() {
  // The minimum is held in pixels, so it is set again when the zoom changes.
  setMinimumHeight(static_cast<int>(std::ceil(44 * ThemeX::zoom(this))));
  updateGeometry();
  text_->update();
}

}  // namespace vamsu::app
