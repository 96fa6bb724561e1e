/*
 * Shows the dark focus page while no session runs: a card with the visual, the length clock, the
 * mode toggle, the course pill and the button that taps in. The store's signals, a resize and each
 * local action all lead to fill(), which pushes the present state into those parts. A mode or
 * length just chosen is kept in modeOverride_ or pendingMinutes_ and shown at once, until the
 * write to the settings has answered. The picker is steered by picking_: open() sets it, done()
 * keeps the wheel's value and cancel() drops it.
 */
#include "app/ui/screens/focusscreen/FocusRest.h"

#include <QResizeEvent>

#include <algorithm>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusCardPicker.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

QString countdownWord() { return tr4("Aftellen", "Countdown", "Minuteur", "Timer"); }

}  // namespace

// The mode toggle and the course pill: beside each other, or the pill under
// the toggle when both do not fit the screen's width less 64.
class FocusRest::Pills : public KitWidget {
 public:
  explicit Pills(QWidget* parent = nullptr) : KitWidget(parent) {}
  // Both pointers must be set right after construction, since measuring and placing use them
  // unchecked.
  FocusModeToggle* toggle = nullptr;
  FocusCoursePills* course = nullptr;
  // Decided by fill(), which knows the screen's width; this widget only follows it.
  bool under = false;
  double box = 0;  // logical width of the toggle's box

  // The toggle's box and the gap are logical and are multiplied by the zoom here, while the
  // children's own hints are used as they come. A box of 150 at zoom 1.2 takes 180, and the gap
  // becomes 9.
  QSize sizeHint() const override {
    const double z = ThemeX::zoom(this);
    const QSize t = toggle->sizeHint(), c = course->sizeHint();
    const int gap = static_cast<int>(8 * z);
    const int boxW = static_cast<int>(box * z);
    // A course pill without a size takes no gap either, so the toggle stands alone.
    if (c.isEmpty()) return {boxW, t.height()};
    if (under) return {std::max(boxW, c.width()), t.height() + gap + c.height()};
    return {boxW + gap + c.width(), std::max(t.height(), c.height())};
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void themeChanged() override { place(); }

 private:
  void place() {
    const double z = ThemeX::zoom(this);
    const QSize t = toggle->sizeHint(), c = course->sizeHint();
    const int gap = static_cast<int>(8 * z);
    const int boxW = std::min(static_cast<int>(box * z), width());
    if (under) {
      toggle->setGeometry((width() - boxW) / 2, 0, boxW, t.height());
      const int cw = std::min(c.width(), width());
      course->setGeometry((width() - cw) / 2, t.height() + gap, cw, c.height());
      return;
    }
    const int h = height();
    toggle->setGeometry(0, (h - t.height()) / 2, boxW, t.height());
    // Beside the toggle the pill gets at most what is left: in a width of 300 with a box of 150
    // and a gap of 8 that is 142.
    const int cw = std::max(0, std::min(c.width(), width() - boxW - gap));
    course->setGeometry(boxW + gap, (h - c.height()) / 2, cw, c.height());
  }
};

FocusRest::FocusRest(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focus-rust-pagina"));
  // Set on the page before its parts are made, so they find the dark theme from their first
  // look-up.
  AppTheme::apply(this, Brightness::Dark);
  frame_ = new FocusCardFrame(this);
  frame_->setObjectName(QStringLiteral("focus-rust"));
  frame_->setDark(false);
  visual_ = new FocusSlot;
  frame_->setVisual(visual_);
  clockText_ = FocusTimerParts::makeClock(nullptr);
  clock_ = new Pressable(clockText_, {});
  frame_->setClock(clock_);
  pills_ = new Pills;
  // Toggle and pill start empty; fill() gives them their label, selection and actions.
  pills_->toggle = new FocusModeToggle(QString(), {}, 0, pills_);
  pills_->course = new FocusCoursePills(true, std::nullopt, {}, pills_);
  frame_->setPills(pills_);
  FocusRoundLook look;
  look.label = FocusTimerParts::touchInText();
  look.icon = FocusIcon::of(FocusGlyph::radioWaves, 28, role(&AppColors::onButton));
  look.primary = true;
  button_ = new FocusRoundButton(look, [this] { tapIn(); });
  button_->setObjectName(QStringLiteral("tik-aan"));
  frame_->setButton(button_);
  // Going away from the open picker keeps the chosen length, just as leaving the view does through
  // left().
  frame_->setOnAway([this] { done(); });
  connect(&FocusDark::instance(), &FocusDark::inViewChanged, this, [this] { left(); });
  StoreScope::follow(this, {&FocusControl::focusChanged, &StudyTables::coursesChanged, &StoreSettings::settingsChanged},
                     [this] { fill(); });
  if (startSheet() == QStringLiteral("tijd")) {
    // Opens the picker by itself after 900 ms when the app was started for that sheet. open()
    // makes its usual checks at that moment, so it may still do nothing.
    sheetTimer_ = KitX::timers(this).start(std::chrono::milliseconds(900), bound(this, [this] {
                                             sheetTimer_ = 0;
                                             open();
                                           }));
  }
  fill();
}

FocusRest::~FocusRest() {
  if (sheetTimer_) KitX::timers(this).cancel(sheetTimer_);
}

// The frame is sized first because fill() reads its layout for the button. The refill is needed
// since the pills' width and arrangement depend on the page's width.
void FocusRest::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  frame_->setGeometry(rect());
  fill();
}

// The mode just switched to wins over the stored one while its write is under way. Without the
// lengths store the answer is no.
bool FocusRest::counting() const {
  if (modeOverride_) return *modeOverride_;
  const FocusLengths* lengths = StoreScope::find<FocusLengths>(this);
  return lengths && lengths->focusCountsDown();
}

// Like counting(), prefers the length still being written. Without the lengths store it is 0.
int FocusRest::shown() const {
  if (pendingMinutes_) return *pendingMinutes_;
  const FocusLengths* lengths = StoreScope::find<FocusLengths>(this);
  return lengths ? lengths->focusCountdownMinutes() : 0;
}

// A length can be picked only in countdown mode and while the tap settings are not held.
bool FocusRest::mayPick() const {
  const FocusControl* store = StoreScope::find<FocusControl>(this);
  return store && counting() && !store->tapSettingsHeld();
}

void FocusRest::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const bool count = counting();
  const int minutes = shown();
  const bool pick = mayPick();
  // An open picker that may no longer be open closes on the spot.
  if (picking_ && !pick) picking_ = false;
  const std::optional<Course> course = StoreScope::read<FocusChoice>(this).defaultFocusCourse();

  // The mode toggle keeps one width for both labels.
  const TextStyle button = ThemeX::ty(this).button();
  // Holds the local style by reference, so this function must not be kept beyond this call.
  const TextMeasure measure = [&button](const QString& text) { return KitText::naturalWidth(text, button); };
  const double toggleWidth =
      std::max(focusModeToggleWidth(measure, countdownWord()), focusModeToggleWidth(measure, focusUntilLabel()));
  const double z = ThemeX::zoom(this);
  const double screen = width() / z;
  // Worked in logical units: a page 400 wide at zoom 1.25 is a screen of 320, so the box may be at
  // most 256.
  pills_->box = std::min(screen - 64, toggleWidth);
  std::function<void()> onSwitch;
  // While the settings are held the toggle gets an empty action and only shows the mode.
  if (!store->tapSettingsHeld()) onSwitch = [this] { switchMode(); };
  pills_->toggle->set(count ? countdownWord() : focusUntilLabel(), onSwitch, pills_->box);
  QPointer<FocusControl> owner(store);
  pills_->course->setSelected(course ? std::optional(course->id) : std::nullopt);
  pills_->course->setOnPick([owner](const std::optional<QString>& id) {
    if (owner && id) owner->setFocusCourse(*id);
  });
  QString label = focusNoCourseLabel();
  if (course) label = course->shortName && !course->shortName->isEmpty() ? *course->shortName : course->name;
  // With a box of 150 and a limit of 256, a dropdown of 90 makes 248 and stays beside the toggle;
  // one of 100 makes 258 and goes under it.
  pills_->under = pills_->box + 8 + focusDropdownWidth(measure, label) > screen - 64;
  pills_->updateGeometry();
  pills_->resize(pills_->sizeHint());

  // The length clock.
  clockText_->setStyle([count](const QWidget* w) { return FocusTimerParts::clockStyle(w, !count); });
  clockText_->setText(focusLengthDigits(count ? minutes : 0));
  // The clock is a button only while a length can be picked. Otherwise action and object name are
  // taken away again and the text is described as an image.
  if (pick) {
    clock_->setOnTap([this] { open(); });
    clock_->setObjectName(QStringLiteral("tijd"));
    KitAccess::mark(clock_, KitAccess::Role::Button, focusCountdownLabel(minutes));
  } else {
    clock_->setOnTap({});
    clock_->setObjectName(QString());
    KitAccess::mark(clockText_, KitAccess::Role::Image, clockText_->text());
  }

  FocusSlot::Input in;
  in.store = store;
  in.trees = StoreScope::read<StoreSettings>(this).trees();
  in.course = course;
  in.now = store->focusNow();
  in.dim = true;
  visual_->set(in);

  FocusRoundLook look = button_->look();
  // A layout without a positive button size leaves the button at the size it has.
  look.size = frame_->cardLayout().buttonSize > 0 ? frame_->cardLayout().buttonSize : look.size;
  look.label = FocusTimerParts::touchInText();
  button_->setLook(look);

  // The picker is made as soon as picking is allowed, before it is opened, and is removed when
  // picking is no longer allowed. Its wheel writes each turn straight into wheel_.
  if (pick || picking_) {
    if (!picker_) {
      picker_ = new FocusCardPicker([this] { cancel(); }, [this] { done(); }, [this](double row) {
        auto* wheel = new TimeWheel(wheel_, [this](std::chrono::seconds value) { wheel_ = value; }, row);
        wheel->setObjectName(QStringLiteral("tijdwiel"));
        return wheel;
      });
      frame_->setPicker(picker_);
    }
  } else if (picker_) {
    frame_->setPicker(nullptr);
    picker_ = nullptr;
  }
  // Follows setPicker(), so the frame has its picker before it is told to show it.
  frame_->setPicking(picking_);
  frame_->refresh();
}

void FocusRest::open() {
  if (picking_ || !counting()) return;
  const FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store || store->tapSettingsHeld()) return;
  picking_ = true;
  // Starts from the length on the clock, so turns left in wheel_ by a cancelled picker do not come
  // back. A wheel that already exists has to be told the new value.
  wheel_ = TimeWheel::clamp(std::chrono::minutes(shown()));
  if (picker_) {
    if (auto* wheel = qobject_cast<TimeWheel*>(static_cast<FocusCardPicker*>(picker_.data())->wheel()))
      wheel->setValue(wheel_);
  }
  fill();
}

// Several paths end here, so only the first call after open() acts. The comparison with shown()
// comes before pendingMinutes_ is set, as shown() would then return the new value. An unchanged
// length writes nothing.
void FocusRest::done() {
  if (!picking_) return;
  const int m = static_cast<int>(TimeWheel::clamp(wheel_).count());
  const bool changed = m != shown();
  picking_ = false;
  if (changed) pendingMinutes_ = m;
  fill();
  if (!changed) return;
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  StoreScope::read<FocusLengths>(this).setFocusSessionMinutes(m).listen(this, [this, m](const Done*, std::exception_ptr) {
    // Only the answer to the latest choice clears it. After picking 25 and then 40, the answer for
    // 25 finds 40 pending and leaves it. Success and failure are treated alike: the clock goes
    // back to the stored length.
    if (pendingMinutes_ != m) return;
    pendingMinutes_.reset();
    fill();
  });
}

void FocusRest::cancel() {
  if (!picking_) return;
  picking_ = false;
  fill();
}

// Runs on each change of view, but only being out of view closes the picker.
void FocusRest::left() {
  if (!FocusDark::inView()) done();
}

void FocusRest::switchMode() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store || store->tapSettingsHeld()) return;
  const bool next = !counting();
  modeOverride_ = next;
  // A pending length and an open picker belong to the mode being left, so both are dropped.
  pendingMinutes_.reset();
  picking_ = false;
  ++pendingSwitches_;
  fill();
  StoreScope::read<FocusLengths>(this).setFocusMode(next).listen(this, [this](const Done*, std::exception_ptr) {
    // Counts the writes still open. After two quick switches the first answer brings the count
    // from 2 to 1 and the override stays; at 0 the stored mode takes over, so the toggle does not
    // jump back in between.
    if (--pendingSwitches_ == 0) {
      modeOverride_.reset();
      fill();
    }
  });
}

void FocusRest::tapIn() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  // A touch starts with the mode and length just chosen.
  StoreScope::read<FocusLengths>(this).settingsWrites().listen(this, [this](const Done*, std::exception_ptr) {
    // Lock and touch are looked up after the wait, as things may have changed meanwhile; if either
    // is missing nothing starts.
    const LockBridge* lock = StoreScope::find<LockBridge>(this);
    FocusTouch* touch = FocusTouch::instance();
    if (!lock || !touch) return;
    const std::optional<ZuveziState> state = lock->zuvezi();
    // Tapping in without a tag needs a known lock state with the app tap on and no parent code
    // set. Everything else, an unknown state included, goes through tikInApp().
    if (state && state->appTapOn() && !StoreScope::read<ParentMode>(this).codeSet()) {
      touch->tapInWithoutTag(this);
    } else {
      touch->tikInApp(this);
    }
  });
}

}  // namespace vamsu::app
