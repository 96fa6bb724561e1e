#include "app/data/store/figures/StudyFigures.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/Chunks.h"
#include "app/core/PoolTask.h"
#include "app/l10n/Formats.h"
#include "platform/memory/LargePages.h"

// Read-only views of the loaded tables.
namespace vamsu::app {

using MinutesMap = CourseMinutes::Map;

// The first moment of every Monday any course studied in, in order, as
// the keys of a map. A local QDateTime finds its moment through the C
// library on every comparison, so years of weeks took the UI thread
// milliseconds to put in order for each course; a course's weeks are a copy
// of this map with the other Mondays taken out, and neither a copy nor an
// erase compares keys.
struct WeekFrame {
  std::vector<QDate> dates;
  std::map<QDateTime, std::int64_t> weeks;
};

// The minutes per local day of every course (absent course: general
// time) and the days on which a focus row started, in order.
struct StudyFigures::Days {
  std::map<std::optional<QString>, std::map<QDate, std::int64_t>> byCourse;
  std::vector<QDate> focus;
};

struct StudyFigures::SessionFigures {
  // Held, not just compared: while it lives, no other list can take its
  // address.
  StoreList<StudySession> sessions;
  CourseMinutes allTime;
  QDateTime monday;
  CourseMinutes thisWeek;
  // Filled per course as asked; absent course: general time.
  std::map<std::optional<QString>, std::map<QDateTime, std::int64_t>> weeks;
  std::map<QString, std::vector<std::int64_t>> ranked;
  // Made in one pass when first asked: each tree and each week list reads
  // its course's days.
  std::optional<Days> days;
  // Every Monday of any course's days, made when weeks are first asked for.
  std::shared_ptr<const WeekFrame> weekFrame;
  // The rows as moments, made once: every tree and figure reads them, and
  // each local start is a time-zone conversion.
  std::shared_ptr<const std::vector<StudyMinutes>> minutes;
};

struct StudyFigures::SessionDays {
  StoreList<StudySession> sessions;
  std::shared_ptr<const std::vector<StudyMinutes>> minutes;
  Days days;
  CourseMinutes allTime;
  std::shared_ptr<const WeekFrame> weekFrame;
  std::map<std::optional<QString>, std::map<QDateTime, std::int64_t>> weeks;
  std::map<QString, std::vector<std::int64_t>> ranked;
};

namespace {

// The rows as moments. Years of them are made side by side.
std::shared_ptr<const std::vector<StudyMinutes>> minutesOf(const std::vector<StudySession>& sessions) {
  auto out = std::make_shared<std::vector<StudyMinutes>>(largeVector<StudyMinutes>(sessions.size()));
  inChunks(sessions.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const StudySession& s = sessions[i];
      StudyMinutes& m = (*out)[i];
      m.courseId = s.courseId;
      m.start = momentOfMicros(s.startedMs * 1000);
      if (s.endedMs) m.end = momentOfMicros(*s.endedMs * 1000);
      m.minutes = s.minutes;
      m.sessionId = s.sessionId;
    }
  });
  return out;
}

// The minutes per local day of every course. The rows of years alternate
// between courses: each row's course is found by the hash of its id, the
// rows are laid out course after course in one list, and each course's
// part, put in date order, becomes its map from the end, courses side by
// side. The days are found on one thread: the C library's local time takes
// a lock, and threads side by side only wait for each other there.
StudyFigures::Days daysOf(const std::vector<StudyMinutes>& rows, MinutesMap* totals = nullptr) {
  std::vector<std::optional<QString>> courses;
  std::vector<std::uint32_t> courseOf(rows.size());
  std::vector<std::size_t> starts;  // per course its row count, then where its part starts
  {
    QHash<QString, std::uint32_t> index;
    std::optional<std::uint32_t> general;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const StudyMinutes& row = rows[i];
      std::uint32_t k = 0;
      if (!row.courseId) {
        if (!general) {
          general = static_cast<std::uint32_t>(courses.size());
          courses.emplace_back();
          starts.push_back(0);
        }
        k = *general;
      } else {
        auto it = index.constFind(*row.courseId);
        if (it == index.constEnd()) {
          it = index.insert(*row.courseId, static_cast<std::uint32_t>(courses.size()));
          courses.push_back(row.courseId);
          starts.push_back(0);
        }
        k = *it;
      }
      courseOf[i] = k;
      ++starts[k];
    }
  }
  std::size_t at = 0;
  for (std::size_t& start : starts) at += std::exchange(start, at);
  starts.push_back(rows.size());
  std::vector<std::pair<qint64, std::int64_t>> laid(rows.size());
  std::vector<qint64> focus;
  {
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const qint64 day = localDateOf(rows[i].start).toJulianDay();
      laid[next[courseOf[i]]++] = {day, rows[i].minutes};
      if (rows[i].countsAsFocus()) focus.push_back(day);
    }
  }
  std::vector<std::map<QDate, std::int64_t>> perCourse(courses.size());
  std::vector<std::int64_t> sums(courses.size(), 0);
  // A short list is done before helpers would have woken.
  const std::size_t least = rows.size() < kRowsPerSlice ? std::max<std::size_t>(courses.size(), 1) : 1;
  inChunks(courses.size(), least, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const auto first = laid.begin() + static_cast<std::ptrdiff_t>(starts[k]);
      const auto last = laid.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]);
      std::sort(first, last, [](const auto& a, const auto& b) { return a.first < b.first; });
      std::map<QDate, std::int64_t>& perDay = perCourse[k];
      for (auto it = first; it != last; ++it) {
        const auto& [day, minutes] = *it;
        sums[k] += minutes;
        if (!perDay.empty() && std::prev(perDay.end())->first.toJulianDay() == day) {
          std::prev(perDay.end())->second += minutes;
        } else {
          perDay.emplace_hint(perDay.end(), QDate::fromJulianDay(day), minutes);
        }
      }
    }
  });
  StudyFigures::Days days;
  for (std::size_t k = 0; k < courses.size(); ++k) {
    if (totals) totals->emplace(courses[k], sums[k]);
    days.byCourse.emplace(std::move(courses[k]), std::move(perCourse[k]));
  }
  std::sort(focus.begin(), focus.end());
  focus.erase(std::unique(focus.begin(), focus.end()), focus.end());
  days.focus.reserve(focus.size());
  for (const qint64 day : focus) days.focus.push_back(QDate::fromJulianDay(day));
  return days;
}

std::shared_ptr<const WeekFrame> weekFrameOf(
    const std::map<std::optional<QString>, std::map<QDate, std::int64_t>>& days) {
  std::set<QDate> mondays;
  for (const auto& [course, perDay] : days) {
    for (const auto& [day, minutes] : perDay) mondays.insert(mondays.end(), day.addDays(1 - day.dayOfWeek()));
  }
  auto frame = std::make_shared<WeekFrame>();
  frame->dates.assign(mondays.begin(), mondays.end());
  for (const QDate& monday : frame->dates) frame->weeks.emplace_hint(frame->weeks.end(), monday.startOfDay(), 0);
  return frame;
}

std::vector<std::int64_t> rankedOf(const std::map<QDateTime, std::int64_t>& weeks) {
  std::vector<std::int64_t> ranked;
  ranked.reserve(weeks.size());
  for (const auto& [monday, minutes] : weeks) ranked.push_back(minutes);
  std::sort(ranked.begin(), ranked.end(), std::greater<>());
  return ranked;
}

// A course's minutes per week from its days, which come in date order. Summed
// per Monday's date first: the first moment of a day is dear to find, and a
// course has far fewer weeks than days.
std::map<QDateTime, std::int64_t> weeksOf(const std::map<QDate, std::int64_t>& perDay, const WeekFrame& frame) {
  std::vector<std::pair<QDate, std::int64_t>> byDate;
  for (const auto& [day, minutes] : perDay) {
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    if (byDate.empty() || byDate.back().first != monday) {
      byDate.emplace_back(monday, minutes);
    } else {
      byDate.back().second += minutes;
    }
  }
  std::map<QDateTime, std::int64_t> weeks;
  if (byDate.size() * 4 < frame.dates.size()) {
    // A few weeks are quicker to put in order than years to take out.
    for (const auto& [monday, minutes] : byDate) weeks.emplace_hint(weeks.end(), monday.startOfDay(), minutes);
    return weeks;
  }
  // The frame's Mondays and this course's both come in date order, and
  // every one of the course's is in the frame.
  weeks = frame.weeks;
  auto node = weeks.begin();
  std::size_t k = 0;
  for (const QDate& monday : frame.dates) {
    if (k < byDate.size() && byDate[k].first == monday) {
      node->second = byDate[k++].second;
      ++node;
    } else {
      node = weeks.erase(node);
    }
  }
  return weeks;
}

}  // namespace

StudyFigures::StudyFigures(const StudyTables& study, Clock& clock, const Sessions& sessions)
    : study_(study), clock_(clock), sessions_(sessions) {}

StudyFigures::~StudyFigures() = default;

void StudyFigures::takePrepared(std::shared_ptr<SessionDays> days) {
  releaseInPool(std::exchange(sessionDays_, std::move(days)));
}

std::shared_ptr<StudyFigures::SessionDays> StudyFigures::prepare(const StoreList<StudySession>& sessions) {
  auto prepared = std::make_shared<SessionDays>();
  prepared->sessions = sessions;
  prepared->minutes = minutesOf(*sessions);
  MinutesMap allTime;
  prepared->days = daysOf(*prepared->minutes, &allTime);
  prepared->allTime = CourseMinutes(std::move(allTime));
  prepared->weekFrame = weekFrameOf(prepared->days.byCourse);
  for (const auto& [course, perDay] : prepared->days.byCourse) {
    const auto& weeks = prepared->weeks.emplace(course, weeksOf(perDay, *prepared->weekFrame)).first->second;
    if (course) prepared->ranked.emplace(*course, rankedOf(weeks));
  }
  return prepared;
}

namespace {

// A course without a period comes after every real one.
constexpr int kNoPeriod = 1 << 20;

std::vector<PeriodSpan> spansOf(const std::vector<Period>& periods) {
  std::vector<PeriodSpan> spans;
  spans.reserve(periods.size());
  for (const Period& p : periods) spans.push_back({p.number, p.startDate, p.endDate, p.breakStart, p.breakEnd});
  return spans;
}

QDateTime at(const QDate& date) { return date.startOfDay(); }

// The date a test ends on: its end date, else its date.
QDate lastDayOf(const GradeItem& item) { return item.endDate ? *item.endDate : *item.date; }

bool awaitsResult(const GradeItem& item) { return !item.grade && !item.passed && !item.absent; }

}  // namespace

std::optional<Program> StudyFigures::program() const {
  if (study_.programs()->empty()) return std::nullopt;
  for (const Program& p : *study_.programs()) {
    if (p.status == QLatin1String("active")) return p;
  }
  return study_.programs()->front();
}

std::vector<Period> StudyFigures::programPeriods() const {
  const std::optional<Program> active = program();
  std::vector<Period> out;
  for (const Period& p : *study_.periods()) {
    if (!p.programId || (active && *p.programId == active->id)) out.push_back(p);
  }
  return out;
}

std::vector<GradeItem> StudyFigures::itemsOf(const QString& courseId) const {
  std::vector<GradeItem> out;
  for (const GradeItem& item : *study_.gradeItems()) {
    if (item.courseId == courseId) out.push_back(item);
  }
  return out;
}

std::vector<GradeItem> StudyFigures::upcoming() const {
  const QDate day = today(clock_).date();
  std::vector<GradeItem> out;
  for (const GradeItem& item : *study_.gradeItems()) {
    if (awaitsResult(item) && item.date && lastDayOf(item) >= day) out.push_back(item);
  }
  std::stable_sort(out.begin(), out.end(), [](const GradeItem& a, const GradeItem& b) { return *a.date < *b.date; });
  return out;
}

std::vector<Course> StudyFigures::activeCourses() const {
  const StoreList<Course> courses = study_.courses();
  std::vector<Course> list(courses->begin(), courses->end());
  std::stable_sort(list.begin(), list.end(), [](const Course& a, const Course& b) { return a.sort < b.sort; });
  return list;
}

std::vector<Course> StudyFigures::focusCourses(const std::optional<QString>& chosenCourseId) const {
  std::vector<Course> out;
  std::set<QString> seen;
  const auto offer = [&](const Course* c) {
    if (c && seen.insert(c->id).second) out.push_back(*c);
  };
  if (const auto suggestion = suggestedFocusCourse()) offer(findCourse(suggestion->id));
  if (chosenCourseId) offer(findCourse(*chosenCourseId));
  for (const GradeItem& item : upcoming()) offer(findCourse(item.courseId));
  const StoreList<Course> courses = study_.courses();
  for (const Course& c : *courses) offer(&c);
  return out;
}

const Course* StudyFigures::findCourse(const QString& id) const {
  for (const Course& c : *study_.courses()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

std::optional<Course> StudyFigures::suggestedFocusCourse() const {
  if (study_.courses()->empty()) return std::nullopt;
  std::vector<const GradeItem*> candidates;
  const std::vector<GradeItem> tests = upcoming();
  for (const GradeItem& item : tests) {
    if (findCourse(item.courseId) && daysUntil(item) <= 42) candidates.push_back(&item);
  }
  if (!candidates.empty()) {
    const auto graded = std::find_if(candidates.begin(), candidates.end(), [](const GradeItem* item) {
      return item->isExam() || (item->weight && *item->weight > 0);
    });
    return *findCourse((graded != candidates.end() ? *graded : candidates.front())->courseId);
  }
  std::vector<const Course*> busy;
  for (const Course& c : *study_.courses()) {
    if (statusOf(c) == CourseStatus::busy) busy.push_back(&c);
  }
  if (busy.empty()) {
    for (const Course& c : *study_.courses()) busy.push_back(&c);
  }
  const CourseMinutes minutes = minutesThisWeek();
  const auto of = [&](const Course* c) { return minutes[c->id]; };
  return **std::min_element(busy.begin(), busy.end(), [&](const Course* a, const Course* b) { return of(a) < of(b); });
}

StudyFigures::SessionFigures& StudyFigures::sessionFigures() const {
  const QDateTime monday = mondayOf(today(clock_));
  const bool sameList = sessionFigures_ && sessionFigures_->sessions == study_.studySessions();
  if (sameList && sessionFigures_->monday == monday) return *sessionFigures_;
  auto figures = std::make_shared<SessionFigures>();
  figures->sessions = study_.studySessions();
  figures->monday = monday;
  // Compared as moments: a local QDateTime finds its own through the C
  // library on every comparison.
  const std::int64_t mondayMs = monday.toMSecsSinceEpoch();
  const auto sinceMonday = [mondayMs](const StudySession& s) {
    return s.startedMs >= mondayMs;
  };
  if (sameList) {
    // Only the week turned: the all-time sums and the weeks still hold.
    figures->allTime = std::move(sessionFigures_->allTime);
    figures->weeks = std::move(sessionFigures_->weeks);
    figures->ranked = std::move(sessionFigures_->ranked);
    figures->days = std::move(sessionFigures_->days);
    figures->weekFrame = std::move(sessionFigures_->weekFrame);
    figures->minutes = sessionFigures_->minutes;
  } else if (sessionDays_ && sessionDays_->sessions == study_.studySessions()) {
    figures->minutes = std::move(sessionDays_->minutes);
    figures->days = std::move(sessionDays_->days);
    figures->allTime = std::move(sessionDays_->allTime);
    figures->weekFrame = std::move(sessionDays_->weekFrame);
    figures->weeks = std::move(sessionDays_->weeks);
    figures->ranked = std::move(sessionDays_->ranked);
  } else {
    // A list the worker did not sum (read in the call).
    MinutesMap allTime;
    for (const StudySession& s : *study_.studySessions()) allTime[s.courseId] += s.minutes;
    figures->allTime = CourseMinutes(std::move(allTime));
  }
  // This week's rows are few: only they are looked up.
  MinutesMap thisWeek;
  for (const StudySession& s : *study_.studySessions()) {
    if (sinceMonday(s)) thisWeek[s.courseId] += s.minutes;
  }
  figures->thisWeek = CourseMinutes(std::move(thisWeek));
  if (!sameList) {
    // Years of rows take the UI thread milliseconds to free.
    releaseInPool(std::move(sessionDays_));
  }
  releaseInPool(std::exchange(sessionFigures_, std::move(figures)));
  return *sessionFigures_;
}

CourseMinutes StudyFigures::minutesThisWeek() const { return sessionFigures().thisWeek; }

CourseMinutes StudyFigures::minutesAllTime() const { return sessionFigures().allTime; }

std::int64_t StudyFigures::minutesFor(const QString& courseId) const { return sessionFigures().allTime[courseId]; }

const std::map<QDateTime, std::int64_t>& StudyFigures::weekMinutesOf(const QString& courseId) const {
  return weekMinutesOf(std::optional<QString>(courseId));
}

const std::map<QDateTime, std::int64_t>& StudyFigures::weekMinutesOf(const std::optional<QString>& courseId) const {
  SessionFigures& figures = sessionFigures();
  auto& known = figures.weeks;
  if (const auto it = known.find(courseId); it != known.end()) return it->second;
  static const std::map<QDate, std::int64_t> none;
  const auto& all = daysByCourse();
  const auto course = all.find(courseId);
  if (!figures.weekFrame) figures.weekFrame = weekFrameOf(all);
  return known.emplace(courseId, weeksOf(course == all.end() ? none : course->second, *figures.weekFrame))
      .first->second;
}

const std::vector<std::int64_t>& StudyFigures::weekMinutesMostFirst(const QString& courseId) const {
  SessionFigures& figures = sessionFigures();
  if (const auto it = figures.ranked.find(courseId); it != figures.ranked.end()) return it->second;
  return figures.ranked.emplace(courseId, rankedOf(weekMinutesOf(courseId))).first->second;
}

const StudyFigures::Days& StudyFigures::days() const {
  SessionFigures& figures = sessionFigures();
  if (!figures.days) figures.days = daysOf(studyMinutes());
  return *figures.days;
}

const std::map<std::optional<QString>, std::map<QDate, std::int64_t>>& StudyFigures::daysByCourse() const {
  return days().byCourse;
}

const std::vector<QDate>& StudyFigures::focusDays() const { return days().focus; }

const std::map<QDate, std::int64_t>& StudyFigures::dayMinutesOf(const QString& courseId) const {
  static const std::map<QDate, std::int64_t> none;
  const auto& all = daysByCourse();
  const auto it = all.find(std::optional<QString>(courseId));
  return it == all.end() ? none : it->second;
}

std::optional<std::int64_t> StudyFigures::normMinutes(const Course& course) {
  if (!course.ec) return std::nullopt;
  return std::llround(*course.ec * 28 * 60);
}

CourseStatus StudyFigures::statusOf(const Course& course) const {
  const std::vector<GradeItem> items = itemsOf(course.id);
  const CourseResult result = resultFor(course, items);
  if (result.passed) return CourseStatus::passed;
  const QDate day = today(clock_).date();
  for (const GradeItem& item : items) {
    if (awaitsResult(item) && item.kind != QLatin1String("bonus") && !coveredByFinal(course, item) && item.date &&
        lastDayOf(item) < day) {
      return CourseStatus::awaiting;
    }
  }
  if (result.onlyRequirements) return CourseStatus::busy;
  if (result.grade || result.missedLater) return hasChanceLeft(course) ? CourseStatus::resit : CourseStatus::failed;
  if (course.status == CourseStatus::notStarted && isNow(course.year, course.period)) return CourseStatus::busy;
  return course.status;
}

std::optional<Period> StudyFigures::currentPeriod() const {
  const std::vector<Period> periods = programPeriods();
  const auto index = periodOf(spansOf(periods), today(clock_));
  if (!index) return std::nullopt;
  return periods[*index];
}

std::optional<int> StudyFigures::currentYear() const {
  const std::optional<Program> active = program();
  const int years = active ? active->years : 1;
  if (years <= 1) return 1;
  if (!active->startDate) return std::nullopt;
  const QDate day = today(clock_).date();
  const QDate& start = *active->startDate;
  int year = day.year() - start.year();
  if (std::pair(day.month(), day.day()) >= std::pair(start.month(), start.day())) ++year;
  return std::clamp(year, 1, years);
}

int StudyFigures::yearOf(int year) const {
  const std::optional<Program> active = program();
  return std::clamp(year, 1, std::max(1, active ? active->years : 1));
}

bool StudyFigures::isNow(int year, std::optional<int> period) const {
  const std::optional<Period> current = currentPeriod();
  return current && period == current->number && yearOf(year) == currentYear();
}

std::optional<Period> StudyFigures::periodOfWeek(const QDateTime& date) const {
  const std::vector<Period> periods = programPeriods();
  const std::vector<PeriodSpan> spans = spansOf(periods);
  const QDateTime monday = mondayOf(date);
  std::optional<Period> candidate;
  for (int i = 0; i < 5 && !candidate; ++i) {
    const QDateTime day = addDays(monday, i);
    if (weekLabel(spans, day)) candidate = periods[*periodOf(spans, day)];
  }
  if (!candidate) return std::nullopt;
  if (weekLabel(spans, date)) return periods[*periodOf(spans, date)];
  return candidate;
}

std::optional<std::int64_t> StudyFigures::weekGoalAt(const QDateTime& date) const {
  const std::optional<Period> period = periodOfWeek(date);
  const std::optional<int> year = currentYear();
  if (!period || !year) return std::nullopt;
  const int days = daysBetween(mondayOf(at(*period->startDate)), at(*period->endDate));
  std::int64_t weeks = static_cast<std::int64_t>(std::ceil((days + 1) / 7.0));
  if (period->breakStart && period->breakEnd) {
    const int breakDays = daysBetween(mondayOf(at(*period->breakStart)), at(period->breakEnd->addDays(1)));
    weeks -= std::llround(breakDays / 7.0);
  }
  std::int64_t sum = 0;
  for (const Course& c : *study_.courses()) {
    if (c.period == period->number && yearOf(c.year) == *year) sum += normMinutes(c).value_or(0);
  }
  if (sum == 0) return std::nullopt;
  return std::llround(static_cast<double>(sum) / static_cast<double>(std::max<std::int64_t>(weeks, 1)));
}

std::optional<std::int64_t> StudyFigures::weekGoalMinutes() const { return weekGoalAt(today(clock_)); }

int StudyFigures::daysUntil(const GradeItem& item) const {
  const QDateTime day = today(clock_);
  if (!item.date || *item.date <= day.date()) return 0;
  return daysBetween(day, at(*item.date));
}

int StudyFigures::compareCourses(const Course& a, const Course& b) const {
  const auto key = [this](const Course& c) { return std::tuple(yearOf(c.year), c.period.value_or(kNoPeriod), c.sort); };
  const auto ka = key(a), kb = key(b);
  return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

// ---- the focus figures' view -------------------------------------------------

const std::vector<StudyMinutes>& StudyFigures::studyMinutes() const {
  SessionFigures& figures = sessionFigures();
  if (!figures.minutes) figures.minutes = minutesOf(*study_.studySessions());
  return *figures.minutes;
}

std::optional<FocusSession> StudyFigures::ownSession() const { return sessions_.ownSession(); }

std::optional<FocusSession> StudyFigures::mirroredSession() const { return sessions_.mirroredSession(); }

std::optional<CourseGoal> StudyFigures::course(const QString& id) const {
  const Course* c = findCourse(id);
  if (!c) return std::nullopt;
  return CourseGoal{c->id, c->weeklyGoal};
}

}  // namespace vamsu::app
