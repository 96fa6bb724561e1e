/*
 * Provides form fields that show a date or a time in a box and open a picker when tapped. PickBox
 * only displays: its owner hands it text and callbacks through present. DateField and TimeField
 * hold the value, and their fill turns it into that call. A picked or cleared value goes to
 * onChanged_ and is not stored, so the box changes only when the owner calls setValue.
 */
#include "app/ui/fields/PickFields.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "app/l10n/Formats.h"
#include "app/ui/fields/Pickers.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/time/Clock.h"

namespace vamsu::app {
namespace {

// The box itself: 48 high, `track`, radius 12.
class BoxFace : public KitWidget {
 public:
  using KitWidget::KitWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).track);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};

// Limits what the date picker offers; setValue does not check against them.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2036, 1, 1);
// Minutes from midnight: 9 * 60 = 540, so the time picker opens at 09:00 when the field has no
// value.
constexpr int kNoTime = 9 * 60;

}  // namespace

PickBox::PickBox(KitGlyph glyph, QWidget* parent) : KitWidget(parent) {
  auto* face = new BoxFace;
  face->setFixedHeight(48);
  auto* row = new QHBoxLayout(face);
  // The right margin is smaller because the last item brings 8 of its own, as the cross's padding
  // or as gap_: 6 + 8 = 14, equal to the left side.
  row->setContentsMargins(14, 0, 6, 0);
  row->setSpacing(0);
  row->addWidget(new GlyphView(glyph, 17, role(&AppColors::textSecondary), face), 0, Qt::AlignVCenter);
  row->addSpacing(9);
  label_ = new KitLabel(
      QString(),
      [this](const QWidget* w) {
        const AppColors& c = ThemeX::c(w);
        return ThemeX::ty(w).body().withColor(hasValue_ ? c.text : c.textSoft);
      },
      1, face);
  label_->setObjectName(QStringLiteral("pickText"));
  // Ignoring the text's own width keeps a long text from widening the box; the label takes what
  // room is left.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(label_, 1, Qt::AlignVCenter);
  auto* cross = new QWidget;
  auto* crossRow = new QHBoxLayout(cross);
  // The padding widens the area to tap around the 17 wide cross to 33.
  crossRow->setContentsMargins(8, 8, 8, 8);
  crossRow->addWidget(new GlyphView(KitGlyph::crossCircle, 17, role(&AppColors::textSoft), cross));
  clear_ = new Pressable(cross, nullptr, face);
  clear_->setObjectName(QStringLiteral("pickClear"));
  row->addWidget(clear_, 0, Qt::AlignVCenter);
  gap_ = new QWidget(face);
  gap_->setFixedWidth(8);
  row->addWidget(gap_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  box_ = new Pressable(face, nullptr, this);
  box_->setObjectName(QStringLiteral("pickBox"));
  layout->addWidget(box_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Sets everything that varies in one call, so text, colour and buttons cannot disagree. hasValue_
// is set before the label is refreshed, because the label's style reads it.
void PickBox::present(const QString& text, bool hasValue, std::function<void()> onTap, std::function<void()> onClear) {
  hasValue_ = hasValue;
  label_->setText(text);
  label_->update();
  KitAccess::mark(box_, KitAccess::Role::Button, text);
  box_->setOnTap(std::move(onTap));
  // Decided before onClear is moved away, since a moved-from function can no longer be tested.
  // Exactly one of the cross and the gap is shown.
  const bool clearable = hasValue && onClear;
  clear_->setOnTap(clearable ? std::move(onClear) : std::function<void()>());
  clear_->setVisible(clearable);
  gap_->setVisible(!clearable);
}

QString PickBox::text() const { return label_->text(); }

// Asks for visibility relative to this box, so the answer is right even while the box is not on
// screen.
Pressable* PickBox::clearButton() const { return clear_->isVisibleTo(this) ? clear_ : nullptr; }

DateField::DateField(std::optional<QDate> value, Changed onChanged, const QString& placeholder, bool clearable,
                     QWidget* parent)
    : KitWidget(parent), value_(std::move(value)), onChanged_(std::move(onChanged)), placeholder_(placeholder),
      clearable_(clearable) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  box_ = new PickBox(KitGlyph::calendar, this);
  layout->addWidget(box_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fill();
}

// Only redraws and never reports, so the owner may call it from its own change callback.
void DateField::setValue(std::optional<QDate> value) {
  value_ = std::move(value);
  fill();
}

void DateField::fill() {
  const QString text = value_ ? fmtDay(value_->startOfDay()) : placeholder_;
  box_->present(text, value_.has_value(), [this] { pick(); },
             clearable_ ? std::function<void()>([this] {
               if (onChanged_) onChanged_(std::nullopt);
             })
                        : std::function<void()>());
}

void DateField::pick() {
  const QDate start = value_ ? *value_ : today(StoreScope::clockOr(this)).date();
  // Bound to this field, so a picker answered after the field is gone calls nothing.
  showDatePicker(this, start, kFirstDay, kLastDay).listen(this, [this](const std::optional<QDate>* day, std::exception_ptr) {
    // The pointer is null when the picker fails and the optional is empty when no day was picked;
    // both leave the value as it was.
    if (day && *day && onChanged_) onChanged_(**day);
  });
}

TimeField::TimeField(std::optional<int> minutes, Changed onChanged, const QString& placeholder, QWidget* parent)
    : KitWidget(parent), value_(minutes), onChanged_(std::move(onChanged)), placeholder_(placeholder) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  box_ = new PickBox(KitGlyph::clock, this);
  layout->addWidget(box_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fill();
}

void TimeField::setValue(std::optional<int> minutes) {
  value_ = minutes;
  fill();
}

// A time can always be cleared, so the callback is passed every time; present hides the cross
// while there is no value. Midnight, 0 minutes, is a value like any other, because absence is the
// empty optional.
void TimeField::fill() {
  box_->present(value_ ? fmtTime(*value_) : placeholder_, value_.has_value(), [this] { pick(); }, [this] {
    if (onChanged_) onChanged_(std::nullopt);
  });
}

void TimeField::pick() {
  // The suggested time is only where the picker starts; nothing is reported until the user picks
  // one.
  showTimePicker(this, value_.value_or(kNoTime)).listen(this, [this](const std::optional<int>* minutes, std::exception_ptr) {
    if (minutes && *minutes && onChanged_) onChanged_(**minutes);
  });
}

}  // namespace vamsu::app
