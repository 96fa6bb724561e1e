/*
 * Paints a focus session or a routine lock as one dark card and keeps it current. Store signals, a
 * resize, and the pulse or flash of the actions object lead to the same refill, which takes one
 * snapshot of the moment and hands it to the visual, the clock, the corner piece, the pills and
 * the round button. Widgets that come and go are built when first needed and updated in place
 * afterwards, with guarded pointers recording which are in use. Taps go back to the actions object
 * or the store.
 */
#include "app/ui/screens/focusscreen/FocusRunning.h"

#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

// The callback given to actions_ lets its pulse and flash refill the page without any store
// signal. The frame, the visual and the clock are made before the first fill(), which uses all
// three without a null check.
FocusRunning::FocusRunning(QWidget* parent)
    : KitWidget(parent), actions_(this, [this] { fill(); }) {
  setObjectName(QStringLiteral("focus-donker-pagina"));
  AppTheme::apply(this, Brightness::Dark);
  frame_ = new FocusCardFrame(this);
  frame_->setObjectName(QStringLiteral("focus-donker"));
  frame_->setDark(true);
  visual_ = new FocusSlot;
  frame_->setVisual(visual_);
  clock_ = FocusTimerParts::makeClock();
  frame_->setClock(clock_);
  StoreScope::follow(this,
                     {&FocusTicker::tickChanged, &FocusControl::focusChanged, &StudyTables::coursesChanged,
                      &StoreSettings::settingsChanged, &StudyTables::tasksChanged},
                     [this] { fill(); });
  fill();
}

void FocusRunning::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  frame_->setGeometry(rect());
  // The main button is made for the card's button size.
  fill();
}

// One snapshot feeds the clock, the pills and the button, so they agree on the same moment. With
// no store in scope the page keeps what it last showed.
void FocusRunning::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const FocusTimerParts parts = actions_.partsOf(this, *store);
  frame_->refresh();
  fillTrailing(parts);
  // The visual: a routine lock shows the lock ring; else the course's tree.
  const FocusSlot::Input in = parts.visual();
  visual_->set(in);
  const bool routine = parts.routineMode;
  const bool table = parts.tableSession();
  const std::optional<Course> course = in.course;
  const Moment now = parts.now;
  const bool trees = in.trees;
  // The frame asks for the tree's top with a size of its own, so the lambda carries this refill's
  // course, moment and flags by value and looks up the choice again on each call. A routine lock,
  // a table session or a missing choice gives no top.
  frame_->setVisualTop([this, course, now, routine, table, trees](QSizeF size) -> std::optional<double> {
    const FocusChoice* choice = StoreScope::find<FocusChoice>(this);
    if (!choice || routine || table) return std::nullopt;
    return FocusSlot::treeTop(*choice, StoreScope::read<StudyFigures>(this), trees, course, now, size);
  });
  parts.applyClock(clock_);
  frame_->setSub(parts.subText());
  fillPills(parts);
  fillButton(parts);
}

// Each case forgets the other case's widget. Without that, going from lock to emergency and back
// could find lock_ still set, skip the building block and leave the frame without its pill.
void FocusRunning::fillTrailing(const FocusTimerParts& parts) {
  switch (parts.trailing()) {
    case FocusTimerParts::Trailing::emergency:
      lock_ = nullptr;
      if (!emergency_) {
        emergency_ = new FocusQuietAction(FocusTimerParts::emergencyText(), [this] { actions_.emergency(); });
        emergency_->setObjectName(QStringLiteral("noodstop"));
        frame_->setTrailing(emergency_);
      }
      break;
    case FocusTimerParts::Trailing::lock:
      emergency_ = nullptr;
      if (!lock_) {
        FocusPillLook look;
        look.lead = FocusPillLook::Lead::glyph;
        look.leadIcon = FocusIcon::of(AppIcons::lockOpen, 18, role(&AppColors::textSoft));
        look.padding = 13;
        look.minHeight = 44;
        look.minWidth = 44;
        look.fill = role(&AppColors::track);
        lock_ = new FocusPill(look, [this] { actions_.lock(); });
        lock_->setObjectName(QStringLiteral("slot"));
        lock_->setToolTip(FocusTimerParts::lockedText());
        KitAccess::mark(lock_, KitAccess::Role::Button, FocusTimerParts::lockedText());
        frame_->setTrailing(lock_);
      }
      break;
    case FocusTimerParts::Trailing::none:
      emergency_ = nullptr;
      lock_ = nullptr;
      frame_->setTrailing(nullptr);
      break;
  }
}

void FocusRunning::fillPills(const FocusTimerParts& parts) {
  FocusControl& store = *parts.store;
  const FocusLengths& lengths = StoreScope::read<FocusLengths>(this);
  // A face on its way out may see the session end: it shows no course.
  const FocusTimerParts::Pills kind =
      !parts.session && parts.pills() != FocusTimerParts::Pills::modeLabel ? FocusTimerParts::Pills::none
                                                                           : parts.pills();
  switch (kind) {
    case FocusTimerParts::Pills::modeLabel: {
      coursePills_ = nullptr;
      std::function<void()> onTap;
      // The time label can be tapped only while counting down and while tap settings are not held;
      // otherwise onTap stays empty, and so does the object name.
      if (lengths.focusCountsDown() && !store.tapSettingsHeld()) onTap = parts.onTime;
      if (!mode_) {
        mode_ = new FocusModeToggle(focusTimeChoiceLabel(lengths), onTap);
        frame_->setPills(mode_);
      } else {
        mode_->set(focusTimeChoiceLabel(lengths), onTap);
      }
      mode_->setObjectName(onTap ? QStringLiteral("tijd") : QString());
      if (onTap) {
        KitAccess::mark(mode_, KitAccess::Role::Button, focusCountdownLabel(lengths.focusCountdownMinutes()));
      }
      break;
    }
    case FocusTimerParts::Pills::coursePills:
    case FocusTimerParts::Pills::courseRow: {
      // The dark page shows only this device's session: the course pills.
      mode_ = nullptr;
      // parts.session is set here: without one, kind comes out as none unless it is modeLabel. A
      // course id that the choice does not know becomes empty, and the pills then have the
      // session's own course name to go by.
      const std::optional<QString> id =
          parts.choice->courseOf(parts.session->courseId) ? parts.session->courseId : std::optional<QString>();
      QPointer<FocusControl> owner(&store);
      if (!coursePills_) {
        coursePills_ = new FocusCoursePills(
            true, id,
            [owner](const std::optional<QString>& picked) {
              if (owner && picked) owner->setZuveziCourse(*picked);
            },
            nullptr, parts.session->courseName);
        coursePills_->setObjectName(QStringLiteral("tik-vakken"));
        frame_->setPills(coursePills_);
      } else {
        coursePills_->setSelected(id, parts.session->courseName);
      }
      break;
    }
    case FocusTimerParts::Pills::none:
      mode_ = nullptr;
      coursePills_ = nullptr;
      frame_->setPills(nullptr);
      break;
  }
}

void FocusRunning::fillButton(const FocusTimerParts& parts) {
  // A button size of 0 or less is replaced by 120, while a size of 96 stays 96. The refill after
  // each resize brings in the new size.
  const double size = frame_->cardLayout().buttonSize > 0 ? frame_->cardLayout().buttonSize : 120;
  const std::optional<FocusTimerParts::Button> b = parts.button(size);
  if (!b) {
    frame_->setButton(nullptr);
    return;
  }
  // Without an action the tap stays empty. Otherwise it holds a guarded pointer, so a tap that
  // comes after the page is gone does nothing.
  std::function<void()> tap;
  if (b->action) {
    QPointer<QWidget> self(this);
    tap = [self, action = b->action] {
      if (self) action(self);
    };
  }
  if (!button_) {
    button_ = new FocusRoundButton(b->look, tap);
    frame_->setButton(button_);
  } else {
    button_->setLook(b->look);
    button_->setOnTap(tap);
  }
  button_->setObjectName(b->key);
}

}  // namespace vamsu::app
