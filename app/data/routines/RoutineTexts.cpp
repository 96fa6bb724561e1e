/*
 * Builds the display strings for routines and locks in the current language, and checks whether a
 * routine's times and days can be used. A routine's times are minutes since midnight and go
 * through clockText, while instants go through clockOf, which reads them on the local clock. Day
 * numbers run from 1 for Monday to 7 for Sunday, so a name sits at index day - 1 in dayNames.
 * Routine::label joins days and times, and summary and debugText build on it. Both lock texts take
 * their clock time from endTime.
 */
#include <QDate>

#include <algorithm>
#include <QLocale>

#include "app/data/routines/Routine.h"
#include "app/data/routines/RoutineLock.h"
#include "app/l10n/AppLocalizations.h"

// How routines read: their times, their days in runs, the settings row's
// summary and the lock's way back.
namespace vamsu::app {
namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString clockOf(Moment m) {
  const LocalClock c = localClockOf(m);
  return twoDigits(c.hour) + QLatin1Char(':') + twoDigits(c.minute);
}

const QString kDash = QString::fromUtf8("\u2013");

}  // namespace

// 1050 gives 1050 / 60 = 17 and 1050 % 60 = 30, so "17:30".
QString Routine::clockText(int minutes) { return twoDigits(minutes / 60) + QLatin1Char(':') + twoDigits(minutes % 60); }

// Times are checked before days, so a routine with trouble in both reports its times.
std::optional<RoutineProblem> Routine::problem() const {
  if (end_) {
    // Adding 1440 before the remainder carries the length past midnight: 23:50 to 00:10 is (10 -
    // 1430 + 1440) % 1440 = 20 minutes.
    const int d = (*end_ - begin_ + 1440) % 1440;
    if (d == 0) return RoutineProblem::sameTimes;
    if (d < 15) return RoutineProblem::tooShort;
  }
  if (days_.empty()) return RoutineProblem::noDays;
  return std::nullopt;
}

QStringList Routine::dayNames() {
  const QLocale locale = currentLocalizations().locale();
  QStringList names;
  // 1 January 2024 was a Monday.
  for (int i = 1; i <= 7; ++i) {
    // Some locales end the short name with a period, which would otherwise stand in the middle of
    // a run or list.
    names << locale.toString(QDate(2024, 1, i), QStringLiteral("ddd")).remove(QLatin1Char('.'));
  }
  return names;
}

QString Routine::fullDayName(int day) {
  // The clamp keeps the date inside that one week: 0 reads as Monday and 9 as Sunday.
  return currentLocalizations().locale().toString(QDate(2024, 1, std::clamp(day, 1, 7)), QStringLiteral("dddd"));
}

QString Routine::timesLabel() const {
  if (end_) return clockText(begin_) + kDash + clockText(*end_);
  return tr4("vanaf ", "from ", "dès ", "ab ") + clockText(begin_);
}

QString Routine::daysLabel() const {
  if (days_.size() == 7) return tr4("elke dag", "Every day", "tous les jours", "jeden Tag");
  const QStringList names = dayNames();
  QStringList parts;
  const std::vector<int> days(days_.begin(), days_.end());
  // Each pass takes one run of consecutive days, which needs `days_` in ascending order. For 1, 2,
  // 3, 5, 6 the first pass moves j to 2 and joins Monday and Wednesday with a dash; 5 and 6 are
  // only two days, so they are listed one by one.
  for (std::size_t i = 0; i < days.size();) {
    std::size_t j = i;
    while (j + 1 < days.size() && days[j + 1] == days[j] + 1) ++j;
    if (j - i >= 2) {
      parts << names[days[i] - 1] + kDash + names[days[j] - 1];
    } else {
      for (std::size_t k = i; k <= j; ++k) parts << names[days[k] - 1];
    }
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

QString Routine::label() const {
  if (days_.empty()) return timesLabel();
  return daysLabel() + QLatin1Char(' ') + timesLabel();
}

QString Routine::summary(const std::vector<Routine>& routines) {
  std::vector<const Routine*> on;
  for (const Routine& r : routines) {
    if (r.on()) on.push_back(&r);
  }
  // None switched on has two readings: no routines at all, or routines that are all off.
  if (on.empty()) return routines.empty() ? tr4("Geen", "None", "Aucune", "Keine") : tr4("Uit", "Off", "Désactivées", "Aus");
  if (on.size() == 1) return on.front()->label();
  return QString::number(on.size()) + tr4(" routines", " routines", " routines", " Routinen");
}

QString Routine::relockLabel(Moment at, Moment now) {
  const QString clock = clockOf(at);
  if (localDateOf(at) == localDateOf(now)) {
    // Whole sentences per language, because German puts the clock time in the middle and not at
    // the end.
    return pick(QStringLiteral("Weer op slot vandaag ") + clock, QStringLiteral("Locks again today at ") + clock,
                QStringLiteral("Reverrouillé aujourd’hui à ") + clock,
                QStringLiteral("Heute um ") + clock + QStringLiteral(" wieder gesperrt"));
  }
  const QString day = dayNames()[localDateOf(at).dayOfWeek() - 1];
  return pick(QStringLiteral("Weer op slot ") + day + QLatin1Char(' ') + clock,
              QStringLiteral("Locks again on ") + day + QStringLiteral(" at ") + clock,
              QStringLiteral("Reverrouillé ") + day + QStringLiteral(" à ") + clock,
              QStringLiteral("Wieder gesperrt am ") + day + QStringLiteral(" um ") + clock);
}

QString Routine::debugText() const {
  return QStringLiteral("Routine(") + label() + (on_ ? QString() : QStringLiteral(", uit")) + QLatin1Char(')');
}

std::optional<QString> RoutineLock::endTime(Moment now) const {
  if (!until) return std::nullopt;
  const Duration ahead = between(now, *until);
  // Both bounds are excluded: an end exactly one day ahead would show the same clock time as now.
  if (ahead <= Duration::zero() || ahead >= kDay) return std::nullopt;
  return clockOf(*until);
}

std::optional<QString> RoutineLock::untilLabel(Moment now) const {
  if (!until) return tr4("Tot je uittikt", "Until you touch out", "Jusqu’à ce que tu badges la sortie",
                         "Bis du wieder antippst");
  const auto end = endTime(now);
  if (!end) return std::nullopt;
  return tr4("Tot ", "Until ", "Jusqu’à ", "Bis ") + *end;
}

QString RoutineLock::label(Moment now) const {
  if (!until) {
    return tr4("Op slot tot je uittikt", "Locked until you touch out", "Verrouillé jusqu’à ce que tu badges la sortie",
               "Gesperrt, bis du wieder antippst");
  }
  const auto end = endTime(now);
  // An end outside endTime's window drops the time, since a bare clock time would suggest the
  // coming day.
  if (!end) return tr4("Op slot", "Locked", "Verrouillé", "Gesperrt");
  return tr4("Op slot tot ", "Locked until ", "Verrouillé jusqu’à ", "Gesperrt bis ") + *end;
}

}  // namespace vamsu::app
