/*
 * Turns study sessions into the days and bars of a chart. `daySeries` adds up the minutes per day
 * and course and gives each day a horizontal centre; `chartSteps` makes bars of those days, one
 * per day or per week, and `chartViewOf` finds the top of the vertical axis. The choice between
 * days and weeks rests on the distance between the centres, so it follows from the width given to
 * `daySeries`. The other functions work out where a period starts and what periods and dates are
 * called.
 */
#include "app/data/chart/StudyChartModel.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "app/data/focusmodel/Moment.h"
#include "app/data/study/StudyRows.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

// `dayOfWeek` runs from 1 for Monday to 7 for Sunday, so a Monday stays where it is and a Sunday
// goes back 6 days.
QDate mondayOfDate(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

QString dayOfMonth(const QDate& d) {
  QString text = QString::number(d.day());
  if (currentLang() == Lang::De) text += QLatin1Char('.');
  return text;
}

QString dayMonth(const QDate& d) { return fmtDayMonth(d.startOfDay()); }

const QString kDash = QStringLiteral(" \u2013 ");

// Day titles are asked for every step again on each pan step of a zoomed
// chart; formatting a date is dear, so each day's title is kept per
// language (the chart lives on the UI thread).
const QString& dayTitle(const QDate& day) {
  static QHash<qint64, QString> titles;
  static Lang lang = currentLang();
  // The kept titles are in the language they were made in, so a change of language empties the
  // hash.
  if (lang != currentLang()) {
    titles.clear();
    lang = currentLang();
  }
  auto it = titles.find(day.toJulianDay());
  if (it == titles.end()) it = titles.insert(day.toJulianDay(), fmtDay(day.startOfDay()));
  // The reference points into the hash: copy the title before the next call, which may insert or
  // clear.
  return *it;
}

// The part of a step or day named `name`, added when absent.
void addPart(std::vector<ChartPart>& parts, const ChartPart& part) {
  for (ChartPart& p : parts) {
    if (p.name == part.name) {
      p.minutes += part.minutes;
      // The colour met last stands for the whole sum.
      p.color = part.color;
      return;
    }
  }
  parts.push_back(part);
}

}  // namespace

// The longer periods run on to the Sunday of this week, so their axis can hold days still to come.
bool endsToday(ChartPeriod period) { return period == ChartPeriod::week || period == ChartPeriod::month; }

// Today counts as a day, so a week goes back 6 days and a month 29. The longer periods start on a
// Monday and include this week: 84 days back is 12 weeks, 13 with this one; 175 gives 26 and 357
// gives 52.
QDate startAt(ChartPeriod period, const QDate& today) {
  const QDate monday = mondayOfDate(today);
  switch (period) {
    case ChartPeriod::week: return today.addDays(-6);
    case ChartPeriod::month: return today.addDays(-29);
    case ChartPeriod::months3: return monday.addDays(-84);
    case ChartPeriod::months6: return monday.addDays(-175);
    case ChartPeriod::year: break;
  }
  return monday.addDays(-357);
}

QString periodShort(ChartPeriod period) {
  switch (period) {
    case ChartPeriod::week: return tr4("W", "W", "S", "W");
    case ChartPeriod::month: return QStringLiteral("M");
    case ChartPeriod::months3: return QStringLiteral("3M");
    case ChartPeriod::months6: return QStringLiteral("6M");
    case ChartPeriod::year: break;
  }
  return tr4("J", "Y", "A", "J");
}

QString periodLabel(ChartPeriod period) {
  switch (period) {
    case ChartPeriod::week: return tr4("Week", "Week", "Semaine", "Woche");
    case ChartPeriod::month: return tr4("Maand", "Month", "Mois", "Monat");
    case ChartPeriod::months3: return tr4("3 maanden", "3 months", "3 mois", "3 Monate");
    case ChartPeriod::months6: return tr4("6 maanden", "6 months", "6 mois", "6 Monate");
    case ChartPeriod::year: break;
  }
  return tr4("Jaar", "Year", "Ann\u00e9e", "Jahr");
}

QString periodName(ChartPeriod period) {
  switch (period) {
    case ChartPeriod::week: return QStringLiteral("week");
    case ChartPeriod::month: return QStringLiteral("month");
    case ChartPeriod::months3: return QStringLiteral("months3");
    case ChartPeriod::months6: return QStringLiteral("months6");
    case ChartPeriod::year: break;
  }
  return QStringLiteral("year");
}

double ChartStep::total() const {
  double sum = general;
  for (const ChartPart& p : parts) sum += p.minutes;
  return sum;
}

// Works in two passes: rows are added to a bucket per day, counted from `lo`, and then the buckets
// from the first day of the axis through today become days. With a `courseId` only the rows of
// that course count.
DaySeries daySeries(std::span<const StudySession> rows, std::span<const Course> courses, const ChartPalette& palette,
                    const std::optional<QString>& courseId, std::optional<ChartPeriod> period, const QDate& today,
                    double width) {
  DaySeries series;
  const QDate monday = mondayOfDate(today);
  // Rows are bucketed by day from `lo` through today; the default axis
  // never starts before 105 days ahead of this Monday, a period at its start.
  const QDate lo = period ? startAt(*period, today) : monday.addDays(-105);
  const int span = std::max<int>(0, static_cast<int>(lo.daysTo(today)) + 1);

  QHash<QString, int> courseIndex;
  courseIndex.reserve(static_cast<int>(courses.size()));
  for (std::size_t i = 0; i < courses.size(); ++i) courseIndex.insert(courses[i].id, static_cast<int>(i));
  // One course's rows all land under the same key.
  int onlyKey = -1;
  // A course that is not in the list keeps key -1, and its minutes are then counted as those
  // without a course.
  if (courseId) onlyKey = courseIndex.value(*courseId, -1);

  struct Entry {
    int key;  // index among the courses; -1: no course
    double minutes;
  };
  std::vector<std::vector<Entry>> buckets(static_cast<std::size_t>(span));
  int earliest = span;  // bucket of the earliest row; 0 for rows before lo
  // A local date is dear to find: years of rows before the axis are passed
  // over on their moment alone (no zone moves a date by two days).
  const std::int64_t wellBefore = lo.startOfDay().toMSecsSinceEpoch() - 48LL * 3'600'000;
  for (const StudySession& s : rows) {
    if (courseId && s.courseId != courseId) continue;
    // Set before the date checks, so a row outside the axis still counts as data.
    series.any = true;
    if (s.startedMs < wellBefore) {
      // The row's minutes are not added, but it does make the default axis start at `lo`.
      earliest = 0;
      continue;
    }
    const QDate date = s.startedOn();
    const qint64 offset = lo.daysTo(date);
    if (offset < 0) {
      earliest = 0;
      continue;
    }
    if (offset >= span) continue;
    const int day = static_cast<int>(offset);
    earliest = std::min(earliest, day);
    const int key = courseId ? onlyKey : (s.courseId ? courseIndex.value(*s.courseId, -1) : -1);
    auto& bucket = buckets[static_cast<std::size_t>(day)];
    auto found = std::find_if(bucket.begin(), bucket.end(), [key](const Entry& e) { return e.key == key; });
    if (found == bucket.end()) {
      bucket.push_back({key, static_cast<double>(s.minutes)});
    } else {
      found->minutes += s.minutes;
    }
  }
  if (!series.any) return series;

  QDate start;
  int n = 0;
  if (period) {
    start = lo;
    const QDate end = endsToday(*period) ? today.addDays(1) : monday.addDays(7);
    n = static_cast<int>(start.daysTo(end));
  } else {
    // lo is a Monday, so the earliest row's Monday is a whole week after it.
    start = earliest >= span ? monday.addDays(-35) : lo.addDays(7 * (earliest / 7));
    // The default axis has at least six weeks, 35 days back plus this week. An earliest row in
    // bucket 80 gives lo + 77, only 28 days before this Monday, so the start moves back to 35 and
    // n is 42.
    if (start > monday.addDays(-35)) start = monday.addDays(-35);
    n = static_cast<int>(start.daysTo(monday)) + 7;
  }
  series.first = start;
  // The width is shared among all n days of the axis, though days are made only up to today; what
  // is left of this week stays empty on the right.
  const double slot = n > 0 ? width / n : 0;
  const int from = static_cast<int>(lo.daysTo(start));
  series.days.reserve(static_cast<std::size_t>(std::max(0, span - from)));
  for (int b = from; b < span; ++b) {
    ChartDay day;
    day.day = lo.addDays(b);
    const int i = b - from;
    day.x = i * slot + slot / 2;
    double loose = 0;
    for (const Entry& e : buckets[static_cast<std::size_t>(b)]) {
      if (e.key < 0) {
        loose += e.minutes;
        continue;
      }
      if (e.minutes <= 0) continue;
      const Course& c = courses[static_cast<std::size_t>(e.key)];
      const std::size_t count = palette.courses.size();
      // The second remainder brings a negative colour into range: with 8 colours, -3 % 8 is -3,
      // plus 8 is 5. The test on `count` avoids a division by zero.
      const std::uint32_t color =
          count ? palette.courses[static_cast<std::size_t>(((c.color % int(count)) + int(count)) % int(count))] : 0;
      day.parts.push_back({color, e.minutes, c.shortName.value_or(c.name)});
    }
    // Minutes without a known course become one nameless part, placed after the courses.
    if (loose > 0) day.parts.push_back({palette.soft, loose, QString()});
    series.days.push_back(std::move(day));
  }
  return series;
}

// Takes the smallest positive gap, so a day missing from the list does not widen the result. Fewer
// than two days give 0.
double dayWidthOf(std::span<const ChartDay> days) {
  double best = 0;
  for (std::size_t i = 1; i < days.size(); ++i) {
    const double d = days[i].x - days[i - 1].x;
    if (d > 0 && (best == 0 || d < best)) best = d;
  }
  return best;
}

bool weeklyAt(std::span<const ChartDay> days) { return dayWidthOf(days) < 5; }

// The days must be in date order, since a week is gathered from neighbours in the list.
std::vector<ChartStep> chartSteps(std::span<const ChartDay> days, bool weekly) {
  const double a = dayWidthOf(days);
  const double h = a / 2;
  std::vector<ChartStep> steps;
  if (!weekly) {
    steps.reserve(days.size());
    for (const ChartDay& d : days) steps.push_back({d.general, d.x - h, d.x + h, d.parts, dayTitle(d.day)});
    return steps;
  }
  std::size_t i = 0;
  while (i < days.size()) {
    const QDate monday = mondayOfDate(days[i].day);
    std::size_t j = i;
    ChartStep step;
    while (j < days.size() && mondayOfDate(days[j].day) == monday) {
      step.general += days[j].general;
      for (const ChartPart& p : days[j].parts) addPart(step.parts, p);
      ++j;
    }
    const bool last = j == days.size();
    step.left = days[i].x - h;
    // A week that has its Monday gets the width of seven days when it is complete or the last, so
    // the current week's bar does not start out narrow. A week with days missing otherwise ends at
    // its last day.
    if (days[i].day.dayOfWeek() == 1 && (j - i == 7 || last)) {
      step.right = step.left + 7 * a;
    } else {
      step.right = days[j - 1].x + h;
    }
    step.title = weekTitle(monday);
    steps.push_back(std::move(step));
    i = j;
  }
  return steps;
}

ChartView chartViewOf(std::span<const ChartDay> days, std::optional<QDate> from, std::optional<QDate> to,
                      bool zoomed) {
  ChartView view;
  view.weekly = weeklyAt(days);
  double peak = 0;
  if (view.weekly) {
    for (const ChartStep& s : chartSteps(days, true)) peak = std::max(peak, s.total());
  } else {
    // A day's total is its step's total; no need to make the titles.
    for (const ChartDay& d : days) {
      double sum = d.general;
      for (const ChartPart& p : d.parts) sum += p.minutes;
      peak = std::max(peak, sum);
    }
  }
  // Rounds up to whole hours, with one as the least: a peak of 61 minutes gives 120, no minutes at
  // all gives 60.
  view.top = static_cast<int>(std::max(1.0, std::ceil(peak / 60))) * 60;
  view.from = from;
  view.to = to;
  view.zoomed = zoomed;
  return view;
}

QString weekTitle(const QDate& monday) {
  const QDate sunday = monday.addDays(6);
  const bool sameMonth = monday.year() == sunday.year() && monday.month() == sunday.month();
  // The month is written once when Monday and Sunday share it, and on both sides otherwise.
  return (sameMonth ? dayOfMonth(monday) : dayMonth(monday)) + kDash + dayMonth(sunday);
}

QString dayRange(const QDate& from, const QDate& to) {
  if (from.year() == to.year()) {
    if (from.month() == to.month()) return dayOfMonth(from) + kDash + dayMonth(to);
    return dayMonth(from) + kDash + dayMonth(to);
  }
  // The years are written only here, where the two ends lie in different ones.
  return dayMonth(from) + QLatin1Char(' ') + QString::number(from.year()) + kDash + dayMonth(to) + QLatin1Char(' ') +
         QString::number(to.year());
}

}  // namespace vamsu::app
