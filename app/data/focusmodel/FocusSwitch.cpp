/*
 * Writes a rhythm switch as text, with its local moment padded to fixed widths and then its block
 * number, or null for a pause.
 */
#include "app/data/focusmodel/FocusSwitch.h"

#include <cstdlib>

namespace vamsu::app {
namespace {

QString padded(std::int64_t n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

QString yearText(int year) {
  const int abs = std::abs(year);
  const QString sign = year < 0 ? QStringLiteral("-") : QString();
  // Short years are padded without their sign, which goes in front: -5 becomes "-0005".
  return abs >= 1000 ? QString::number(year) : sign + padded(abs, 4);
}

// A local moment as "2024-03-04 09:50:00.000", with three more digits when
// it has microseconds.
QString momentText(Moment m) {
  const QDate day = localDateOf(m);
  const LocalClock clock = localClockOf(m);
  std::int64_t micros = microsOf(m) % 1'000'000;
  // The remainder of a negative count is negative; adding a million brings it into 0..999999, so
  // -1 becomes 999999.
  if (micros < 0) micros += 1'000'000;
  QString text = yearText(day.year()) + QLatin1Char('-') + padded(day.month(), 2) + QLatin1Char('-') +
                 padded(day.day(), 2) + QLatin1Char(' ') + padded(clock.hour, 2) + QLatin1Char(':') +
                 padded(clock.minute, 2) + QLatin1Char(':') + padded(clock.second, 2) + QLatin1Char('.') +
                 padded(micros / 1000, 3);
  if (micros % 1000 != 0) text += padded(micros % 1000, 3);
  return text;
}

}  // namespace

QString FocusSwitch::toString() const {
  // The second block gives, for example, "FocusSwitch(2024-03-04 09:50:00.000, 2)".
  return QStringLiteral("FocusSwitch(") + momentText(at) + QStringLiteral(", ") +
         (block ? QString::number(*block) : QStringLiteral("null")) + QLatin1Char(')');
}

}  // namespace vamsu::app
