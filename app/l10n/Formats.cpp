#include "app/l10n/Formats.h"

#include <cmath>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

QDate mondayOfDay(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

// Formats a date with a pattern written in the usual date-pattern letters
// ("EEE" short weekday, "EEEE" long weekday, "d" day, "MMM" short month,
// "MMMM" long month) in the current language.
QString fmt(QString pattern, const QDateTime& date) {
  const Lang lang = currentLang();
  if (lang == Lang::De) {
    if (pattern == QLatin1String("EEE d MMM")) {
      pattern = QStringLiteral("EEE, d. MMM");
    } else if (pattern == QLatin1String("EEEE d MMMM")) {
      pattern = QStringLiteral("EEEE, d. MMMM");
    } else if (pattern == QLatin1String("d MMM")) {
      pattern = QStringLiteral("d. MMM");
    }
  }
  // Qt writes weekdays as runs of "d" beyond two.
  pattern.replace(QLatin1Char('E'), QLatin1Char('d'));
  QString text = currentLocalizations().locale().toString(date.date(), pattern);
  // Abbreviations such as Dutch "mrt." read better without their dot; French
  // and German keep theirs.
  if (lang != Lang::Fr && lang != Lang::De) text.remove(QLatin1Char('.'));
  return text;
}

}  // namespace

QDateTime today(const Clock& clock) { return clock.now().date().startOfDay(); }

bool sameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

QDateTime addDays(const QDateTime& date, int n) {
  // The first moment of the day, not 00:00: where a clock change skips
  // midnight, 00:00 does not exist that day.
  return date.date().addDays(n).startOfDay();
}

QDateTime mondayOf(const QDateTime& date) {
  return addDays(date, 1 - date.date().dayOfWeek());
}

int daysBetween(const QDateTime& a, const QDateTime& b) {
  return static_cast<int>(a.date().daysTo(b.date()));
}

std::optional<std::size_t> periodOf(const std::vector<PeriodSpan>& periods,
                                    const QDateTime& date) {
  const QDate day = date.date();
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const PeriodSpan& p = periods[i];
    if (p.start && p.end && *p.start <= day && day <= *p.end) return i;
  }
  return std::nullopt;
}

std::optional<QString> weekLabel(const std::vector<PeriodSpan>& periods, const QDateTime& date) {
  const auto index = periodOf(periods, date);
  if (!index) return std::nullopt;
  const PeriodSpan& p = periods[*index];
  const QDate day = date.date();
  qint64 week = mondayOfDay(*p.start).daysTo(mondayOfDay(day)) / 7;
  if (p.breakStart && p.breakEnd) {
    if (*p.breakStart <= day && day <= *p.breakEnd) return std::nullopt;
    if (day > *p.breakEnd) {
      const qint64 breakDays = mondayOfDay(*p.breakStart).daysTo(p.breakEnd->addDays(1));
      week -= static_cast<qint64>(std::round(static_cast<double>(breakDays) / 7));
    }
  }
  return QStringLiteral("%1.%2").arg(p.number).arg(week + 1);
}

QString fmtClock(std::chrono::microseconds duration) {
  using namespace std::chrono;
  const auto hours = duration_cast<std::chrono::hours>(duration).count();
  const auto minutes = duration_cast<std::chrono::minutes>(duration).count();
  const auto seconds = (duration_cast<std::chrono::seconds>(duration).count() % 60 + 60) % 60;
  const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
  if (hours < 1) return QStringLiteral("%1:%2").arg(minutes).arg(ss);
  return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0')).arg(ss);
}

QString fmtTime(int minutes) {
  return QStringLiteral("%1:%2").arg(minutes / 60).arg((minutes % 60 + 60) % 60, 2, 10,
                                                        QLatin1Char('0'));
}

QString fmtMinutes(int minutes) {
  if (minutes < 60) {
    return pick(QStringLiteral("%1 min"), QStringLiteral("%1 min"), QStringLiteral("%1 min"),
                QStringLiteral("%1 Min."))
        .arg(minutes);
  }
  const int h = minutes / 60;
  const int r = minutes % 60;
  if (r == 0) {
    return pick(QStringLiteral("%1 u"), QStringLiteral("%1 h"), QStringLiteral("%1 h"),
                QStringLiteral("%1 Std."))
        .arg(h);
  }
  return pick(QStringLiteral("%1 u %2"), QStringLiteral("%1 h %2"), QStringLiteral("%1 h %2"),
              QStringLiteral("%1 Std. %2"))
      .arg(h)
      .arg(r);
}

QString fmtGrade(double grade) {
  // A grade that is a hair off one decimal (6.7000000001 from a sum) shows
  // one decimal; a real second decimal (6.749999999 -> 6,75) shows two.
  const double tenfold = 10 * grade;
  const double rest = tenfold - std::round(tenfold);
  const int decimals = rest != 0 && std::abs(rest) >= 0.000001 ? 2 : 1;
  // Qt rounds an exact half away from zero here (6.125 gives 6.13), as the
  // texts have always been rounded.
  return decimalText(QString::number(grade, 'f', decimals));
}

QString fmtNum(double value) {
  // Adding +0.0 turns a negative zero into 0, so -0.0 never shows as "-0".
  if (value == std::round(value)) return QString::number(value + 0.0, 'f', 0);
  return decimalText(QString::number(value, 'f', 1));
}

QString fmtDay(const QDateTime& date) { return fmt(QStringLiteral("EEE d MMM"), date); }

QString fmtDayMonth(const QDateTime& date) { return fmt(QStringLiteral("d MMM"), date); }

QString ago(const QDateTime& moment, const Clock& clock) {
  // The day words are about the user's own days, so a moment given in UTC
  // is read on the local calendar.
  const QDateTime now = clock.now();
  const QDateTime t = moment.toLocalTime();
  const qint64 ms = t.msecsTo(now);
  const qint64 minutes = ms / 60000;
  if (minutes < 1) return QStringLiteral("zojuist");
  if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
  const qint64 hours = ms / 3600000;
  if (hours < 24 && sameDay(t, now)) return QStringLiteral("%1 uur").arg(hours);
  if (sameDay(t, addDays(now, -1))) return QStringLiteral("gisteren");
  return fmtDay(t);
}

QString fmtSize(std::int64_t bytes) {
  if (bytes >= 1048576) {
    return QString::number(static_cast<double>(bytes) / 1024 / 1024, 'f', 1)
               .replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" MB");
  }
  const double kilobytes = std::ceil(static_cast<double>(bytes) / 1024);
  return QString::number(static_cast<qint64>(kilobytes)) + QStringLiteral(" kB");
}

QString relDays(int days) {
  if (days == 0) return QStringLiteral("vandaag");
  if (days == 1) return QStringLiteral("morgen");
  if (days == -1) return QStringLiteral("1 dag te laat");
  if (days < 0) return QStringLiteral("%1 dagen te laat").arg(-static_cast<qint64>(days));
  return QStringLiteral("over %1 dagen").arg(days);
}

}  // namespace vamsu::app
