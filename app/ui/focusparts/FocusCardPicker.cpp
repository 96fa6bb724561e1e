/*
 * Lays a wheel and two pills over a card, measured from a layout that is handed in. The
 * constructor makes the pills but only keeps the wheel's factory; the wheel is built once a layout
 * with a card rectangle has arrived. After that a new layout and a theme change run the same
 * placing pass, which recomputes the logical geometry and multiplies it by the zoom.
 */
#include "app/ui/focusparts/FocusCardPicker.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

FocusCardPicker::FocusCardPicker(std::function<void()> onCancel, std::function<void()> onDone, Wheel wheel,
                                 std::optional<QString> doneLabel, const QString& keyPrefix, QWidget* parent)
    : KitWidget(parent), makeWheel_(std::move(wheel)) {
  FocusPillLook cancel;
  cancel.label = tr4("Annuleer", "Cancel", "Annuler", "Abbrechen");
  cancel.padding = 12;
  cancel.fill = role(&AppColors::track);
  cancel.labelColor = role(&AppColors::text);
  cancel_ = new FocusPill(cancel, std::move(onCancel), this);
  cancel_->setObjectName(keyPrefix + QStringLiteral("-annuleer"));
  KitAccess::mark(cancel_, KitAccess::Role::Button, cancel.label);
  FocusPillLook strong;
  strong.label = doneLabel.value_or(tr4("Klaar", "Done", "OK", "Fertig"));
  strong.padding = 12;
  strong.fill = role(&AppColors::button);
  strong.labelColor = role(&AppColors::onButton);
  done_ = new FocusPill(strong, std::move(onDone), this);
  done_->setObjectName(keyPrefix + QStringLiteral("-klaar"));
  KitAccess::mark(done_, KitAccess::Role::Button, strong.label);
}

void FocusCardPicker::setCardLayout(const FocusCardLayout& layout) {
  layout_ = layout;
  place();
}

// Taps that reach the picker itself go no further.
void FocusCardPicker::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FocusCardPicker::themeChanged() { place(); }

void FocusCardPicker::place() {
  // A theme change may come before the first layout; without a card there is nothing to measure.
  if (layout_.cardRect.isEmpty()) return;
  geometry_ = FocusPickerGeometry::of(layout_, ThemeX::textScale(this));
  const double z = ThemeX::zoom(this);
  // A wheel serves one row height. Comparing doubles exactly works because rowHeight is floored:
  // 299 and 301 above the button row both give 53 and keep the wheel, 303 gives 54 and replaces
  // it.
  if (!wheel_ || wheelRow_ != geometry_.rowHeight) {
    delete wheel_;
    wheelRow_ = geometry_.rowHeight;
    wheel_ = makeWheel_ ? makeWheel_(wheelRow_) : nullptr;
    if (wheel_) {
      wheel_->setParent(this);
      // setParent() hides a widget, so it must be shown again.
      wheel_->show();
    }
  }
  if (wheel_) {
    // Across the card, centred, scaled down to fit.
    const QSize hint = wheel_->sizeHint();
    // The hint is already in widget pixels, the geometry is logical and needs z.
    const double w = std::min<double>(hint.width(), geometry_.wheel.width() * z);
    wheel_->move(static_cast<int>(std::round(geometry_.wheel.left() * z + (geometry_.wheel.width() * z - w) / 2)),
                 static_cast<int>(std::round(geometry_.wheel.top() * z)));
  }
  const auto put = [z](FocusPill* pill, const QRectF& r) {
    pill->setFixedSize(static_cast<int>(std::round(r.width() * z)), static_cast<int>(std::round(r.height() * z)));
    pill->move(static_cast<int>(std::round(r.left() * z)), static_cast<int>(std::round(r.top() * z)));
  };
  put(cancel_, geometry_.cancel);
  put(done_, geometry_.done);
}

}  // namespace vamsu::app
