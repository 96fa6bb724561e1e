/*
 * Shows and changes how a focus ends, how touching in works and the small lock switches.
 * Everything visible is drawn by fill() from the stores, with a pending value taking precedence
 * over the stored one while a change is on its way. The handlers record a pending value, fill,
 * send the write, and fill again on the answer; the stores' own signals lead to fill() as well. A
 * time from the wheel waits in pendingMinutes_ until flushTime() sends it, which the other
 * handlers do before their own work. chooseAppTap holds the longer chain for a new touching mode:
 * permission, apps, confirmation, write.
 */
#include "app/ui/screens/lockscreen/TikkenSheet.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/Reveal.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/ui/screens/lockscreen/LockRows.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {
namespace {

// A static inside the function is built at the first call, so the opener can be installed at any
// point of the start-up. It is empty until then, and the row tests for that.
std::function<void(QWidget*)>& dndOpener() {
  static std::function<void(QWidget*)> opener;
  return opener;
}

// Tested again after each wait: the QPointer turns null when the widget is destroyed, and a hidden
// widget counts as gone too.
bool stillShown(const QPointer<QWidget>& context) { return context && context->isVisible(); }

// Ease in and out: a cubic that is slow at both ends.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

}  // namespace

void setDndLinkOpener(std::function<void(QWidget*)> opener) { dndOpener() = std::move(opener); }

// The future is done both when the mode was changed and when a check, a refusal or a closed sheet
// ended the chain, so a caller cannot tell these apart from it. The new mode shows only in the
// lock state.
Future<Done> chooseAppTap(QWidget* context, AppTapMode mode) {
  LockBridge* lock = StoreScope::find<LockBridge>(context);
  FocusControl* focus = StoreScope::find<FocusControl>(context);
  if (!lock || !focus) return done();
  std::optional<ZuveziState> state = lock->zuvezi();
  if (!state) return done();
  if (mode == appTapModeOf(*state)) return done();
  // Strict mode needs a touchpoint to end a session with, so without one the request ends here,
  // before any question.
  if (mode == AppTapMode::strictOut && !state->hasPoint) return done();
  if (focus->tapSettingsHeld()) return done();
  // The steps below run after answers that may come when the sheet is gone, so they hold the
  // context weakly.
  QPointer<QWidget> ctx(context);

  // The last steps: the confirmations and the change itself.
  auto change = [ctx, mode, lock]() -> Future<Done> {
    // Each mode without a touchpoint gets one question: free is asked before send, strictOut
    // inside it. tagOnly passes through both places unasked.
    auto send = [ctx, mode, lock]() -> Future<Done> {
      if (!stillShown(ctx)) return done();
      auto sent = [mode, lock] {
        // The two flags spell out the mode: tagOnly gives false and false, free gives true and
        // false, strictOut gives true and true.
        return Zuvezi::setAppTap(mode != AppTapMode::tagOnly, mode == AppTapMode::strictOut)
            .then([lock](const LockAnswer& answer) {
              lock->setZuvezi(answer);
              return Done{};
            });
      };
      if (mode != AppTapMode::strictOut) return sent();
      return appTapStrictConfirm(ctx).then([ctx, sent](bool yes) -> Future<Done> {
        if (!yes || !stillShown(ctx)) return done();
        return sent();
      });
    };
    if (mode != AppTapMode::free) return send();
    return appTapConfirm(ctx).then([send](bool yes) -> Future<Done> { return yes ? send() : done(); });
  };

  // Going back to tagOnly asks nothing of the lock, and a lock that can already work without a
  // touchpoint needs no preparation. Both go straight to the change.
  if (mode == AppTapMode::tagOnly || state->canLockWithout) return change();

  // The lock must first be able to work without a touchpoint.
  auto withApps = [ctx, lock, change](LockAnswer inHand) -> Future<Done> {
    auto adopt = [ctx, lock, change](LockAnswer inHand) -> Future<Done> {
      // Adopted before the checks, so that a permission or app choice already made reaches the
      // bridge even when the mode change stops here.
      lock->setZuvezi(inHand);
      if (!inHand || !inHand->canLockWithout || !stillShown(ctx)) return done();
      return change();
    };
    // The picker comes only when the permission is there and the lock still cannot work without a
    // touchpoint. If it gives nothing, the state in hand goes on to adopt, where canLockWithout is
    // still false and the mode stays as it was.
    if (inHand && inHand->allowed() && !inHand->canLockWithout && stillShown(ctx)) {
      return pickLockApps(ctx).then([inHand, adopt](const LockAnswer& picked) {
        return adopt(picked ? picked : inHand);
      });
    }
    return adopt(inHand);
  };
  // Permission comes before the apps. Without an answer the state from the start is used: it is
  // not allowed, so withApps skips the picker and adopt ends the chain.
  if (!state->allowed()) {
    return allowLock(context).then([state, withApps](const LockAnswer& allowed) {
      return withApps(allowed ? allowed : state);
    });
  }
  return withApps(state);
}

// ---------------------------------------------------------------- the drawer

// The wheel's room, opening and closing over 200 ms from the top.
class TikkenSheet::Drawer : public KitWidget {
 public:
  // Each step asks for the drawer's new height: the sheet around it grows
  // and shrinks with it.
  explicit Drawer(QWidget* parent) : KitWidget(parent), share_(this, kWheelMs, 0, [this] { updateGeometry(); }) {
    // A fixed vertical policy makes the layout follow sizeHint exactly; that is what turns each
    // step of the share into a height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // Takes ownership of the wheel and deletes the one before it. The show() is needed because
  // setParent hides a widget.
  void open(TimeWheel* wheel) {
    delete wheel_;
    wheel_ = wheel;
    wheel_->setParent(this);
    wheel_->show();
    move(true);
  }
  void move(bool open) {
    if (platform::ReducedMotion::current().animationsOff()) {
      share_.jumpTo(open ? 1 : 0);
    } else {
      share_.animateTo(open ? 1 : 0);
    }
    updateGeometry();
    // Kept in view while the drawer opens under it.
    if (open && wheel_) reveal(wheel_);
  }
  // Still set after the drawer has closed: the wheel is kept and used again at the next opening.
  TimeWheel* wheel() const { return wheel_; }
  double share() const { return share_.value(); }
  QSize sizeHint() const override {
    const int full = wheel_ ? wheel_->sizeHint().height() : 0;
    // The share runs evenly and the easing is applied here. For a wheel 200 high, a share of 0.25
    // gives 4 × 0.25³ = 0.0625 and so 13 pixels, 0.5 gives 100 and 0.75 gives 188.
    return QSize(0, int(std::round(full * easeInOut(share_.value()))));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!wheel_) return;
    // Anchored at the top: the wheel keeps its height and is cut below.
    const int w = std::min(width(), std::max(wheel_->sizeHint().width(), 0));
    // Centred, and no wider than the drawer: a wheel of 300 in a drawer of 360 starts at 30, in a
    // drawer of 280 it gets 280 and starts at 0.
    wheel_->setGeometry((width() - w) / 2, 0, w, wheel_->sizeHint().height());
  }

 private:
  KitAnimation share_;
  TimeWheel* wheel_ = nullptr;
};

// ---------------------------------------------------------------- the sheet

TikkenSheet::TikkenSheet(bool openWheel, QWidget* parent) : KitWidget(parent), wheelOpen_(openWheel) {
  setObjectName(QStringLiteral("tikken"));
  focus_ = StoreScope::find<FocusControl>(parent);
  lengths_ = StoreScope::find<FocusLengths>(parent);
  lock_ = StoreScope::find<LockBridge>(parent);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  held_ = heldPill(body);
  column->addWidget(held_);

  column->addWidget(lockSectionHeader(tr4("Stand", "Mode", "Mode", "Modus"), body));
  // The rows start unticked and without an action, so disabled; the fill() at the end of the
  // constructor gives them both.
  untilRow_ = new CheckRow(tr4("Uittikken", "Touch out", "Badger pour sortir", "Wieder antippen"), false, {}, {});
  untilRow_->setObjectName(QStringLiteral("stand-tot"));
  countRow_ = new CheckRow(tr4("Aftellen", "Countdown", "Minuteur", "Timer"), false, {}, {});
  countRow_->setObjectName(QStringLiteral("stand-aftellen"));
  column->addWidget(new KitRows({untilRow_, countRow_}, 0.0, body));

  countGroup_ = new QWidget(body);
  auto* count = new QVBoxLayout(countGroup_);
  count->setContentsMargins(0, 0, 0, 0);
  count->setSpacing(0);
  timeRow_ = new TimeRow(tr4("Tijd", "Time", "Durée", "Zeit"), countGroup_);
  timeRow_->setObjectName(QStringLiteral("standaardtijd"));
  count->addWidget(timeRow_);
  drawer_ = new Drawer(countGroup_);
  count->addWidget(drawer_);
  // filling_ keeps a value set by fill() from being taken for a tap, which would start a write or
  // a question.
  fixed_ = new SwitchRow(tr4("Vast tot de tijd om is", "Locked until time is up", "Verrouillé jusqu’à la fin",
                          "Gesperrt, bis die Zeit um ist"),
                      false, [this](bool on) { if (!filling_) setFixed(on); }, countGroup_);
  fixed_->control()->setObjectName(QStringLiteral("vast"));
  count->addWidget(fixed_);
  column->addWidget(countGroup_);

  column->addWidget(lockSectionHeader(tr4("Waarmee tik je?", "How do you touch in?", "Comment badger ?",
                                          "Womit tippst du?"),
                                      body));
  std::vector<QWidget*> modes;
  // The mode's number is its place in modeRows_, which has three places, so the modes must stay
  // numbered 0 to 2.
  for (AppTapMode m : {AppTapMode::tagOnly, AppTapMode::free, AppTapMode::strictOut}) {
    auto* row = new CheckRow(appTapModeTitle(m), false, {}, {});
    row->setObjectName(QStringLiteral("zonder-tikpunt-") + appTapModeKey(m));
    modeRows_[int(m)] = row;
    modes.push_back(row);
  }
  column->addWidget(new KitRows(modes, 0.0, body));

  // Keeps the row's place in the column, as fill() deletes the row and builds it anew.
  dndHolder_ = new QWidget(body);
  auto* dnd = new QVBoxLayout(dndHolder_);
  dnd->setContentsMargins(0, 0, 0, 0);
  column->addWidget(dndHolder_);
  removal_ = new SwitchRow(tr4("Verwijderen blokkeren tijdens focus", "Block deleting during focus",
                            "Bloquer la suppression pendant le focus", "Löschen während des Fokus sperren"),
                        false, [this](bool on) { if (!filling_) setRemoval(on); }, body);
  removal_->control()->setObjectName(QStringLiteral("verwijderen-blokkeren"));
  column->addWidget(removal_);

  auto* frame = new SheetFrame(SheetFrame::Settings{tr4("Tikken", "Touch in & out", "Badger", "Antippen"), {body}}, this);
  frame_ = frame;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  if (window()) window()->installEventFilter(this);
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  fill();
  demoQuestion();
}

// A sheet closed with its wheel still open has a time not yet sent; its write starts here.
TikkenSheet::~TikkenSheet() { flushTime(); }

double TikkenSheet::wheelShare() const { return drawer_->share(); }

bool TikkenSheet::eventFilter(QObject* watched, QEvent* event) {
  // The wheel's rows follow the window's height.
  if (event->type() == QEvent::Resize && wheelOpen_ && drawer_->wheel()) {
    // The same bound as in fill(). A window going from 720 to 690 high changes the extent from 50
    // to 44 and rebuilds the wheel; one going from 900 to 720 stays at 50 and does nothing.
    const double extent = window()->height() >= 700 ? 50 : 44;
    if (drawer_->wheel()->property("extent").toDouble() != extent) fill();
  }
  return KitWidget::eventFilter(watched, event);
}

bool TikkenSheet::shown() const { return isVisible(); }

// A mode just tapped counts before the stored one, so the row stays ticked while the write is
// under way.
bool TikkenSheet::countsDown() const {
  if (pendingCountdown_) return *pendingCountdown_;
  return lengths_ && lengths_->focusCountsDown();
}

int TikkenSheet::storedMinutes() const { return lengths_ ? lengths_->focusCountdownMinutes() : 45; }

// For a start scene that names a question, asks it on top of the sheet. The answer is not used, so
// no setting is written from here.
void TikkenSheet::demoQuestion() {
  const auto sheet = startSheet();
  if (!sheet) return;
  const QString name = *sheet;
  std::function<void(QWidget*)> ask;
  if (name == QStringLiteral("streng-vraag")) {
    ask = [](QWidget* c) { appTapStrictConfirm(c); };
  } else if (name == QStringLiteral("vast-vraag")) {
    ask = [](QWidget* c) { fixedConfirm(c); };
  } else if (name == QStringLiteral("intikken-vraag") || name == QStringLiteral("intikken-vraag-leeg")) {
    ask = [](QWidget* c) { appTapConfirm(c); };
  }
  if (!ask) return;
  StoreScope::timersOr(this).start(std::chrono::milliseconds(700), bound(this, [this, ask] {
                                     if (shown()) ask(this);
                                   }));
}

// Can run at any moment, also in the middle of an animation or a write, so it derives everything
// anew and touches the wheel only when it has to. Without a lock state or without nfc the whole
// frame is hidden.
void TikkenSheet::fill() {
  const std::optional<ZuveziState> state = lock_ ? lock_->zuvezi() : std::nullopt;
  if (!state || !state->nfc) {
    frame_->setVisible(false);
    return;
  }
  frame_->setVisible(true);
  filling_ = true;
  const bool held = focus_->tapSettingsHeld();
  // While the settings are held, the wheel closes and a time not yet sent is dropped, not written.
  // The rows below get empty actions, which disables them.
  if (held) {
    wheelOpen_ = false;
    pendingMinutes_.reset();
  }
  held_->setVisible(held);
  const bool down = countsDown();
  untilRow_->set(!down, held ? std::function<void()>() : [this] { mode(false); }, std::nullopt);
  countRow_->set(down, held ? std::function<void()>() : [this] { mode(true); }, std::nullopt);
  // Read before setVisible, which changes the answer of isHidden. The isVisible test keeps the
  // fill in the constructor from scrolling.
  const bool opens = down && countGroup_->isHidden();
  countGroup_->setVisible(down);
  if (opens && isVisible()) reveal(countGroup_);

  const int minutes = pendingMinutes_.value_or(storedMinutes());
  timeRow_->set(fmtMinutes(minutes), wheelOpen_ && down, held ? std::function<void()>() : [this] { toggleTime(); });
  if (wheelOpen_ && down) {
    const double extent = window() && window()->height() >= 700 ? 50 : 44;
    TimeWheel* wheel = drawer_->wheel();
    // A new wheel only when there is none or its extent no longer fits. It starts at the pending
    // time if there is one, so a rebuild keeps the choice.
    if (!wheel || wheel->property("extent").toDouble() != extent) {
      wheel = new TimeWheel(std::chrono::minutes(minutes), [this](std::chrono::minutes m) { timeChanged(m); }, extent);
      wheel->setObjectName(QStringLiteral("tijdwiel"));
      // Remembers what the wheel was built with, for the comparison here and in eventFilter.
      wheel->setProperty("extent", extent);
      drawer_->open(wheel);
    } else if (drawer_->share() < 1 && drawer_->wheel()) {
      drawer_->move(true);
    }
  } else if (drawer_->wheel()) {
    drawer_->move(false);
  }
  fixed_->setValue(pendingFixed_.value_or(state->planFixed));
  fixed_->setEnabled(!held);

  const AppTapMode current = appTapModeOf(*state);
  const auto missing = appTapMissing(*state);
  for (AppTapMode m : {AppTapMode::tagOnly, AppTapMode::free, AppTapMode::strictOut}) {
    CheckRow* row = modeRows_[int(m)];
    // Strict mode is offered only with a touchpoint, but stays visible while it is the current
    // mode, so that a tick is not lost from the list.
    row->setVisible(m != AppTapMode::strictOut || state->hasPoint || current == AppTapMode::strictOut);
    std::optional<QString> note;
    if (m == current) note = appTapNote(*state);
    row->set(m == current, held ? std::function<void()>() : [this, m] { modeTapped(m); }, note);
  }

  delete dndRow_;
  // Without do-not-disturb no new row follows, and the next fill would delete the old pointer a
  // second time.
  dndRow_ = nullptr;
  if (state->dndAvailable) {
    dndRow_ = new SettingRow(tr4("Niet storen tijdens focus", "Do Not Disturb during focus",
                                 "Ne pas déranger pendant le focus", "Nicht stören während des Fokus"),
                             state->dnd ? tr4("Aan", "On", "Activé", "Ein") : QString(), dndHolder_, KitColor{},
                             held ? std::function<void()>() : [this] {
                               flushTime();
                               if (dndOpener()) dndOpener()(this);
                             });
    dndRow_->setObjectName(QStringLiteral("niet-storen"));
    dndHolder_->layout()->addWidget(dndRow_);
  }
  removal_->setValue(pendingRemoval_.value_or(state->removalBlock));
  removal_->setEnabled(!held);
  filling_ = false;
}

// Sends the wheel's time if it differs from the stored one: with 45 stored, choosing 45 only
// clears the pending value. The write also sets the countdown mode, as its first argument is true.
void TikkenSheet::flushTime() {
  if (!pendingMinutes_ || !focus_) return;
  const int value = *pendingMinutes_;
  if (value == storedMinutes()) {
    pendingMinutes_.reset();
    if (shown()) fill();
    return;
  }
  lengths_->setFocusMode(true, value).then(this, [this, value](const Done&) {
    // Cleared only if nothing changed meanwhile. If 30 was sent and 60 chosen before the answer,
    // the pending 60 stays; with the wheel open again the value stays as well.
    if (shown() && pendingMinutes_ == value && !wheelOpen_) {
      pendingMinutes_.reset();
      fill();
    }
    return Done{};
  });
}

void TikkenSheet::timeChanged(std::chrono::minutes value) {
  // Turning the wheel writes nothing yet; it only changes what the time row shows.
  pendingMinutes_ = int(value.count());
  fill();
}

void TikkenSheet::toggleTime() {
  if (wheelOpen_) {
    wheelOpen_ = false;
    flushTime();
  } else {
    wheelOpen_ = true;
  }
  fill();
}

void TikkenSheet::mode(bool countdown) {
  // Must come before the mode's own write: the flush sets the countdown on, and sent afterwards it
  // would undo a choice for touching out.
  flushTime();
  pendingCountdown_ = countdown;
  ++inFlight_;
  fill();
  lengths_->setFocusMode(countdown).listen(this, [this](const Done*, std::exception_ptr) {
    if (!shown()) return;
    // With two quick taps the count is 2; the first answer brings it to 1 and the pending mode
    // stays, the second clears it. Otherwise the first answer could tick the older choice for a
    // moment. A failed write counts down too.
    if (--inFlight_ == 0) pendingCountdown_.reset();
    fill();
  });
}

// Switching on asks for confirmation first, switching off writes at once.
void TikkenSheet::setFixed(bool on) {
  flushTime();
  auto write = [this, on] {
    pendingFixed_ = on;
    fill();
    StoreScope::read<FocusLockCalls>(this).setFocusFixed(on).listen(this, [this](const Done*, std::exception_ptr) {
      if (!shown()) return;
      // Cleared on failure as well, so the switch falls back to what the lock state says.
      pendingFixed_.reset();
      fill();
    });
  };
  if (!on) return write();
  // The switch stays as the state says until the answer.
  fill();
  fixedConfirm(this).then(this, [this, write](bool yes) {
    if (yes && shown()) write();
    return Done{};
  });
}

void TikkenSheet::setRemoval(bool on) {
  flushTime();
  // Holds the switch at the tapped side if a store signal causes a fill before the answer. No
  // question is asked in either direction.
  pendingRemoval_ = on;
  fill();
  StoreScope::read<FocusLockCalls>(this).setRemovalBlock(on).listen(this, [this](const Done*, std::exception_ptr) {
    if (!shown()) return;
    pendingRemoval_.reset();
    fill();
  });
}

// A tap on another mode starts the change. A tap on the current mode is useful only when something
// is missing: it then leads to the permission or, if that is given, to the apps. With nothing
// missing, chooseAppTap ends at once because the mode is the same.
void TikkenSheet::modeTapped(AppTapMode m) {
  flushTime();
  const auto state = lock_->zuvezi();
  if (!state) return;
  const bool current = m == appTapModeOf(*state);
  // Only the modes without a touchpoint carry what is missing.
  const auto missing = m == AppTapMode::tagOnly ? std::nullopt : appTapMissing(*state);
  if (!current || !missing) {
    chooseAppTap(this, m);
    return;
  }
  // The listener holds the bridge and not the sheet, so the answer is adopted even after the sheet
  // has closed.
  LockBridge* lock = lock_;
  (state->allowed() ? pickLockApps(this) : allowLock(this)).listen([lock](const LockAnswer* answer, std::exception_ptr failure) {
    if (!failure) lock->setZuvezi(*answer);
  });
}

}  // namespace vamsu::app
