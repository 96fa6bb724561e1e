/*
 * Turns one set of fields (session, locks, mode and the moment) into what a focus face shows: the
 * picture's input, the button, the clock and the texts around it. The methods work their answers
 * out on each call from the same fields, so filling those once keeps the answers in agreement.
 * Routine mode is tested ahead of the session where both could decide. Button actions run later,
 * on a tap, so they carry copies and look up what else they need then.
 */
#include "app/ui/focusparts/FocusTimerParts.h"

#include <QWidget>

#include <algorithm>

#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/focusparts/Tafel.h"

namespace vamsu::app {

QString FocusTimerParts::touchOutText() { return tr4("Uittikken", "Touch out", "Badger pour sortir", "Wieder antippen"); }
QString FocusTimerParts::touchOutWithPointText() {
  return tr4("Uittikken met tikpunt", "Touch out with touchpoint", "Sortir avec la balise",
             "Mit Tipp-Punkt wieder antippen");
}
QString FocusTimerParts::stopText() { return tr4("Stop", "Stop", "Arrêter", "Stopp"); }
QString FocusTimerParts::lockedText() { return tr4("Op slot", "Locked", "Verrouillé", "Gesperrt"); }
QString FocusTimerParts::touchInText() { return tr4("Tik aan", "Touch in", "Badger", "Antippen"); }
QString FocusTimerParts::emergencyText() { return tr4("Noodstop", "Emergency stop", "Arrêt d’urgence", "Notstopp"); }
QString FocusTimerParts::flashDefaultText() { return tr4("Focus aan", "Focus on", "Focus activé", "Fokus an"); }
QString FocusTimerParts::runningText() { return tr4("Loopt", "Running", "En cours", "Läuft"); }

std::optional<FocusView> FocusTimerParts::view() const {
  if (!session) return std::nullopt;
  return session->viewAt(now);
}

bool FocusTimerParts::onBreak() const { return session && session->breakAt(now).has_value(); }

// Either lock is enough, so this can be true without a session.
bool FocusTimerParts::locked() const {
  const auto v = view();
  return (v && v->slot) || routineLock.has_value();
}

bool FocusTimerParts::held() const { return session && session->tapOnlyAt(now); }

bool FocusTimerParts::countdownHeld() const { return session && session->countdownHeldAt(now); }

bool FocusTimerParts::deviceCanTouch() const {
  const auto state = lock ? lock->zuvezi() : std::nullopt;
  // Only a known state without a point says no. Without a lock bridge, or while it has no state,
  // the device counts as able to touch.
  return !state || state->hasPoint;
}

bool FocusTimerParts::touchOnlySource() const {
  return session && (session->table || session->source == QStringLiteral("tik"));
}

FocusSlot::Input FocusTimerParts::visual() const {
  FocusSlot::Input in;
  in.store = store;
  in.trees = trees;
  in.now = now;
  in.session = session;
  // The lock ring needs neither course nor dimming, so both keep their defaults.
  if (routineMode) {
    in.lockRing = true;
    return in;
  }
  // The fallback session only lends its course. in.session stays empty, so the picture shows no
  // progress or pause from it.
  const std::optional<FocusSession>& chooser = session ? session : fallbackSession;
  if (choice && chooser) in.course = choice->courseOf(chooser->courseId);
  const std::optional<FocusView> v = view();
  in.dim = v && v->inPause;
  return in;
}

FocusTimerParts::Trailing FocusTimerParts::trailing() const {
  // The emergency stop goes first: a held session gets it even where the lock could be offered.
  if (routineMode || (session && held())) return Trailing::emergency;
  // The lock is offered only for an own session that nothing locks yet, on a device that can
  // touch.
  if (ownSession() && !locked() && deviceCanTouch()) return Trailing::lock;
  return Trailing::none;
}

// A closed lock of 20 in the accent colour, dimmed while a pause runs
// without a routine lock.
FocusIcon FocusTimerParts::lockIcon() const {
  const auto v = view();
  const double opacity = v && v->inPause && !routineLock ? 0.35 : 1;
  FocusIcon icon = FocusIcon::of(AppIcons::lock, 20, role(&AppColors::accent), opacity);
  icon.announce = lockedText();
  return icon;
}

std::optional<FocusTimerParts::Button> FocusTimerParts::button(double size) const {
  Button b;
  b.look.size = size;
  // The touch handler is looked up at the tap, not now; without one the tap does nothing.
  const auto tik = [](QWidget* context) {
    if (FocusTouch* touch = FocusTouch::instance()) touch->tikInApp(context);
  };
  if (routineMode) {
    // Here a device that cannot touch gets no button at all, unlike a held session below, which
    // then shows an inert disc.
    if (!deviceCanTouch()) return std::nullopt;
    b.look.label = touchOutText();
    b.look.icon = FocusIcon::of(AppIcons::lock, 20, role(&AppColors::accent));
    b.action = tik;
    b.key = QStringLiteral("uittikken");
    return b;
  }
  if (!ownSession()) return std::nullopt;
  // Tested before the stop and touch-out cases, so during a break the button resumes, whether or
  // not the session is held.
  if (onBreak()) {
    b.look.label = touchInText();
    b.look.icon = FocusIcon::of(FocusGlyph::radioWaves, 28, role(&AppColors::onButton));
    b.look.primary = true;
    // Copied, because the action may run after these parts are gone.
    const FocusSession s = *session;
    b.action = [s](QWidget* context) {
      if (FocusControl* store = StoreScope::find<FocusControl>(context)) resumeBreak(context, *store, s);
    };
    b.key = QStringLiteral("pauze-tik-aan");
    return b;
  }
  // The stop, touch-out and inert buttons pulse their lock after a lock.
  if (locked()) b.look.icon = lockIcon();
  b.look.pulse = pulse;
  // A session that is not held can be ended by a plain tap. The callback is copied into the action
  // and may be empty, in which case the tap does nothing.
  if (!held()) {
    b.look.label = session->soft ? touchOutText() : stopText();
    const auto stop = onStop;
    b.action = [stop](QWidget*) {
      if (stop) stop();
    };
    b.key = QStringLiteral("uittikken");
    return b;
  }
  // The disc stays without label, action and key when a countdown holds, or when the device cannot
  // touch and the session is neither a table nor from "tik". A "tik" session on a device without a
  // point thus keeps its button, unless its countdown holds.
  if ((!deviceCanTouch() && !touchOnlySource()) || countdownHeld()) return b;  // inert
  b.look.label = session->strict ? touchOutWithPointText() : touchOutText();
  b.action = [](QWidget* context) {
    if (FocusTouch* touch = FocusTouch::instance()) touch->tapOut(context);
  };
  b.key = QStringLiteral("uittikken");
  return b;
}

QString FocusTimerParts::clockText() const {
  if (routineMode) return lockedText();
  if (tableSession()) return fmtClock(tree::Tafel::elapsed(*session, now));
  const auto v = view();
  if (!v) return fmtClock(Duration::zero());
  // The time left when the view has one, else the focus time so far.
  return fmtClock(v->left.value_or(v->focus));
}

QString FocusTimerParts::clockAnnouncement() const {
  if (routineMode) return lockedText();
  // Read out as one phrase joined by commas, such as "Running, 25:00" with the table's or the
  // view's line after it.
  QStringList parts{runningText(), clockText()};
  if (tableSession()) {
    parts << tree::Tafel::line();
  } else if (const auto v = view(); v && !v->line.isEmpty()) {
    parts << v->line;
  }
  return parts.join(QStringLiteral(", "));
}

TextStyle FocusTimerParts::clockStyle(const QWidget* context, bool inPause) {
  TextStyle s = ThemeX::ty(context).clock();
  if (inPause) s.color = ThemeX::c(context).textSecondary;
  // The cap applies to the text scale alone, before the zoom: a scale of 1.5 at zoom 2 gives 2.4,
  // not 3.
  s.scale = std::min(s.scale, 1.2) * ThemeX::zoom(context);
  return s;
}

KitLabel* FocusTimerParts::makeClock(QWidget* parent) {
  // Made empty, in the style of a running clock; applyClock() gives it its text, announcement and
  // pause colour.
  auto* clock = new KitLabel(QString(), [](const QWidget* w) { return clockStyle(w, false); }, 1, parent);
  clock->setAlignment(Qt::AlignHCenter);
  return clock;
}

void FocusTimerParts::applyClock(KitLabel* clock) const {
  if (routineMode) {
    clock->setStyle([](const QWidget* w) {
      // In the clock's box, at most the clock's text scale.
      TextStyle s = ThemeX::ty(w).pageTitle().withWeight(600);
      return s.withScale(std::min(s.scale, 1.2) * ThemeX::zoom(w));
    });
  } else {
    const auto v = view();
    const bool pause = v && v->inPause;
    // The flag is captured by value, since the label keeps this function beyond the call.
    clock->setStyle([pause](const QWidget* w) { return clockStyle(w, pause); });
  }
  clock->setText(clockText());
  KitAccess::mark(clock, KitAccess::Role::Image, clockAnnouncement());
}

std::optional<QString> FocusTimerParts::subText() const {
  if (routineMode) {
    const RoutineLockTexts* texts = RoutineLockTexts::instance();
    return routineLock && texts ? texts->untilLabel(*routineLock, now) : std::nullopt;
  }
  // A flash replaces the session's line and also shows without a session, but not in routine mode.
  if (flash) return flashText.value_or(flashDefaultText());
  if (!session) return std::nullopt;
  if (tableSession()) return tree::Tafel::line();
  // The session was tested above, so view() has a value here.
  QString line = view()->line;
  // With a store its title counts, even when it has none; the name in the session serves only
  // without a store. An empty title adds no separator.
  const std::optional<QString> task = store ? store->taskTitle(*session) : session->taskName;
  if (task && !task->isEmpty()) line += QStringLiteral(" · ") + *task;
  return line;
}

FocusTimerParts::Pills FocusTimerParts::pills() const {
  if (routineMode) return Pills::modeLabel;
  if (tableSession()) return Pills::none;
  if (!ownSession()) return Pills::courseRow;
  return Pills::coursePills;
}

void FocusTimerParts::resumeBreak(QWidget* context, FocusControl& store, const FocusSession& session) {
  // A session that is not soft resumes through the touch flow, so no resume call is made here.
  if (!session.soft) {
    if (FocusTouch* touch = FocusTouch::instance()) touch->tikInApp(context);
    return;
  }
  // The store outlives every screen under its scope.
  StoreScope::read<FocusLockCalls>(context).resumeFocus().listen(context, [context, &store](const QString* outcome,
                                                                                            std::exception_ptr) {
    // A missing outcome, or any other than this one, ends here without showing anything.
    if (!outcome || *outcome != QStringLiteral("hervat")) return;
    // The resume came without a touch, so a tap is put together by hand to show it on the same
    // screen, stamped in milliseconds from the store's clock.
    ZuveziTap tap;
    tap.at = store.clock().now().toMSecsSinceEpoch();
    tap.outcome = *outcome;
    tap.locked = true;
    if (FocusTouch* touch = FocusTouch::instance()) touch->show(context, tap);
  });
}

}  // namespace vamsu::app
