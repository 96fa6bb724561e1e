#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The study-time chart without any screen: the periods, the day series made
// from the logged study minutes, the grouping of days into weeks, the steps
// a painter draws, the chart's scale and the texts of its titles. Dates are
// local calendar days; colours are ARGB values so that nothing here needs
// the GUI.
namespace vamsu::app {

struct Course;
struct StudySession;

enum class ChartPeriod { week, month, months3, months6, year };

inline constexpr ChartPeriod kChartPeriods[] = {ChartPeriod::week, ChartPeriod::month, ChartPeriod::months3,
                                                ChartPeriod::months6, ChartPeriod::year};

// The axis ends with today (the rolling periods) or with this week's Sunday.
bool endsToday(ChartPeriod period);
// The first date of the period's axis.
QDate startAt(ChartPeriod period, const QDate& today);
// "W", "M", "3M", …, "J" and "Week", "Maand", … in the current language.
QString periodShort(ChartPeriod period);
QString periodLabel(ChartPeriod period);
// The member's name: "week", "month", "months3", "months6", "year".
QString periodName(ChartPeriod period);

// One coloured piece of a bar; an empty name is time without a course.
struct ChartPart {
  std::uint32_t color = 0;  // ARGB
  double minutes = 0;
  QString name;
  bool operator==(const ChartPart&) const = default;
};

struct ChartDay {
  QDate day;
  double general = 0;
  std::vector<ChartPart> parts;
  double x = 0;  // the centre of the day's slot, from the chart's left edge
  bool operator==(const ChartDay&) const = default;
};

// One bar.
struct ChartStep {
  double general = 0;
  double left = 0, right = 0;
  std::vector<ChartPart> parts;
  QString title;
  bool operator==(const ChartStep&) const = default;

  // The parts' minutes plus the general ones.
  double total() const;
};

// What a chart reports of itself.
struct ChartView {
  std::optional<QDate> from, to;  // first and last day in sight while zoomed
  int top = 60;                   // whole hours, at least one, in minutes
  bool weekly = false;
  bool zoomed = false;
  bool operator==(const ChartView&) const = default;
};

// The colours a series is drawn in.
struct ChartPalette {
  std::vector<std::uint32_t> courses;  // picked by colour number modulo its length
  std::uint32_t soft = 0;              // time without a course
};

struct DaySeries {
  std::vector<ChartDay> days;
  QDate first;       // the first date of the axis
  bool any = false;  // a row was collected: without one there is no chart
};

// The days of one course (all courses without one) over a period, or over
// the default axis of 6 to 16 whole weeks, laid out across `width`.
DaySeries daySeries(std::span<const StudySession> rows, std::span<const Course> courses, const ChartPalette& palette,
                    const std::optional<QString>& courseId, std::optional<ChartPeriod> period, const QDate& today,
                    double width);

// The smallest positive distance between neighbouring days; 0 without one.
double dayWidthOf(std::span<const ChartDay> days);
// Days closer than 5 px are drawn as weeks.
bool weeklyAt(std::span<const ChartDay> days);
std::vector<ChartStep> chartSteps(std::span<const ChartDay> days, bool weekly);
ChartView chartViewOf(std::span<const ChartDay> days, std::optional<QDate> from = std::nullopt,
                      std::optional<QDate> to = std::nullopt, bool zoomed = false);

// "24 – 30 mrt", "31 mrt – 6 apr" for the week of a Monday.
QString weekTitle(const QDate& monday);
// "3 – 9 mrt", "28 feb – 3 mrt", "30 dec 2024 – 2 jan 2025".
QString dayRange(const QDate& from, const QDate& to);

}  // namespace vamsu::app
