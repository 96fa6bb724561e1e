/*
 * Provides a pill button, a text link with a chevron, and a row of segments of which one is
 * selected. Each wraps its visible content in a Pressable that carries the action, while the
 * content reads its state from the owner as it paints, so a change of state mostly needs an
 * update(). PrimaryButton also works out its own height: labelAt() breaks the label for a given
 * width, and painting and heightForWidth() both use it, so the drawn lines match the height asked
 * for.
 */
#include "app/ui/kit/Buttons.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Rounds up, so a text 52.2 wide gets 53 pixels and not one too few.
int px(double v) { return static_cast<int>(std::ceil(v)); }

TextStyle segmentStyle(const QWidget* w) {
  return SystemType::style(600, 13, 17, 0, std::nullopt, true).withScale(ThemeX::textScale(w));
}

}  // namespace

// The painted pill of a primary button.
class ButtonFace : public KitWidget {
 public:
  explicit ButtonFace(PrimaryButton* button) : KitWidget(button), button_(button) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  double contentWidth() const {
    const TextStyle s = ThemeX::ty(this).button();
    // The width of the label on one line, plus 14 for the play glyph and 8 for the gap after it.
    // The side padding of 40 is added by sizeHint().
    return KitText::naturalWidth(button_->label_, s) + (button_->options_.play ? 14 + 8 : 0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    const bool outlined = button_->options_.outlined;
    const QColor ink = outlined ? c.text : c.onButton;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!button_->enabled_) p.setOpacity(0.4);
    // Half a pixel inwards, so the outline of 1 falls on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    if (outlined) {
      p.setPen(QPen(c.line, 1));
      p.setBrush(Qt::NoBrush);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(c.button);
    }
    p.drawRoundedRect(box, radius, radius);

    const PrimaryButton::Label label = button_->labelAt(width());
    const double room = std::max(0.0, width() - 40.0);
    const double glyph = button_->options_.play ? 14 + 8 : 0;
    // Glyph and label are centred as one group. In a button 200 wide with a label of 80 the
    // content is 22 + 80 = 102, so the glyph starts at 49 and the text at 71.
    const double content = std::min(room, glyph + label.block.width);
    double x = (width() - content) / 2;
    if (button_->options_.play) {
      p.save();
      p.translate(x, (height() - 14) / 2.0);
      IconPainter{AppIcons::play, ink}.paint(p, 14);
      p.restore();
      x += glyph;
    }
    KitText::draw(p, QPointF(x, (height() - label.block.height) / 2), label.block.width + 1, label.block, label.style,
                  Qt::AlignHCenter, ink);
  }

 private:
  PrimaryButton* button_;
};

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : PrimaryButton(label, std::move(onTap), Options{}, parent) {}

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onTap, Options options, QWidget* parent)
    : KitWidget(parent), label_(label), enabled_(bool(onTap)), options_(options) {
  // Placed by hand, without a layout: a layout would answer for the
  // button's height at a width, which follows its label's lines.
  press_ = new Pressable(new ButtonFace(this), std::move(onTap), this);
  KitAccess::mark(this, KitAccess::Role::Button, label_);
  setEnabled(enabled_);
  // Sets the size policy from the start, without waiting for a change of theme.
  themeChanged();
}

// A new action of the same kind (the faces set it on every tick) repaints
// nothing.
void PrimaryButton::setOnTap(std::function<void()> onTap) {
  // Read before the move below, after which onTap no longer tells whether there was an action.
  const bool enabled = bool(onTap);
  press_->setOnTap(std::move(onTap));
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setEnabled(enabled_);
  press_->child()->update();
}

void PrimaryButton::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  KitAccess::mark(this, KitAccess::Role::Button, label_);
  // Another label can need another width and number of lines, so both the face and the button
  // report new geometry besides the repaint.
  press_->child()->updateGeometry();
  press_->child()->update();
  updateGeometry();
}

// Unless the options decide, the button fills the width in the narrow layout and keeps to its
// label in the wide one.
bool PrimaryButton::fullWidth() const { return options_.fullWidth.value_or(!ThemeX::wide(this)); }

PrimaryButton::Label PrimaryButton::labelAt(double width) const {
  // One line where it fits; else the label breaks between its words onto
  // more lines (three at most: a large text scale in a narrow window), a
  // word too wide made smaller, before anything is cut.
  const double room = std::max(0.0, width - 40 - (options_.play ? 14 + 8 : 0));
  const TextStyle style = KitText::fitLines(ThemeX::ty(this).button(), label_, room, 3);
  return {style, KitText::layout(label_, style, room, 3)};
}

int PrimaryButton::heightForWidth(int width) const {
  // A layout asks at the width it has, also for a button kept narrower.
  width = std::min(width, maximumWidth());
  const Label label = labelAt(width);
  // At least one line high, also for an empty label. Three lines of 20 give 60 + 16 = 76, which
  // then outgrows the theme's minimum of 40 or 48.
  const double text = std::max(label.style.lineHeight(), label.block.height);
  return px(std::max(ThemeX::m(this).of(40, 48), text + 16));
}

QSize PrimaryButton::sizeHint() const {
  const auto* face = static_cast<const ButtonFace*>(press_->child());
  const int width = px(face->contentWidth() + 40);
  // Until the button has been given a size, width() is just Qt's default, so the height is taken
  // at the natural width; afterwards it follows the real one.
  return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
}

// Leaves out the label, so a layout may squeeze the button and make the label wrap.
QSize PrimaryButton::minimumSizeHint() const { return {px(40 + (options_.play ? 22 : 0)), sizeHint().height()}; }

void PrimaryButton::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // The button has no layout, so the Pressable must be resized here. New geometry is requested
  // only when the height no longer fits the width, which lets the exchange with the parent's
  // layout come to rest.
  press_->setGeometry(rect());
  // A width that needs another number of lines asks for another height.
  if (heightForWidth(event->size().width()) != event->size().height()) updateGeometry();
}

void PrimaryButton::themeChanged() {
  QSizePolicy policy(fullWidth() ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without this flag a layout would not ask for heightForWidth(), and a wrapped label would not
  // get its height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  KitWidget::themeChanged();
}

TextAction::TextAction(const QString& label, std::function<void()> onTap, QWidget* parent) : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  label_ = new KitLabel(
      label,
      [this](const QWidget* w) {
        // hovered_ is read whenever the style is asked for, so entering and leaving only have to
        // flip it and repaint the label.
        return ThemeX::ty(w).button().withColor(hovered_ ? ThemeX::c(w).text : ThemeX::c(w).textSecondary);
      },
      1, content);
  row->addWidget(label_);
  row->addWidget(new AppIcon(AppIcons::chevron, 13, content, role(&AppColors::textSoft)));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new Pressable(content, std::move(onTap), this));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  themeChanged();
}

void TextAction::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  label_->update();
  KitWidget::enterEvent(event);
}

void TextAction::leaveEvent(QEvent* event) {
  hovered_ = false;
  label_->update();
  KitWidget::leaveEvent(event);
}

void TextAction::themeChanged() {
  // The narrow layout gets a minimum height of 36; the wide one keeps to the content.
  setMinimumHeight(ThemeX::wide(this) ? 0 : 36);
  KitWidget::themeChanged();
}

// One painted segment.
class SegmentFace : public KitWidget {
 public:
  SegmentFace(Segments* owner, QString value, QString label)
      : KitWidget(owner), owner_(owner), value_(std::move(value)), label_(std::move(label)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const TextStyle s = segmentStyle(this);
    // The 24 is the padding of 12 on either side that paintEvent() leaves around the label.
    return {px(KitText::naturalWidth(label_, s) + 24), px(std::max(32.0, s.lineHeight()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    // The selection lives in the owner, so a repaint is enough to move the pill.
    const bool selected = owner_->selected_ == value_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.track);
      p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    const TextStyle s = segmentStyle(this);
    const KitText::Block block = KitText::layout(label_, s, width() - 24, 1);
    KitText::draw(p, QPointF(12, (height() - block.height) / 2), width() - 24, block, s, Qt::AlignHCenter,
                  selected ? c.text : c.textSoft);
  }

 private:
  Segments* owner_;
  QString value_;
  QString label_;
};

Segments::Segments(Options options, const QString& selected, std::function<void(const QString&)> onChange,
                   QWidget* parent)
    : KitWidget(parent), options_(std::move(options)), selected_(selected) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (const auto& [value, label] : options_) {
    auto* press = new Pressable(new SegmentFace(this, value, label), [onChange, value = value] {
      // A tap only reports the value; the pill moves when setSelected() is called.
      if (onChange) onChange(value);
    }, this);
    press->setObjectName(QStringLiteral("segment-") + value);
    KitAccess::mark(press, KitAccess::Role::Button, label);
    KitAccess::setChecked(press, value == selected_);
    row->addWidget(press);
    // segments_ keeps the order of options_, and the methods below rely on the same index for a
    // segment and its option.
    segments_.push_back(press);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Segments::setSelected(const QString& value) {
  if (value == selected_) return;
  // Stored before the loop, because both the checked state and the painting read it. The loop goes
  // over all segments, so the old one loses its mark as the new one gains it.
  selected_ = value;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    KitAccess::setChecked(segments_[i], options_[i].first == selected_);
    static_cast<Pressable*>(segments_[i])->child()->update();
  }
}

QWidget* Segments::segment(const QString& value) const {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].first == value) return segments_[i];
  }
  // A value that is not among the options has no segment; for a duplicate value the first one is
  // returned.
  return nullptr;
}

}  // namespace vamsu::app
