/*
 * Builds a study in memory and returns it encoded as a study file's text. The builder draws on
 * neither a random source nor the present time, so measurements on it stay comparable. Loops
 * derive the rows from their index, with shared helpers for ids, courses and dates, and the filled
 * tables go into the study only at the end, just before it is encoded.
 */
#pragma once

#include <cstdint>
#include <string>

#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::bench {

// The study of a student who used the app daily for ten years: four
// programmes' worth of courses, periods, tasks, events and grades, and
// `sessionCount` study sessions spread over the ten years, most of them
// from the lock core.
inline std::string tenYearStudy(int sessionCount = 50'000) {
  using app::isoMoment;
  using app::makeRow;
  using app::rowId;
  const std::int64_t start = 1'420'070'400'000'000;  // 2015-01-01
  const std::int64_t day = 86'400'000'000;
  std::uint64_t counter = 0;
  // The counter runs on over all tables, because many rows share a moment: a course's eight grades
  // do, and so do a task and the event beside it. The counter is what tells their ids apart.
  const auto id = [&](std::int64_t at) { return rowId(at, counter++); };
  // Wraps a loop index onto the 64 course ids, so index 64 is c0 again and no row names a course
  // that isn't there.
  const auto course = [](int i) { return "c" + std::to_string(i % 64); };
  const auto date = [&](std::int64_t at) { return isoMoment(at).substr(0, 10); };

  app::Study s;
  s.put("programs", app::Rows{makeRow(Json{{"id", "p"}, {"created_at", isoMoment(start)}, {"name", "Bachelor"},
                                           {"years", 4}, {"start_date", "2015-09-01"}, {"trees", true}})});
  app::Rows periods, courses, grades, tasks, events, sessions, weeks, activity;
  for (int i = 0; i < 40; ++i) {
    const std::int64_t from = start + i * 70 * day;
    periods.push_back(makeRow(Json{{"id", id(from)}, {"program_id", "p"}, {"number", i % 4 + 1},
                                   {"name", "Periode " + std::to_string(i % 4 + 1)},
                                   {"start_date", date(from)}, {"end_date", date(from + 63 * day)}}));
  }
  for (int i = 0; i < 64; ++i) {
    // Sixteen courses a year, four in each period: course 17 falls in year 2, period 2.
    courses.push_back(makeRow(Json{{"id", course(i)}, {"created_at", isoMoment(start)}, {"name", "Vak " + std::to_string(i)},
                                   {"year", i / 16 + 1}, {"period", i % 4 + 1}, {"ec", 7.5}, {"status", "passed"},
                                   {"color", i % 10}, {"sort", i}, {"weekly_goal", 6.0}}));
    for (int g = 0; g < 8; ++g) {
      grades.push_back(makeRow(Json{{"id", id(start + i * day)}, {"course_id", course(i)}, {"name", "Toets"},
                                    {"kind", "exam"}, {"weight", 0.5}, {"grade", 6.5 + g % 3}, {"attempt", 1},
                                    {"date", date(start + (i * 50 + g) * day)}, {"sort", g}}));
    }
  }
  for (int i = 0; i < 3000; ++i) {
    const std::int64_t at = start + i * day;
    tasks.push_back(makeRow(Json{{"id", id(at)}, {"created_at", isoMoment(at)}, {"course_id", course(i)},
                                 {"title", "Hoofdstuk " + std::to_string(i % 20 + 1) + " lezen"},
                                 {"due_date", date(at + 7 * day)}, {"done", true}, {"done_at", isoMoment(at + 5 * day)}}));
    events.push_back(makeRow(Json{{"id", id(at)}, {"created_at", isoMoment(at)}, {"course_id", course(i)},
                                  {"title", "College"}, {"kind", "lecture"}, {"date", date(at)},
                                  {"start_time", "09:00"}, {"end_time", "10:45"}}));
  }
  // The division needs a session count above zero. At 50,000 the step is about 105 minutes, longer
  // than the longest session of 89, so sessions don't overlap; above roughly 59,000 some would.
  const std::int64_t step = 3652 * day / sessionCount;
  for (int i = 0; i < sessionCount; ++i) {
    const std::int64_t at = start + i * step;
    const int minutes = 20 + i % 70;
    // Two neighbouring rows share a session id, so 0 and 1 are both s0, though their courses
    // differ. The LL matters: 89 minutes in microseconds is 5.34 billion, past a 32-bit int.
    sessions.push_back(makeRow(Json{{"id", id(at)}, {"created_at", isoMoment(at + minutes * 60'000'000LL)},
                                    {"course_id", course(i)}, {"started_at", isoMoment(at)}, {"minutes", minutes},
                                    {"session_id", "s" + std::to_string(i / 2)}, {"source", "tik"},
                                    {"ended_at", isoMoment(at + minutes * 60'000'000LL)}}));
  }
  for (int i = 0; i < 520; ++i) {
    const std::int64_t at = start + i * 7 * day;
    weeks.push_back(makeRow(Json{{"id", id(at)}, {"week_start", date(at)}, {"label", "Week"}}));
  }
  for (int i = 0; i < 2000; ++i) {
    const std::int64_t at = start + i * 2 * day;
    activity.push_back(makeRow(Json{{"id", id(at)}, {"at", isoMoment(at)}, {"actor", "app"}, {"summary", "Taak af"}}));
  }
  s.put("periods", periods);
  s.put("courses", courses);
  s.put("grade_items", grades);
  s.put("tasks", tasks);
  s.put("events", events);
  s.put("study_sessions", sessions);
  s.put("week_logs", weeks);
  s.put("activity", activity);
  return app::encodeStudy(s);
}

}  // namespace vamsu::bench
