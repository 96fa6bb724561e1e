/*
 * Answers touches with a short page, then goes back to the running timer or closes. A tap from
 * TikControl enters at onTap(), which picks a mode, starts its motion and hands the follow-up to
 * then(); that waits for TikControl::whenVisible() before the single step timer starts. Store,
 * lock and settings signals and a ticker on whole seconds end in rebuild(), which works out the
 * shown page from their state and refills the view. Button actions ask the store and send an
 * outcome that needs a page back through show() as a tap, so touches and buttons share one path.
 */
#include "app/ui/screens/touch/TikScreen.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/core/Bound.h"
#include "app/data/chart/FigureTexts.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/TreeOf.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusFrame.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/touch/MomentView.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/screens/touch/TouchTexts.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/CourseTree.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app::touch {

namespace {
// Fast at first, slow at the end: halfway in time, t = 0.5, the value is already 0.875.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }
bool is(const ZuveziTap& tap, const char* outcome) { return tap.outcome == QLatin1String(outcome); }
}  // namespace

// ---- the screen ----

TikScreen::TikScreen(QWidget* parent, bool instant) : KitWidget(parent) {
  setObjectName(QStringLiteral("tik-moment"));
  AppTheme::apply(this, Brightness::Dark);
  store_ = &StoreScope::read<FocusControl>(this);
  lock_ = &StoreScope::read<LockBridge>(this);
  choice_ = &StoreScope::read<FocusChoice>(this);
  lengths_ = &StoreScope::read<FocusLengths>(this);
  figures_ = &StoreScope::read<StudyFigures>(this);
  timers_ = &StoreScope::timers(this);
  takenAt_ = store_->clock().nowMillis();
  const auto redraw = [this] { rebuild(); };
  draw_ = std::make_unique<MomentRun>(this, drawMs_, redraw);
  count_ = std::make_unique<MomentRun>(this, 1200, redraw);
  shake_ = std::make_unique<MomentRun>(this, 460, redraw);
  pulse_ = std::make_unique<MomentRun>(this, 420, redraw);
  // Taken before onTap() below, because a stop may be the first tap answered here: treeText() and
  // lastPartMinutes() then need the session that was running.
  held_ = TikControl::the().takeShownSession();
  view_ = new MomentView(this);
  connect(&TikControl::the(), &TikControl::tapChanged, this, [this] { onTap(); });
  StoreScope::follow(this,
                     {&FocusControl::focusChanged, &LockBridge::lockChanged, &StoreSettings::settingsChanged,
                      &StudyTables::coursesChanged, &StudyTables::studySessionsChanged},
                     [this] { rebuild(); });
  // The second's ticker, on the clock's whole seconds.
  auto arm = std::make_shared<std::function<void()>>();
  *arm = [this, weak = std::weak_ptr<std::function<void()>>(arm)] {
    // The wait runs to the next whole second: at 12345 ms it is 655 ms, exactly on a second it is
    // 1000. The second modulo keeps the remainder positive for a negative clock, so -300 gives 700
    // and a wait of 300.
    const std::int64_t now = store_->clock().nowMillis();
    ticker_ = timers_->start(std::chrono::milliseconds(1000 - ((now % 1000) + 1000) % 1000), [this, weak] {
      // Cleared first, so the destructor does not cancel a timer that has already fired; the
      // re-arm below then stores the new id.
      ticker_ = 0;
      rebuild();
      if (auto again = weak.lock()) (*again)();
    });
  };
  // This member holds the ticker's function alive. The function itself keeps only a weak pointer
  // to it, as a shared one would be a cycle that is never freed.
  tickArm_ = arm;
  (*arm)();
  if (!instant) fade(0, 1, kFadeInMs, {});
  // The tap that opened the page was set before the connection above existed, so it is picked up
  // by hand. The view must exist by now, since rebuild() fills it.
  onTap();
}

// The timer callbacks hold a bare `this`, so the wait for visibility and all three timers have to
// end with the screen.
TikScreen::~TikScreen() {
  if (pendingWait_) pendingWait_();
  for (TimerId id : {stepTimer_, ticker_, graceTimer_}) {
    if (id) timers_->cancel(id);
  }
}

// A lock state that is not known yet counts as the page layout.
bool TikScreen::cardLayout() const {
  const std::optional<ZuveziState>& state = lock_->lockState();
  return !ThemeX::wide(this) && state && state->nfc;
}

void TikScreen::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  view_->setGeometry(rect());
  rebuild();
}

void TikScreen::themeChanged() { rebuild(); }

void TikScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeX::c(this).background);
}

// -- the flow --

void TikScreen::onTap() {
  // No tap, or a page already on its way out, changes nothing. Otherwise everything the previous
  // tap left behind is cleared before the new mode is chosen.
  const std::optional<ZuveziTap>& next = TikControl::the().tap();
  if (!next || closing_) return;
  cancelStep();
  if (graceTimer_) timers_->cancel(graceTimer_);
  graceTimer_ = 0;
  routineLock_.reset();
  tap_ = next;
  flash_ = false;
  flashText_.reset();
  wheelOpen_ = false;
  takenAt_ = store_->clock().nowMillis();
  // Must change before any then() below, which remembers the number: a step that still waits under
  // the old one is dropped in startStep().
  ++generation_;
  const ZuveziTap& tap = *tap_;
  if (is(tap, "aan")) {
    go(Mode::intro);
    // From here session() can show a running session before the store reports one.
    touchInAt_ = tap.at;
    draw_->reset();
    then(
        draw_.get(), 2300,
        [this] {
          if (treeGrows()) {
            // A growing tree is shown to its end plus one second. With a 4000 ms tree, 2300 have
            // passed and 2700 more are armed, 5000 in all; a tree of 1000 ms would give -300, so
            // the wait is cut to 0.
            arm(std::max(0, drawMs_ + 1000 - 2300), [this] { go(Mode::timer); });
          } else {
            go(Mode::timer);
          }
        },
        [this] {
          // Measured when the page becomes visible and before the draw run starts, so the run gets
          // its real length; without a tree it is 2400 ms.
          const int ms = treeMs();
          drawMs_ = ms > 0 ? ms : 2400;
          draw_->setLength(drawMs_);
        });
  } else if (is(tap, "slotErop") || is(tap, "hervat")) {
    go(Mode::timer);
    // While this is set settles() says no, so the dark focus page does not take over before the
    // confirmation has been seen.
    flash_ = true;
    if (is(tap, "hervat")) flashText_ = breakOverText();
    pulse_->reset();
    then(pulse_.get(), is(tap, "hervat") ? 1600 : 1200, [this] {
      flash_ = false;
      rebuild();
    });
  } else if (is(tap, "kiezen") || is(tap, "kiezenEerst")) {
    // Remembers that the choice comes before the scan: takeBreak() and chooseTapOut() then go to
    // scan() instead of asking the store.
    choiceFirst_ = is(tap, "kiezenEerst");
    go(Mode::choose);
    // Fifteen seconds without a choice count as carrying on, unless the inline wheel is open.
    then(nullptr, 15000, [this] { keepRunning(); });
  } else if (is(tap, "pauze")) {
    breakStarted_ = tap.minutes;
    go(Mode::rest);
    then(nullptr, 2600, [this] { go(Mode::timer); });
  } else if (is(tap, "wacht")) {
    go(Mode::wait);
    then(nullptr, 300000, [this] { go(Mode::timer); });
  } else if (is(tap, "slot")) {
    go(Mode::locked);
    shake_->reset();
    then(shake_.get(), 2800, [this] { go(Mode::timer); });
  } else if (is(tap, "gestopt")) {
    go(Mode::done);
    count_->reset();
    if (tap.table) {
      TikControl::the().setTableShownAt(store_->focusNow());
      StoreScope::read<FocusLockCalls>(this).tableSeen();
      then(count_.get(), 9000, [this] { closeNow(); });
    } else {
      // The text is asked for only when the step starts, not when the tap comes in: with a tree
      // line the page stays 5500 ms, without one 3000.
      then(count_.get(), 3000, [this] { closeNow(); }, {},
           [this]() -> std::optional<int> { return treeText() ? std::optional<int>(5500) : std::nullopt; });
    }
  } else if (is(tap, "routineUit")) {
    go(Mode::done);
    then(nullptr, 3000, [this] { closeNow(); });
  } else if (is(tap, "ongedaan") || is(tap, "teLaat")) {
    go(Mode::done);
    then(nullptr, 1500, [this] { closeNow(); });
  } else {
    // "slotEraf" and anything else: the timer without a step.
    if (pendingWait_) pendingWait_();
    // No then() follows in this branch to replace the old wait, so it is withdrawn here, and
    // emptied so that it is not called a second time.
    pendingWait_ = nullptr;
    go(Mode::timer);
  }
  // go() has rebuilt once already, but before fields such as touchInAt_ and flash_ were set.
  rebuild();
}

// Sets the mode asked for; rebuild() may still show the routine page in place of the timer.
void TikScreen::go(Mode mode) {
  mode_ = mode;
  rebuild();
}

void TikScreen::keepRunning() {
  if (mode_ == Mode::choose && !wheelOpen_) go(Mode::timer);
}

void TikScreen::cancelStep() {
  if (stepTimer_) timers_->cancel(stepTimer_);
  stepTimer_ = 0;
}

void TikScreen::arm(int ms, std::function<void()> step) {
  cancelStep();
  stepTimer_ = timers_->start(std::chrono::milliseconds(ms), [this, step] {
    // Cleared before the step runs, because a step may arm the next one, as the touch-in does;
    // clearing afterwards would lose the new timer's id.
    stepTimer_ = 0;
    step();
  });
}

void TikScreen::then(MomentRun* run, int ms, std::function<void()> step, std::function<void()> ready,
                     std::function<std::optional<int>()> waitFor) {
  // Only one wait is open at a time. The callback below holds a guarded pointer, so it does
  // nothing if the screen is gone when it is called.
  if (pendingWait_) pendingWait_();
  const int generation = generation_;
  QPointer<TikScreen> self(this);
  pendingWait_ = TikControl::whenVisible([self, generation, run, ms, step, ready, waitFor] {
    if (self) self->startStep(generation, run, ms, step, ready, waitFor);
  });
}

void TikScreen::startStep(int generation, MomentRun* run, int ms, std::function<void()> step,
                          std::function<void()> ready, std::function<std::optional<int>()> waitFor) {
  // The wait can outlast its tap, so an older generation or a closing page ends here. After that
  // the order counts: ready() may set the run's length, the run starts, and only then is the delay
  // chosen and armed.
  if (generation != generation_ || closing_) return;
  if (ready) ready();
  if (run) run->start();
  const std::optional<int> wait = waitFor ? waitFor() : std::nullopt;
  arm(wait.value_or(ms), std::move(step));
}

// The device's own session goes before a mirrored one. Until the store has either, a touch-in
// gives a provisional session built from the tap's time and the chosen lengths; without a touch-in
// the result is empty.
std::optional<FocusSession> TikScreen::session() const {
  std::optional<FocusSession> running = store_->ownSession();
  if (!running) running = store_->mirroredSession();
  if (running || !touchInAt_) return running;
  FocusSession s;
  // treeText() recognises this prefix and then looks for the recorded row by course and time
  // instead of by id.
  s.id = QStringLiteral("tik");
  s.start = momentOfMicros(*touchInAt_ * 1000);
  s.block = lengths_->blockMinutes();
  s.pause = focusPauseFor(s.block);
  s.device = QStringLiteral("iphone");
  s.source = QStringLiteral("tik");
  if (tap_) {
    s.courseName = tap_->course;
    s.slot = tap_->locked;
  }
  return s;
}

// Tells whether the dark focus page can take over. It asks the store directly and not session(),
// so a provisional session is not enough; the routine page needs no session, but both need a
// living shell.
bool TikScreen::settles() const {
  if (closing_ || flash_) return false;
  std::optional<FocusSession> running = store_->ownSession();
  if (!running) running = store_->mirroredSession();
  const bool view = (shown_ == Mode::timer && running) || shown_ == Mode::routine;
  return view && shell::Shell::live() > 0 && FocusDark::shows(*store_, *lock_, ThemeX::wide(this));
}

void TikScreen::rebuild() {
  // Applying the theme in the constructor comes before the store is read, so a theme change
  // reported from there stops here.
  if (!store_) return;
  const std::optional<FocusSession> shownSession = session();
  mine_ = shownSession && shownSession->mine;
  // The routine lock and its grace after it has gone.
  const std::optional<ZuveziState>& state = lock_->lockState();
  if (state && state->nfc && state->routineLock) {
    // The last routine lock seen is kept as a copy. When the lock core drops it, the copy keeps
    // the routine page up for 1500 ms, so a lock that returns within that time causes no flicker;
    // an own session or another mode drops it at once.
    routineLock_ = state->routineLock;
    if (graceTimer_) timers_->cancel(graceTimer_);
    graceTimer_ = 0;
  } else if (routineLock_ && (mode_ == Mode::timer || mode_ == Mode::locked) && !mine_) {
    if (!graceTimer_) {
      graceTimer_ = timers_->start(std::chrono::milliseconds(1500), [this] {
        graceTimer_ = 0;
        // If another route lies on top, closeNow() does nothing, and the next rebuild starts a new
        // grace.
        if (shown_ == Mode::routine) closeNow();
      });
    }
  } else {
    routineLock_.reset();
  }
  // Only the timer gives way to the routine page, and only when no session of this device is
  // running.
  shown_ = mode_ == Mode::timer && !mine_ && routineLock_ ? Mode::routine : mode_;
  std::optional<FocusSession> running = store_->ownSession();
  if (!running) running = store_->mirroredSession();
  // A timer page with no real session closes once more than 30 seconds have passed since the last
  // tap; a provisional session does not hold it open. Exactly 30000 ms is not enough.
  if (!closing_ && shown_ == Mode::timer && !running && store_->clock().nowMillis() - takenAt_ > 30000 &&
      !emptyQueued_) {
    emptyQueued_ = true;
    // Queued, because rebuild() also runs halfway through the constructor and onTap(); the flag
    // keeps it to one pending call.
    QMetaObject::invokeMethod(this, [this] {
      emptyQueued_ = false;
      closeNow();
    }, Qt::QueuedConnection);
  }
  // On the done page a session already held stays, since the store may have none left by then
  // while the page still tells about the stopped one.
  if (shownSession && (mode_ != Mode::done || !held_)) held_ = shownSession;
  if (settles() && !settleQueued_) {
    settleQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
      settleQueued_ = false;
      // Asked again because things may have changed since queuing: onTap() calls go(Mode::timer),
      // and so rebuild(), before it sets flash_.
      if (!settles()) return;
      FocusDark::open();
      closeNow();
    }, Qt::QueuedConnection);
  }
  view_->fill();
}

// -- what the views read --

double TikScreen::drawValue() const { return draw_->progress(); }
// A tree follows the whole draw run; without one the reveal is over after 1100 ms, so 550 ms gives
// 0.5.
double TikScreen::reveal() const {
  if (treeGrows()) return draw_->progress();
  return std::min(1.0, draw_->elapsedMs() / 1100.0);
}
// The title waits for the picture: with a tree it starts at 0.6 of the reveal and is half visible
// at 0.8, otherwise it starts at 0.35.
double TikScreen::titleFade() const {
  const double r = reveal();
  return treeGrows() ? std::clamp((r - 0.6) / 0.4, 0.0, 1.0) : std::clamp((r - 0.35) / 0.65, 0.0, 1.0);
}
double TikScreen::ringFill() const { return easeOutCubic(std::min(1.0, draw_->elapsedMs() / 1100.0)); }
// Three full swings that die out: the first peak, at a twelfth of the run, is 12 * 11/12 = 11, and
// the end is 0.
double TikScreen::shake() const {
  if (mode_ != Mode::locked) return 0;
  const double s = shake_->progress();
  return std::sin(M_PI * s * 6) * 12 * (1 - s);
}
double TikScreen::pulse() const { return pulse_->progress(); }
// For 40 minutes, halfway through the run shows 35.
int TikScreen::countUp() const {
  if (!tap_ || !is(*tap_, "gestopt")) return 0;
  return int(std::lround(tap_->minutes * easeOutCubic(count_->progress())));
}

// The tap's course name, full or short, counts only when there is no session at all; a session
// whose course is not found does not fall back on it.
std::optional<Course> TikScreen::courseOf(const std::optional<FocusSession>& s) const {
  const std::optional<FocusSession>& with = s ? s : held_;
  std::optional<Course> course;
  if (with) {
    course = choice_->courseOf(with->courseId);
  } else if (tap_ && tap_->course) {
    for (const Course& c : *StoreScope::read<StudyTables>(this).courses()) {
      if (c.name == *tap_->course || c.shortName.value_or(c.name) == *tap_->course) {
        course = c;
        break;
      }
    }
  }
  return FocusSlot::shown(*choice_, course);
}

// Zero means that no tree grows: trees or animations are off, or there is no course or goal.
// treeGrows() and the reveal rest on that.
int TikScreen::treeMs() const {
  if (!StoreScope::read<StoreSettings>(this).trees() || platform::ReducedMotion::current().animationsOff()) return 0;
  const std::optional<Course> course = courseOf(session());
  if (!course) return 0;
  const std::optional<CourseGoal> goal = figures_->course(course->id);
  if (!goal) return 0;
  const TreeOf trees(*figures_);
  return CourseTree::growMs(trees.treeOf(*goal, trees.liveFor(course->id, store_->focusNow())));
}

// Counts from the start of the current part, not of the whole session, up to the tap. The result
// stays between 0 and the tap's minutes, so 27 counted against 25 in the tap gives 25.
int TikScreen::lastPartMinutes() const {
  if (!tap_) return 0;
  if (!held_) return tap_->minutes;
  const Moment from = held_->partStart.value_or(held_->start);
  const auto counted = held_->minutesBetween(from, momentOfMicros(tap_->at * 1000));
  return int(std::clamp<std::int64_t>(counted, 0, tap_->minutes));
}

std::optional<QString> TikScreen::treeText() const {
  if (!tap_ || !is(*tap_, "gestopt") || !StoreScope::read<StoreSettings>(this).trees()) return std::nullopt;
  std::optional<Course> course;
  const auto& courses = *StoreScope::read<StudyTables>(this).courses();
  if (held_) {
    course = choice_->courseOf(held_->courseId);
  } else if (tap_->course) {
    for (const Course& c : courses) {
      if (c.shortName.value_or(c.name) == *tap_->course || c.name == *tap_->course) {
        course = c;
        break;
      }
    }
  }
  if (!course) return std::nullopt;
  // The tap names another course than the held session, so the line would speak of the wrong tree.
  if (tap_->course && *tap_->course != course->shortName.value_or(course->name) && *tap_->course != course->name) {
    return std::nullopt;
  }
  const std::int64_t now = store_->clock().nowMillis();
  bool recorded = false;
  for (const StudySession& row : *StoreScope::read<StudyTables>(this).studySessions()) {
    // Without a recorded id, a row of the same course that ended within three minutes of now
    // counts as this stop. With an id, the row must also start within a minute of the part, since
    // a session can have more than one part.
    if (!held_ || held_->id.isEmpty() || held_->id.startsWith(QStringLiteral("tik"))) {
      if (row.courseId == course->id && row.endedMs && std::abs(now - *row.endedMs) < 180000) recorded = true;
    } else if (row.sessionId == held_->id) {
      const std::int64_t part = microsOf(held_->partStart.value_or(held_->start)) / 1000;
      if (std::abs(row.startedMs - part) < 60000) recorded = true;
    }
    if (recorded) break;
  }
  // Once the row is stored its minutes are in the figures; adding them again would count the last
  // part twice.
  const std::int64_t extra = recorded ? 0 : lastPartMinutes();
  const std::optional<CourseGoal> goal = figures_->course(course->id);
  if (!goal) return std::nullopt;
  return treeNextLine(TreeOf(*figures_).treeNextOf(*goal, extra));
}

// -- actions --

void TikScreen::show(const QString& outcome, std::optional<QString> course, bool locked, int minutes) {
  TikControl::the().setTap(madeUpTap(store_->clock().nowMillis(), outcome, minutes, course, locked));
}

// Where a soft lock allows a break, an unforced stop first shows the choice. A forced stop that is
// answered with "wacht" asks the store once more.
void TikScreen::stopPressed(bool force) {
  if (busy_) return;
  const std::optional<ZuveziState> state = lock_->zuvezi();
  if (!force && state && state->canBreak && state->soft) {
    show(QStringLiteral("kiezen"));
    return;
  }
  busy_ = true;
  Future<StopResult> stopped = store_->stopFocus();
  if (force) {
    // The store is captured rather than `this`, as this continuation is not tied to the screen's
    // life.
    FocusControl* store = store_;
    stopped = stopped.then([store](const StopResult& r) -> Future<StopResult> {
      if (r.outcome == QStringLiteral("wacht")) return store->stopFocus();
      return Future<StopResult>::ready(r);
    });
  }
  stopped.listen(this, [this](const StopResult* r, std::exception_ptr) {
    busy_ = false;
    // A failed call leaves the page as it was, with the buttons free again.
    if (!r) return;
    if (r->outcome == QStringLiteral("uit")) return closeNow();
    if (r->outcome == QStringLiteral("slot") && r->minutes < 1) return go(Mode::timer);
    show(r->outcome, r->course, false, r->minutes);
  });
}

void TikScreen::keepGoing() {
  StoreScope::read<FocusLockCalls>(this).keepFocusing();
  cancelStep();
  go(Mode::timer);
}

void TikScreen::closeAndKeepGoing() {
  closeNow();
  StoreScope::read<FocusLockCalls>(this).keepFocusing();
}

void TikScreen::lockPressed() {
  if (busy_) return;
  busy_ = true;
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(this);
  calls.lockFocus().listen(this, [this](const QString* outcome, std::exception_ptr) {
    busy_ = false;
    if (!outcome) return;
    if (*outcome == QStringLiteral("slotErop") || *outcome == QStringLiteral("teLaat")) {
      show(*outcome, std::nullopt, *outcome == QStringLiteral("slotErop"));
    } else if (*outcome == QStringLiteral("instellen")) {
      TikControl::the().steps(this);
    }
  });
}

void TikScreen::emergencyPressed() {
  if (busy_) return;
  busy_ = true;
  QPointer<TikScreen> self(this);
  TikControl::the().emergency(this, [self](std::optional<ZuveziTap> tap) {
    if (!self) return;
    self->busy_ = false;
    // No tap means the emergency stop was not carried through, so the page stays.
    if (!tap) return;
    if (is(*tap, "gestopt") || is(*tap, "routineUit")) {
      TikControl::the().setTap(*tap);
    } else {
      self->closeNow();
    }
  });
}

void TikScreen::takeBreak(int minutes) {
  if (busy_) return;
  if (choiceFirst_) return scan(minutes);
  busy_ = true;
  // Otherwise the fifteen seconds of the choice could change the page while the answer is still on
  // its way.
  cancelStep();
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(this);
  calls.breakFocus(minutes).listen(this, [this, minutes](const QString* outcome, std::exception_ptr) {
    busy_ = false;
    if (outcome && *outcome == QStringLiteral("pauze")) {
      show(QStringLiteral("pauze"), std::nullopt, false, minutes);
    } else {
      go(Mode::timer);
    }
  });
}

void TikScreen::chooseTapOut() {
  if (busy_) return;
  if (choiceFirst_) return scan(std::nullopt);
  busy_ = true;
  cancelStep();
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(this);
  calls.tapOutChosen().listen(this, [this](const StopResult* r, std::exception_ptr) {
    busy_ = false;
    if (!r || r->outcome == QStringLiteral("uit") || (r->outcome == QStringLiteral("slot") && r->minutes <= 0)) {
      return go(Mode::timer);
    }
    show(r->outcome, r->course, false, r->minutes);
  });
}

// An empty length means stopping, a number means a break of that many minutes. This page closes
// and TikControl carries the scan on.
void TikScreen::scan(std::optional<int> minutes) {
  cancelStep();
  choiceFirst_ = false;
  closeNow();
  TikControl::the().scanFor(this, minutes ? breakStartedText() : focusOffText(), minutes);
}

// The choice's timeout stops while a length is being picked. A wide window gets a separate wheel,
// a narrow one shows it inline; if the choice is still shown after the wide wheel closes, fifteen
// seconds start anew.
void TikScreen::openWheel() {
  cancelStep();
  if (ThemeX::wide(this)) {
    QPointer<TikScreen> self(this);
    openBreakWheel(this, breakMinutes_, [self](int minutes) {
      if (!self) return;
      self->breakMinutes_ = minutes;
      self->takeBreak(minutes);
    }).listen(this, [this](const Done*, std::exception_ptr) {
      if (mode_ == Mode::choose) then(nullptr, 15000, [this] { keepRunning(); });
    });
    return;
  }
  wheelOpen_ = true;
  rebuild();
}

void TikScreen::setBreakLength(int minutes) { breakMinutes_ = std::clamp(minutes, 1, 60); }

void TikScreen::wheelCancel() {
  // Has to be false before the timeout runs again, because keepRunning() ignores an open wheel.
  wheelOpen_ = false;
  rebuild();
  then(nullptr, 15000, [this] { keepRunning(); });
}

void TikScreen::wheelDone() {
  wheelOpen_ = false;
  rebuild();
  takeBreak(breakMinutes_);
}

// -- closing --

void TikScreen::closeNow() {
  // From closing_ on, later calls and new taps are ignored, so the route is popped once. A page
  // under another route does not close and can be asked again.
  if (closing_) return;
  Route* route = Route::of(this);
  if (!route || !route->current()) return;
  closing_ = true;
  cancelStep();
  const bool review = mode_ == Mode::done && tap_ && is(*tap_, "gestopt");
  QPointer<Route> r(route);
  // No review is asked on this platform: the store's answer is always no.
  (void)review;
  fade(1, 0, kFadeOutMs, [r] {
    if (r) r->pop();
  });
}

void TikScreen::fade(double from, double to, int ms, std::function<void()> done) {
  // Without motion the end comes at once, inside this call, so closeNow() pops its route before it
  // returns.
  if (ms <= 0 || platform::ReducedMotion::current().animationsOff()) {
    if (done) done();
    return;
  }
  if (!fadeEffect_) {
    fadeEffect_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fadeEffect_);
  }
  fadeFrom_ = from;
  fadeTo_ = to;
  fadeDone_ = std::move(done);
  fadeEffect_->setOpacity(from);
  // One run serves both directions, which is why start() is given the length again: 220 ms in, 280
  // ms out.
  if (!fade_) fade_ = std::make_unique<MomentRun>(this, ms, [this] { fadeFrame(); });
  fade_->start(ms);
}

void TikScreen::fadeFrame() {
  const double t = fade_->progress();
  if (fadeEffect_) fadeEffect_->setOpacity(fadeFrom_ + (fadeTo_ - fadeFrom_) * t);
  if (fade_->running()) return;
  if (fadeTo_ >= 1) {
    // A finished entrance takes the effect away: it costs every frame.
    setGraphicsEffect(nullptr);
    // Qt deletes an effect when it is replaced, so the pointer may not stay; the way out makes a
    // new one.
    fadeEffect_ = nullptr;
  }
  // Emptied before the call and called last, because the callback may pop the route this screen
  // belongs to.
  if (auto done = std::exchange(fadeDone_, nullptr)) done();
}

double TikScreen::fadeValue() const { return fadeEffect_ ? fadeEffect_->opacity() : 1; }

}  // namespace vamsu::app::touch
