/*
 * Gives the edit sheets their common parts: a base class that wraps controls in a SheetFrame, a
 * plain text button and a filled button that paints its own face. A derived sheet makes its
 * controls first and then calls `setForm`, which creates the frame; until then `frame()` is null.
 * Both buttons leave the tap to a Pressable and take their colours from the theme when they are
 * drawn.
 */
#include "app/ui/sheets/SheetParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/paint/AppIcons.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

ItemSheetBase::ItemSheetBase(QWidget* parent) : KitWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// The frame gets one child, so its fixed gaps do not come between the controls. The spacing of 14
// belongs to this layout instead, and a Qt box layout leaves it out around a hidden widget. Call
// it once, after the controls exist.
void ItemSheetBase::setForm(std::vector<QWidget*> controls, SheetFrame::Settings&& settings) {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  for (QWidget* control : controls) layout->addWidget(control);
  settings.children = {column};
  frame_ = new SheetFrame(std::move(settings), this);
  this->layout()->addWidget(frame_);
}

// Does nothing for a sheet that stands outside a route.
void ItemSheetBase::close(std::any value) {
  if (Route* route = Route::of(this)) route->pop(std::move(value));
}

bool ItemSheetBase::current() const {
  const Route* route = Route::of(this);
  return !route || route->current();
}

}  // namespace vamsu::app

namespace vamsu::app {

// The colour comes as a pointer to a palette member, not as a value, so the label looks it up in
// the current theme each time and follows a theme change.
QWidget* textButton(const QString& label, QColor AppColors::*color, std::function<void()> onTap, QWidget* parent) {
  auto* text = new KitLabel(label, [color](const QWidget* w) { return ThemeX::ty(w).button().withColor(ThemeX::c(w).*color); });
  text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* button = new Pressable(text, std::move(onTap), parent);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  KitAccess::mark(button, KitAccess::Role::Button, label);
  return button;
}

}  // namespace vamsu::app

namespace vamsu::app {
namespace {

class TrackFace : public KitWidget {
 public:
  TrackFace(const QString& label, bool play, QWidget* parent) : KitWidget(parent), label_(label), play_(play) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.track);
    const QRectF box(rect());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const TextStyle style = ThemeX::ty(this).button().withColor(c.text);
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(label_);
    // The glyph is 14 wide with 8 after it, and is centred together with the label. In a box of
    // 200 with a text of 78, x starts at (200 - 78 - 22) / 2 = 50 and the text at 72; without the
    // glyph the text starts at 61.
    const double glyph = play_ ? 14 + 8 : 0;
    double x = (box.width() - textWidth - glyph) / 2;
    if (play_) {
      p.save();
      p.translate(x, (box.height() - 14) / 2);
      IconPainter{AppIcons::play, c.text}.paint(p, 14);
      p.restore();
      x += glyph;
    }
    p.setFont(font);
    p.setPen(c.text);
    p.drawText(QRectF(x, 0, textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
  }

 private:
  QString label_;
  bool play_;
};

}  // namespace

TrackButton::TrackButton(const QString& label, std::function<void()> onTap, bool play, QWidget* parent)
    : KitWidget(parent), label_(label) {
  press_ = new Pressable(new TrackFace(label, play, nullptr), std::move(onTap), this);
  KitAccess::mark(press_, KitAccess::Role::Button, label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Large text can make the button higher than the theme's measure: a line height of 40 asks for 56.
QSize TrackButton::sizeHint() const {
  const TextStyle s = ThemeX::ty(this).button();
  const int height = static_cast<int>(std::max(ThemeX::m(this).of(40, 48), s.lineHeight() + 16));
  return {QFontMetrics(s.font()).horizontalAdvance(label_) + 40, height};
}

// May become narrower than its label, but never lower than its full height.
QSize TrackButton::minimumSizeHint() const { return {40, sizeHint().height()}; }

void TrackButton::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // The Pressable is in no layout, so without this it would not follow the button's size.
  press_->setGeometry(rect());
}

}  // namespace vamsu::app
