/*
 * Keeps one of two faces on the card and passes it the store's values. A store signal, a theme
 * change and a tap on the course row all end in the same fill, which takes this device's session,
 * or else a mirrored one, then builds the fitting face and drops the other. Height questions go to
 * the face in place, which covers the whole card. Whether the course pills are open is kept here
 * and handed to the running face when it is filled.
 */
#include "app/ui/screens/focusscreen/FocusCard.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/focusscreen/FocusCardFaces.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

FocusCard::FocusCard(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focus-kaart"));
  StoreScope::follow(this,
                     {&FocusControl::focusChanged, &FocusTicker::tickChanged, &StudyTables::coursesChanged,
                      &StoreSettings::settingsChanged, &StudyTables::tasksChanged},
                     [this] { fill(); });
  fill();
}

FocusCard::~FocusCard() = default;

FocusCard::Rest* FocusCard::rest() const { return rest_; }
FocusCard::Running* FocusCard::running() const { return running_; }

void FocusCard::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  // Without a store the card stays as it is; before the first face exists that means a height of
  // 0.
  if (!store) return;
  std::optional<FocusSession> session = store->ownSession();
  if (!session) session = store->mirroredSession();
  if (!session) {
    pillsOpen_ = false;
    if (running_) {
      // This fill may run inside a tap on the face itself, so deletion waits for the event loop.
      // The pointer is cleared at once, because a QPointer would go on naming the old face until
      // then.
      running_->deleteLater();
      running_ = nullptr;
    }
    if (!rest_) {
      rest_ = new Rest(this);
      rest_->show();
    }
    rest_->fill(*store);
  } else {
    if (rest_) {
      rest_->deleteLater();
      rest_ = nullptr;
    }
    if (!running_) {
      running_ = new Running(this, [this] {
        pillsOpen_ = !pillsOpen_;
        fill();
      },
                             [this] {
                               pillsOpen_ = false;
                               fill();
                             });
      running_->show();
    }
    running_->fill(*store, *session, session->viewAt(store->focusNow()), pillsOpen_);
  }
  updateGeometry();
  // A face made in this fill gets no resize event while the card keeps its size, so its geometry
  // is set here.
  if (QWidget* face = rest_ ? static_cast<QWidget*>(rest_) : running_) face->setGeometry(rect());
}

int FocusCard::heightForWidth(int width) const {
  if (rest_) return rest_->heightForWidth(width);
  if (running_) return running_->heightForWidth(width);
  return 0;
}

// Before a layout has given the card a width, the height is worked out for 360.
QSize FocusCard::sizeHint() const { return {width() > 0 ? width() : 360, heightForWidth(width() > 0 ? width() : 360)}; }

// A new look or layout width: the faces lay out again in their form, after
// the change has reached every widget (a fill may replace pieces it is
// still being sent to).
void FocusCard::themeChanged() {
  QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
}

void FocusCard::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  if (rest_) rest_->setGeometry(rect());
  if (running_) running_->setGeometry(rect());
}

}  // namespace vamsu::app
