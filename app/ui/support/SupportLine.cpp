/*
 * Shows one small line of device facts and, when that line is held down, puts a longer plain-text
 * summary on the clipboard. The facts come from what the device layer already keeps or from a
 * single request made in the constructor; until they are there the widget is hidden and ignores
 * presses. A left press starts a timer, a release or the destructor cancels it, and its running
 * out reads the stores and copies. The summary is built by a free function that gets the facts and
 * stores as arguments and never touches the widget.
 */
#include "app/ui/support/SupportLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QVBoxLayout>

#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/StoreScope.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

QString onOff(bool on) { return on ? tr4("Aan", "On", "Activé", "Ein") : tr4("Uit", "Off", "Désactivé", "Aus"); }

}  // namespace

QString supportLine(const DeviceFacts& facts) {
  return QStringLiteral("TIRLU ") + facts.version + QStringLiteral(" (") + facts.build + QStringLiteral(") · ") +
         facts.os;
}

QString supportSummary(const DeviceFacts& facts, const FocusControl& store, const LockBridge& bridge,
                       const FocusLengths& lengths) {
  QStringList lines{supportLine(facts) + QStringLiteral(" · ") + currentLocalizations().localeName()};
  const std::optional<ZuveziState> lock = bridge.zuvezi();
  // With no lock state, or one whose nfc is false, the summary is the first line alone.
  if (lock && lock->nfc) {
    // An unknown number of points is written as 0, so a 0 here does not prove that there are none.
    lines << tr4("Tikpunten", "Touchpoints", "Balises", "Tipp-Punkte") + QStringLiteral(": ") +
                 QString::number(lock->points.value_or(0));
    if (!ZuveziState::onMac()) {
      // Only the exact words "ja" and "nee" count as an answer; anything else becomes a dash, so
      // it is not reported as a refusal.
      const QString given = lock->permission == QStringLiteral("ja")    ? onOff(true)
                            : lock->permission == QStringLiteral("nee") ? onOff(false)
                                                                        : QStringLiteral("–");
      lines << lockPermissionTitle() + QStringLiteral(": ") + given;
    }
    // Any one of the three is enough: an active lock, an own session or a mirrored one.
    const bool focus = lock->active || store.ownSession() || store.mirroredSession();
    lines << tr4("Focus", "Focus", "Focus", "Fokus") + QStringLiteral(": ") + onOff(focus);
    QString touching = tr4("Tikken", "Touch in & out", "Badger", "Antippen") + QStringLiteral(": ") +
                       tikkenRowLabel(lengths.focusCountsDown()
                                          ? std::optional<int>(lengths.focusCountdownMinutes())
                                          : std::nullopt);
    // The suffix needs both conditions: a fixed plan without a countdown adds nothing.
    if (lock->planFixed && lengths.focusCountsDown()) {
      touching += QStringLiteral(" · ") + tr4("Vast tot de tijd om is", "Locked until time is up",
                                              "Verrouillé jusqu’à la fin", "Gesperrt, bis die Zeit um ist");
    }
    lines << touching;
    // withoutPoint is tested first, so while it is false the mode is tagOnly whatever
    // outNeedsPoint says. With both true the result is strictOut.
    const AppTapMode mode = !lock->withoutPoint ? AppTapMode::tagOnly
                            : lock->outNeedsPoint ? AppTapMode::strictOut
                                                  : AppTapMode::free;
    lines << tr4("Zonder tikpunt", "Without a touchpoint", "Sans balise", "Ohne Tipp-Punkt") + QStringLiteral(": ") +
                 appTapModeLabel(mode);
  }
  return lines.join(QLatin1Char('\n'));
}

SupportLine::SupportLine(QWidget* parent) : KitWidget(parent), facts_(AppDevice::kept()) {
  setObjectName(QStringLiteral("support-regel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 8);
  label_ = new KitLabel(
      QString(), [](const QWidget* w) { return ThemeX::ty(w).tiny().withWeight(400).withColor(ThemeX::c(w).textSoft); },
      1, this);
  label_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(label_);
  setAccessibleDescription(tr4("Gegevens voor de klantenservice kopiëren", "Copy details for customer support",
                               "Copier les informations pour le service client",
                               "Angaben für den Kundenservice kopieren"));
  showFacts();
  // Kept facts are already on the label by now, so no request is made.
  if (facts_) return;
  // Asked once; a line gone before the answer keeps nothing.
  AppDevice::info().listen(this, [this](const std::optional<DeviceFacts>* facts, std::exception_ptr) {
    // A failed request and an answer without facts end the same way: the line stays hidden.
    if (!facts || !*facts) return;
    facts_ = **facts;
    showFacts();
  });
}

// The timer's callback holds a bare `this`, so a pending hold must not outlive the widget.
SupportLine::~SupportLine() { cancelHold(); }

void SupportLine::showFacts() {
  setVisible(facts_.has_value());
  if (!facts_) return;
  const QString line = supportLine(*facts_);
  label_->setText(line);
  setAccessibleName(line);
  updateGeometry();
}

// The old hold is cancelled before timers_ is set again, because an id must go back to the source
// that gave it. A second press therefore restarts the wait.
void SupportLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !facts_) return;
  cancelHold();
  timers_ = &KitX::timers(this);
  const auto wait = std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  hold_ = timers_->start(wait, [this] {
    // Cleared before copying, so the release that follows does not cancel a timer that has already
    // run out.
    hold_ = 0;
    copy();
  });
}

// The release of any button ends the hold, not only that of the left one.
void SupportLine::mouseReleaseEvent(QMouseEvent*) { cancelHold(); }

// A hold_ of 0 means nothing is pending, so this may be called at any time, also before the first
// press.
void SupportLine::cancelHold() {
  if (hold_ && timers_) timers_->cancel(hold_);
  hold_ = 0;
}

// The stores are read now, not at the press, so the summary gives the state at the end of the
// hold.
void SupportLine::copy() {
  if (!facts_) return;
  // A selection click would be felt on a phone; a computer has none.
  QGuiApplication::clipboard()->setText(supportSummary(*facts_, StoreScope::read<FocusControl>(this),
                                                       StoreScope::read<LockBridge>(this),
                                                       StoreScope::read<FocusLengths>(this)));
}

}  // namespace vamsu::app
