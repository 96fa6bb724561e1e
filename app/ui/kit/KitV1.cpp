/*
 * Builds the kit's small widgets (cards, sections, pills, buttons, bars, lists, a page and a copy
 * field) and words two texts about a grade item. The painted widgets ask `ThemeX` for their
 * colours in each paint, and labels are given a function for their style, so neither stores a
 * themed value. Sizes and margins that Qt does store are set again in `themeChanged`. Buttons put
 * their content in a `Pressable`, which holds the tap callback. `CopyField` also changes over
 * time: a tap swaps its label and glyph, and a timer swaps them back.
 */
#include "app/ui/kit/KitV1.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/data/study/StudyRows.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/Boxes.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/PairRow.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Rounds up, so a fractional size gets a whole pixel more rather than a cut edge: 15.2 becomes 16.
int px(double v) { return static_cast<int>(std::ceil(v)); }

// Gives a date without a time the form that `whenText` passes to `fmtDay`.
QDateTime atMidnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

// `color` has to be set: the paint calls it without a fallback, unlike `Pill`, which fills in a
// role for a missing colour.
GlyphView::GlyphView(KitGlyph glyph, double size, KitColor color, QWidget* parent)
    : KitWidget(parent), glyph_(glyph), size_(size), color_(std::move(color)) {
  setFixedSize(px(size_), px(size_));
  // Clicks pass through to the widget below, so a glyph inside a button does not swallow the tap.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setGlyph(KitGlyph glyph) {
  if (glyph == glyph_) return;
  glyph_ = glyph;
  update();
}

void GlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGlyph(p, glyph_, color_(ThemeX::c(this)), size_);
}

// The layout makes `child` a child of the card, so the card owns it from here on. `Section` later
// changes the margins through this same layout.
AppCard::AppCard(QWidget* child, QMargins padding, QWidget* parent) : KitWidget(parent) {
  auto* layout = vbox(this);
  layout->setContentsMargins(padding);
  layout->addWidget(child);
  HoverHost::install(this);
}

void AppCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ThemeX::c(this).surface);
  p.drawRoundedRect(QRectF(rect()), 20, 20);
  // Drawn after the surface, which would otherwise cover it.
  HoverHost::paint(this, p);
}

// Takes over the header's views and the children by putting them in its layouts. A `titleView`
// replaces the title text; note and count follow either one.
Section::Section(Header header, const std::vector<QWidget*>& children, QWidget* parent) : KitWidget(parent) {
  inner_ = new QWidget;
  auto* column = vbox(inner_);
  // The header: the title with its note and count, and the trailing view at
  // the end of the row, or under the title where the row has no room for
  // both (a large text scale in a narrow window).
  auto* lead = new QWidget;
  auto* row = hbox(lead);
  if (header.titleView) {
    row->addWidget(header.titleView);
  } else {
    row->addWidget(new KitLabel(header.title, [](const QWidget* w) { return ThemeX::ty(w).section(); }, 1, lead));
  }
  const auto soft = [](const QWidget* w) { return ThemeX::ty(w).section().withColor(ThemeX::c(w).textSoft); };
  if (!header.note.isEmpty()) {
    row->addSpacing(8);
    row->addWidget(new KitLabel(header.note, soft, 1, lead));
  }
  // Tests whether a count was given, not its value, so a count of 0 is shown as "0".
  if (header.count) {
    row->addSpacing(6);
    row->addWidget(new KitLabel(QString::number(*header.count), soft, 1, lead));
  }
  // Takes up the spare width, which keeps title, note and count together at the start.
  row->addStretch(1);
  auto* top = new PairRow(lead, header.trailing, 12, 4, 32, inner_);
  top->setObjectName(QStringLiteral("sectionTop"));
  column->addWidget(top);
  column->addSpacing(4);
  for (QWidget* child : children) column->addWidget(child, 0, Qt::AlignLeft);
  card_ = new AppCard(inner_, {}, this);
  vbox(this)->addWidget(card_);
  // Needs `card_` and its layout, so it comes after both exist.
  pad();
}

// Top and bottom get less than the sides: a side of 24 gives 18 above and 16 below, a side of 20
// gives 14 and 12.
void Section::pad() {
  const int side = static_cast<int>(ThemeX::m(this).of(24, 20));
  card_->layout()->setContentsMargins(side, side - 6, side, side - 8);
}

void Section::themeChanged() {
  pad();
  KitWidget::themeChanged();
}

// A colour left out falls back to a palette role, which is still looked up at paint time. The text
// is painted rather than held by a label, so it is also set as the accessible name.
Pill::Pill(const QString& text, QWidget* parent, KitColor fill, KitColor foreground, std::optional<KitGlyph> glyph)
    : KitWidget(parent),
      text_(text),
      fill_(fill ? std::move(fill) : role(&AppColors::track)),
      foreground_(foreground ? std::move(foreground) : role(&AppColors::textSecondary)),
      glyph_(glyph) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text_);
}

// Has to agree with the paint: 18 is the 9 at each end, 16 is the glyph's 12 plus a gap of 4. A
// text 40.3 wide with a glyph asks for 74.3, so 75.
QSize Pill::sizeHint() const {
  const TextStyle s = ThemeX::ty(this).eyebrow();
  return {px(KitText::naturalWidth(text_, s) + 18 + (glyph_ ? 16 : 0)), px(s.lineHeight() + 8)};
}

void Pill::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  const TextStyle s = ThemeX::ty(this).eyebrow();
  const QColor ink = foreground_(c);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_(c));
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  double x = 9;
  if (glyph_) {
    p.save();
    p.translate(x, (height() - 12) / 2.0);
    paintGlyph(p, *glyph_, ink, 12);
    p.restore();
    x += 16;
  }
  // The room left after the glyph and the end padding. At a width of 75 with a glyph, x is 25 and
  // 41 remains for a text of 40.3; in a narrower pill the text ends in an ellipsis.
  const KitText::Block block = KitText::layout(text_, s, width() - x - 9, 1);
  KitText::draw(p, QPointF(x, (height() - block.height) / 2), width() - x - 9, block, s, Qt::AlignLeft, ink);
}

IconBtn::IconBtn(KitGlyph glyph, std::function<void()> onTap, const QString& tooltip, bool filled, QWidget* parent)
    : KitWidget(parent) {
  class Face : public KitWidget {
   public:
    Face(KitGlyph glyph, bool filled) : glyph_(glyph), filled_(filled) {}

   protected:
    void paintEvent(QPaintEvent*) override {
      const AppColors& c = ThemeX::c(this);
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(filled_ ? c.button : c.surface);
      p.drawEllipse(QRectF(rect()));
      // Centres the glyph of 18: it starts at 9 in a button of 36 and at 13 in one of 44.
      p.translate((width() - 18) / 2.0, (height() - 18) / 2.0);
      paintGlyph(p, glyph_, filled_ ? c.onButton : c.text, 18);
    }

   private:
    KitGlyph glyph_;
    bool filled_;
  };
  hbox(this)->addWidget(new Pressable(new Face(glyph, filled), std::move(onTap), this));
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  // Sets the first fixed size. Called from a constructor, this runs `IconBtn`'s own version, even
  // when a derived class overrides it.
  themeChanged();
}

QSize IconBtn::sizeHint() const {
  const int s = px(ThemeX::m(this).of(36, 44));
  return {s, s};
}

// A fixed size does not follow the hint by itself, so it is taken from the hint again when the
// metrics change.
void IconBtn::themeChanged() {
  setFixedSize(sizeHint());
  KitWidget::themeChanged();
}

LinkBtn::LinkBtn(const QString& label, std::function<void()> onTap, QWidget* parent, std::optional<KitGlyph> glyph)
    : KitWidget(parent) {
  auto* content = new KitWidget;
  auto* row = hbox(content);
  // The padding lies inside the pressable content, so the strip above and below the text belongs
  // to the button too.
  row->setContentsMargins(0, 6, 0, 6);
  if (glyph) {
    row->addWidget(new GlyphView(*glyph, 15, role(&AppColors::button), content));
    row->addSpacing(4);
  }
  row->addWidget(new KitLabel(
      label, [](const QWidget* w) { return ThemeX::ty(w).metaStrong().withColor(ThemeX::c(w).button); }, 1, content));
  hbox(this)->addWidget(new Pressable(content, std::move(onTap), this));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The value is a share from 0 to 1; one outside is clamped, so 1.4 fills the bar and -0.2 leaves
// it empty.
MiniBar::MiniBar(double value, KitColor fill, double height, QWidget* parent)
    : KitWidget(parent), value_(std::clamp(value, 0.0, 1.0)), fill_(std::move(fill)), height_(height) {
  setFixedHeight(px(height_));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniBar::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c.track);
  const double r = std::min(99.0, height_ / 2);
  p.drawRoundedRect(QRectF(0, 0, width(), height_), r, r);
  // At zero only the track shows. A fill narrower than its rounding still draws, as Qt limits the
  // corner radius to half the width.
  if (value_ > 0) {
    p.setBrush(fill_(c));
    p.drawRoundedRect(QRectF(0, 0, width() * value_, height_), r, r);
  }
}

EmptyLine::EmptyLine(const QString& text, QWidget* parent) : KitWidget(parent) {
  auto* layout = vbox(this);
  layout->setContentsMargins(0, 8, 0, 8);
  // The 0 means no line limit, so a long text wraps instead of being cut.
  layout->addWidget(new KitLabel(
      text, [](const QWidget* w) { return ThemeX::t(w).bodyMedium.withColor(ThemeX::c(w).textSoft); }, 0, this));
}

StepList::StepList(const QStringList& steps, const QString& title, QWidget* parent) : KitWidget(parent) {
  auto* column = vbox(this);
  if (!title.isEmpty()) {
    column->addWidget(new KitLabel(title, [](const QWidget* w) { return ThemeX::t(w).titleMedium; }, 0, this));
    column->addSpacing(6);
  }
  for (int i = 0; i < steps.size(); ++i) {
    if (i > 0) column->addSpacing(4);
    auto* line = new QWidget(this);
    auto* row = hbox(line);
    auto* number = new KitLabel(QString::number(i + 1), [](const QWidget* w) {
      return ThemeX::t(w).bodyMedium.withWeight(600).withColor(ThemeX::c(w).textSoft);
    }, 1, line);
    // One width for every number makes the steps start at the same x; the top alignment below
    // keeps the number beside the first line of a step that wraps.
    number->setFixedWidth(20);
    row->addWidget(number, 0, Qt::AlignTop);
    row->addWidget(new KitLabel(steps[i], [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 0, line), 1);
    column->addWidget(line);
  }
}

RowLine::RowLine(QWidget* parent) : KitWidget(parent) {
  hbox(this)->addWidget(new Hairline(this));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Puts a line between neighbours, none before the first or after the last: three views give five
// widgets, one gives itself, none gives an empty list. The lines have no parent until the caller
// adds them to a layout.
std::vector<QWidget*> separated(const std::vector<QWidget*>& views) {
  std::vector<QWidget*> out;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (i > 0) out.push_back(new RowLine);
    out.push_back(views[i]);
  }
  return out;
}

Screen::Screen(Header header, const std::vector<QWidget*>& children, QWidget* parent) : KitWidget(parent) {
  auto* top = new QWidget;
  auto* column = vbox(top);
  if (!header.eyebrow.isEmpty()) {
    column->addWidget(new KitLabel(header.eyebrow, [](const QWidget* w) { return ThemeX::ty(w).eyebrow(); }, 1, top));
    column->addSpacing(4);
  }
  auto* titleRow = new QWidget(top);
  auto* row = hbox(titleRow);
  // The title wraps without a limit and takes the spare width; the actions are aligned to the top,
  // so they stay at its first line.
  row->addWidget(new KitLabel(header.title, [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 0, titleRow),
                 1);
  for (QWidget* action : header.actions) {
    row->addSpacing(8);
    row->addWidget(action, 0, Qt::AlignTop);
  }
  column->addWidget(titleRow);
  if (header.extra) {
    column->addSpacing(10);
    column->addWidget(header.extra);
  }
  frame_ = new PageFrame({.view = top, .back = header.back}, this);
  for (QWidget* child : children) frame_->addChild(child);
  vbox(this)->addWidget(frame_);
}

CopyField::CopyField(const QString& text, QWidget* parent) : KitWidget(parent), text_(text) {
  class Box : public KitWidget {
   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(ThemeX::c(this).track);
      p.drawRoundedRect(QRectF(rect()), 13, 13);
    }
  };
  auto* box = new Box;
  auto* row = hbox(box, 8);
  row->setContentsMargins(14, 6, 6, 6);
  auto* shown = new QLabel(text_, box);
  // A `QLabel` is used here because its text can be selected by mouse and keyboard, which leaves a
  // way to copy by hand.
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  shown->setWordWrap(true);
  shown->setFont(SystemType::style(400, 15, 20, 0).font());
  row->addWidget(shown, 1);

  auto* content = new KitWidget;
  auto* buttonRow = hbox(content, 6);
  buttonRow->setContentsMargins(8, 6, 8, 6);
  auto* glyph = new GlyphView(KitGlyph::copy, 16, role(&AppColors::button), content);
  buttonRow->addWidget(glyph);
  buttonLabel_ = new KitLabel(
      buttonText(), [](const QWidget* w) { return ThemeX::ty(w).button().withColor(ThemeX::c(w).button); }, 1,
      content);
  buttonRow->addWidget(buttonLabel_);
  button_ = new Pressable(content, [this] { copy(); }, box);
  button_->setObjectName(QStringLiteral("copyButton"));
  // Lets `setCopied` find the glyph again. The pointer is stored untyped and cast back there, so
  // it has to stay a `GlyphView`; it lives inside the button's content.
  button_->setProperty("glyph", QVariant::fromValue<void*>(glyph));
  row->addWidget(button_);
  hbox(this)->addWidget(box);
}

CopyField::~CopyField() {
  // The timer's callback uses this field, so one still running has to be stopped before the field
  // is gone.
  if (reset_ && timers_) timers_->cancel(reset_);
}

QString CopyField::buttonText() const {
  return copied_ ? QStringLiteral("Gekopieerd") : QStringLiteral("Kopieer");
}

void CopyField::copy() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(text_);
  // A failing clipboard keeps the field as it was.
  if (clipboard->text() != text_) return;
  // The text is on the clipboard by now; a field that is no longer visible just skips the
  // confirmation.
  if (!isVisible()) return;
  setCopied(true);
  // A second tap during the confirmation starts its time afresh; without this the first timer
  // would end it early. It comes before `timers_` is assigned, so the old timer is cancelled where
  // it was started.
  if (reset_ && timers_) timers_->cancel(reset_);
  timers_ = &KitX::timers(this);
  reset_ = timers_->start(std::chrono::milliseconds(kCopiedMs), [this] {
    // Marks that no timer is pending, so a later tap or the destructor does not cancel one that
    // has already fired.
    reset_ = 0;
    setCopied(false);
  });
}

void CopyField::setCopied(bool copied) {
  // Set before the label, as `buttonText` reads it.
  copied_ = copied;
  buttonLabel_->setText(buttonText());
  static_cast<GlyphView*>(button_->property("glyph").value<void*>())
      ->setGlyph(copied ? KitGlyph::checkmark : KitGlyph::copy);
}

// Asks whether it was passed only when the item has no weight and is no exam; an exam without a
// weight still asks for a grade.
QString resultAsk(const GradeItem& item) {
  return !item.weight && !item.isExam() ? QStringLiteral("Gehaald?") : QStringLiteral("Cijfer invullen");
}

// Without a date the times are left out as well. An end date equal to the date adds nothing, and
// an end time shows only behind a start time: a one-day item with both times reads as the day, a
// dot, then start–end.
QString whenText(const GradeItem& item) {
  if (!item.date) return QStringLiteral("Datum onbekend");
  QString text = fmtDay(atMidnight(*item.date));
  if (item.endDate && *item.endDate != *item.date) text += QStringLiteral(" – ") + fmtDay(atMidnight(*item.endDate));
  if (item.startTime) {
    text += QStringLiteral(" · ") + fmtTime(*item.startTime);
    if (item.endTime) text += QStringLiteral("–") + fmtTime(*item.endTime);
  }
  return text;
}

}  // namespace vamsu::app
