/*
 * Builds the JSON a widget shows and passes it to the host when it has changed. widgetData
 * combines this week's study minutes, the goal, the next open tests, the course colours and the
 * tap state; it takes its test rules and titles from the reminders code, so both agree on what is
 * open. WidgetSync queues its runs on chain_, and send compares the new text with accepted_, the
 * last one the host confirmed.
 */
#include "app/data/feeds/WidgetData.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/core/HostCall.h"
#include "app/data/feeds/Reminders.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// The app's course colours of the light and dark palettes, as ARGB.
constexpr std::uint32_t kLight[10] = {0xFF3A6CC2, 0xFFBD5D2A, 0xFF26876A, 0xFF9A4FA8, 0xFFC2463F,
                                      0xFF21819A, 0xFF6B7D1E, 0xFF6553C2, 0xFFB8467A, 0xFF6C6861};
// Runs parallel to kLight: the same index is the same course colour, so the two tables must keep
// equal length and order.
constexpr std::uint32_t kDark[10] = {0xFF84B2EE, 0xFFE89C6E, 0xFF6FC6A3, 0xFFCF98D6, 0xFFEB8C88,
                                     0xFF6FC2D2, 0xFFBAC66C, 0xFFA99FEE, 0xFFEB90B0, 0xFF959189};

std::optional<QString> nameOf(const Course* course) {
  if (!course) return std::nullopt;
  return course->shortName && !course->shortName->isEmpty() ? course->shortName : std::optional(course->name);
}

constexpr int kMostByOrder = 12;
constexpr std::size_t kMostTests = 6;

}  // namespace

std::vector<Course> widgetCourses(const StudyFigures& figures, const FocusChoice& choice, const FocusControl& focus) {
  std::vector<Course> out = figures.activeCourses();
  // The cut comes before the extras are added, so the default focus course and the session's
  // course survive it and the result can hold up to 14 courses. Each extra is checked against the
  // growing list, so one course filling both roles appears once.
  if (out.size() > kMostByOrder) out.resize(kMostByOrder);
  std::optional<Course> sessionCourse;
  auto session = focus.ownSession();
  // A mirrored session counts only when there is no own session, and either one must be marked as
  // mine.
  if (!session) session = focus.mirroredSession();
  if (session && session->mine) sessionCourse = choice.courseOf(session->courseId);
  for (const auto& extra : {choice.defaultFocusCourse(), sessionCourse}) {
    if (!extra) continue;
    if (std::none_of(out.begin(), out.end(), [&](const Course& c) { return c.id == extra->id; })) {
      out.push_back(*extra);
    }
  }
  return out;
}

Json courseBlock(const StudyFigures& figures, const FocusChoice& choice, const FocusControl& focus) {
  Json out = Json::array();
  for (const Course& c : widgetCourses(figures, choice, focus)) {
    // Keeps the index within 0 to 9 for negative colours too: -3 % 10 is -3 in C++, plus 10 gives
    // 7, while 13 gives 3.
    const int i = (c.color % 10 + 10) % 10;
    out.push_back(Json{{"id", c.id.toStdString()}, {"licht", kLight[i]}, {"donker", kDark[i]}});
  }
  return out;
}

bool widgetCanTap(const LockBridge& lock) {
  const auto state = lock.zuvezi();
  // An unknown number of points does not block tapping; a known number of zero does.
  return state && state->nfc && !state->camera && state->stepsSeen && (!state->points || *state->points > 0);
}

Json widgetData(const StudyTables& study, const StudyFigures& figures, const FocusChoice& choice,
                const FocusControl& focus, const LockBridge& lock, const WeekGoal& goal) {
  const QDate today = QDateTime::fromMSecsSinceEpoch(focus.clock().nowMillis()).date();
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
  // Sunday six.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  std::map<QString, std::int64_t> days;
  for (const StudySession& s : *study.studySessions()) {
    const QDate day = s.startedOn();
    if (s.minutes > 0 && day >= monday && day <= today) days[day.toString(Qt::ISODate)] += s.minutes;
  }
  Json out = Json::object();
  out["stand"] = "focus";
  Json dayMap = Json::object();
  for (const auto& [day, minutes] : days) dayMap[day.toStdString()] = minutes;
  out["dagen"] = std::move(dayMap);
  if (const auto minutes = goal ? goal() : std::nullopt; minutes && *minutes > 0) {
    // Goals from 30 minutes up are rounded to whole hours: 100 / 60 rounds to 2 and gives 120, and
    // 30 gives 60. Smaller goals stay exact, because rounding would turn them into 0.
    out["weekdoel"] = *minutes < 30 ? *minutes : static_cast<std::int64_t>(std::round(*minutes / 60.0)) * 60;
    out["weekdoelWeek"] = monday.toString(Qt::ISODate).toStdString();
  }
  const OpenTest open = openTests(figures);
  Json tests = Json::array();
  for (const GradeItem& item : figures.upcoming()) {
    // Counts the tests already added, so items skipped as not open take up no place. Every open
    // item from upcoming() must have a date, since it is dereferenced below.
    if (tests.size() >= kMostTests) break;
    if (!open(item)) continue;
    Json test{{"naam", testTitle(item.name, nameOf(figures.findCourse(item.courseId))).toStdString()},
              {"datum", item.date->toString(Qt::ISODate).toStdString()}};
    if (item.endDate && *item.endDate != *item.date) test["eind"] = item.endDate->toString(Qt::ISODate).toStdString();
    std::optional<int> time = item.startTime;
    // An assignment that begins and ends on one day shows its end time: from 540 to 1020 gives
    // 1020. One that runs over several days keeps its start time, if it has one.
    if (item.kind == QStringLiteral("assignment") && item.endDate.value_or(*item.date) == *item.date && item.endTime) {
      time = item.endTime;
    }
    if (time) test["tijd"] = *time;
    tests.push_back(std::move(test));
  }
  out["toetsen"] = std::move(tests);
  if (Json courses = courseBlock(figures, choice, focus); !courses.empty()) out["vakken"] = std::move(courses);
  if (widgetCanTap(lock)) out["tikAan"] = true;
  out["zonderAlgemeen"] = true;
  return out;
}

WidgetSync::WidgetSync(const StudyTables& study, const StudyFigures& figures, const FocusChoice& choice,
                       const FocusControl& focus, const LockBridge& lock, WeekGoal goal, QObject* parent)
    : QObject(parent),
      study_(study),
      figures_(figures),
      choice_(choice),
      focus_(focus),
      lock_(lock),
      goal_(std::move(goal)) {}

void WidgetSync::attach() {
  // No home-screen widgets on this platform.
}

void WidgetSync::detach() { attached_ = false; }

Future<Done> WidgetSync::push() {
  chain_ = chain_.then(this, [this](const Done&) { return send(); }).settled();
  return chain_;
}

Future<Done> WidgetSync::send() {
  // A run that stops here leaves accepted_ alone, so the next one still compares with what the
  // host last took.
  if (!attached_ || !studyReadable(study_)) return done();
  std::string text = widgetData(study_, figures_, choice_, focus_, lock_, goal_).dump();
  if (accepted_ == text) return done();
  Future<Done> sent;
  callHost(channels::kWidget, "zet", Json{{"json", text}}, Json(nullptr), [this, sent, text](const Json& reply) {
    // A refused text is not remembered, so the next push offers it again. The future completes
    // either way, and callers cannot tell a refusal from success.
    if (reply.is_boolean() && reply.get<bool>()) accepted_ = text;
    sent.complete(Done{});
  });
  return sent;
}

}  // namespace vamsu::app
