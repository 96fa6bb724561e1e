/*
 * Builds short texts and widths in free functions that keep no state. The widths come from a
 * measure passed in, so they can be worked out without a widget.
 */
#include "app/ui/focusparts/FocusTexts.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {

QString focusLengthDigits(int minutes) {
  return fmtClock(std::chrono::minutes(std::max(minutes, 0)));
}

QString focusNoCourseLabel() { return tr4("Focus", "Focus", "Focus", "Fokus"); }

QString focusStoppedDigits(int minutes) {
  if (minutes > 0) return fmtMinutes(minutes);
  return tr4("Niet geteld", "Not counted", "Non comptabilisé", "Nicht gezählt");
}

QString focusCountdownLabel(int minutes) {
  return tr4("Aftellen · ", "Countdown · ", "Minuteur · ", "Timer · ") + fmtMinutes(minutes);
}

QString focusUntilLabel() { return tr4("Uittikken", "Touch out", "Badger pour sortir", "Wieder antippen"); }

QString focusTimeChoiceLabel(const FocusLengths& lengths) {
  return lengths.focusCountsDown() ? focusCountdownLabel(lengths.focusCountdownMinutes()) : focusUntilLabel();
}

QString focusDeviceName(const QString& device, bool capitalised) {
  if (device == QStringLiteral("iphone")) return QStringLiteral("iPhone");
  if (device == QStringLiteral("ipad")) return QStringLiteral("iPad");
  if (device == QStringLiteral("mac")) {
    return capitalised ? tr4("Computer", "Computer", "Ordinateur", "Computer")
                       : tr4("computer", "computer", "ordinateur", "Computer");
  }
  // Every other word ends here, an unknown or empty one too, though focusDeviceIcon() gives such a
  // word the phone.
  return QStringLiteral("Web");
}

bool focusLockInUse(const LockBridge& lock) { return lock.lockInUse(); }

int focusShownMinutes(const LockBridge& lock, const FocusLengths& lengths) {
  if (focusLockInUse(lock)) return lengths.focusCountsDown() ? lengths.focusCountdownMinutes() : 0;
  return lengths.blockMinutes();
}

AppIcons focusDeviceIcon(const QString& device) {
  return device == QStringLiteral("mac") || device == QStringLiteral("web") ? AppIcons::laptop : AppIcons::phone;
}

double pillWidth(const TextMeasure& measure, const QString& text, double extra) {
  // Rounding up and adding one leaves the text some slack: a text of 70.2 with 65 extra is 135.2,
  // which gives 137.
  return std::ceil(measure(text) + extra) + 1;
}

double focusDropdownWidth(const TextMeasure& measure, const QString& text) { return pillWidth(measure, text, 65); }

double focusModeToggleWidth(const TextMeasure& measure, const QString& text) { return pillWidth(measure, text, 51); }

double bigTapLabelWidth(const QString& text, const TextMeasure& measure) {
  const QStringList words = text.split(QLatin1Char(' '));
  double best = measure(text);
  // Each space is tried as the break, and a break is as wide as its wider line. With words of 60,
  // 40 and 50 and spaces of 5, one line takes 155 + 5 = 160, the first break 95 and the second
  // 105, so 95 wins. A single word skips the loop and keeps its own width.
  for (qsizetype i = 1; i < words.size(); ++i) {
    const double a = measure(words.mid(0, i).join(QLatin1Char(' ')));
    const double b = measure(words.mid(i).join(QLatin1Char(' ')));
    best = std::min(best, std::max(a, b));
  }
  // The floor applies up to and including 80; above it the width is rounded up with one to spare,
  // so 95 gives 96.
  return best > 80 ? std::ceil(best) + 1 : 80;
}

}  // namespace vamsu::app
