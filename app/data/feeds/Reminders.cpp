/*
 * Computes a list of timed reminders from grade items and tasks, and passes it to the host as
 * JSON. remindersOf collects the inputs from the study, and reminders does the calculation purely
 * from its arguments, with the openTests predicate deciding which items still count. RemindersSync
 * runs plans one after another through chain_ and remembers the last accepted JSON in accepted_,
 * so an unchanged plan is not sent twice unless forced. A run answers false straight away while
 * attached_ is false.
 */
#include "app/data/feeds/Reminders.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

#include "app/core/HostCall.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

const char* const kPrefix = "vamsu.herinnering.";

// Takes minutes since midnight: 545 gives 545 / 60 = 9 and 545 % 60 = 5, so "09:05".
QString clockText(int minutes) { return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60); }

QDateTime at(const QDate& day, int hour) { return QDateTime(day, QTime(hour, 0)); }

QString monthAbbreviation(int month) {
  static const char* const names[] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                      "jul", "aug", "sep", "okt", "nov", "dec"};
  // Months count from 1, so the date it comes from must be valid; a month of 0 would index before
  // the array.
  return QString::fromLatin1(names[month - 1]);
}

std::optional<QString> nameOf(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? course.shortName : std::optional<QString>(course.name);
}

}  // namespace

Json Reminder::toMap() const {
  // The moment travels as epoch milliseconds, so the receiver needs no time zone to read it. The
  // "tekst" key is left out, not set to null, when there is no text.
  Json map{{"id", id.toStdString()}, {"op", at.toMSecsSinceEpoch()}, {"titel", title.toStdString()}};
  if (text) map["tekst"] = text->toStdString();
  return map;
}

QString Reminder::toString() const {
  QStringList parts{id, at.toString(Qt::ISODate), title};
  if (text) parts << *text;
  return parts.join(QStringLiteral(" · "));
}

QString testTitle(const QString& title, const std::optional<QString>& courseName) {
  if (!courseName || courseName->isEmpty()) return title;
  // Looking for a neighbouring letter or digit, instead of using \b, also works for names that end
  // in a symbol, such as "C++"; escaping keeps the plus signs literal. For the course "Wis", the
  // title "Toets wis" stays as it is, but "Wiskunde" does not count as a match and becomes
  // "Wiskunde Wis".
  const QRegularExpression whole(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(*courseName) +
                                     QStringLiteral("(?![\\p{L}\\p{N}])"),
                                 QRegularExpression::CaseInsensitiveOption);
  if (whole.match(title).hasMatch()) return title;
  return title + QLatin1Char(' ') + *courseName;
}

OpenTest openTests(const StudyFigures& shown) {
  const StudyFigures* figures = &shown;
  // Copies of the returned predicate share this cache, which works out each course's result once.
  // Build a new predicate for each plan, or later grades go unnoticed; the figures must outlive
  // it, as only their address is captured.
  auto passed = std::make_shared<std::map<QString, bool>>();
  return [figures, passed](const GradeItem& item) {
    if (item.grade || item.passed || item.absent) return false;
    if (figures->settled(item)) return false;
    const Course* course = figures->findCourse(item.courseId);
    // An item whose course cannot be found counts as open, since nothing shows that the course was
    // passed.
    if (!course) return true;
    auto it = passed->find(course->id);
    if (it == passed->end()) it = passed->emplace(course->id, figures->resultOf(*course).passed).first;
    if (!it->second) return true;
    return figures->openImprovement(*course) == item.attempt;
  };
}

std::vector<Reminder> reminders(const CourseNameOf& courseName, const std::vector<GradeItem>& items,
                                const QDateTime& now, const OpenTest& open, std::optional<int> closeDays,
                                std::optional<int> openDays, const std::vector<Task>& tasks) {
  std::vector<Reminder> out;
  std::vector<std::pair<QDate, QStringList>> days;  // in the order first seen
  const auto lineOn = [&days](const QDate& day, const QString& line) {
    auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d.first == day; });
    if (it == days.end()) {
      days.emplace_back(day, QStringList{line});
    } else {
      it->second << line;
    }
  };
  for (const GradeItem& item : items) {
    if (!item.date || !open(item)) continue;
    const QString title = testTitle(item.name, courseName(item.courseId));
    if (item.kind == QStringLiteral("assignment")) {
      // Assignments are due at their end time, with the start time as fallback. They join the
      // tasks in one reminder per day: an essay ending at minute 1380 adds the line "Essay 23:00".
      const auto time = item.endTime ? item.endTime : item.startTime;
      lineOn(item.endDate.value_or(*item.date), time ? title + QLatin1Char(' ') + clockText(*time) : title);
    } else {
      QString head = QStringLiteral("Morgen");
      if (item.startTime) head += QLatin1Char(' ') + clockText(*item.startTime);
      const QString place = item.location.value_or(QString()).trimmed();
      out.push_back(Reminder{QString::fromLatin1(kPrefix) + QStringLiteral("toets.") + item.id,
                             at(item.date->addDays(-1), 19), head + QStringLiteral(" · ") + title,
                             place.isEmpty() ? std::nullopt : std::optional<QString>(place)});
    }
    const bool needs = item.registrationRequired.value_or(GradeItem::registrationByDefault(item.kind));
    if (closeDays && openDays && needs && !item.registered) {
      const QDate deadline = item.date->addDays(-*closeDays);
      const QDate opening = item.date->addDays(-*openDays);
      // The reminder comes two days before the deadline, but not before registration opens. For a
      // test on 20 June with closeDays 7 and openDays 21, the deadline is 13 June and the opening
      // 30 May, so it falls on 11 June; with openDays 8 it moves to 12 June. If openDays is
      // smaller than closeDays, the opening lies after the deadline and no reminder is made.
      const QDate day = std::max(deadline.addDays(-2), opening);
      if (day <= deadline) {
        out.push_back(Reminder{QString::fromLatin1(kPrefix) + QStringLiteral("aanmelden.") + item.id, at(day, 9),
                               QStringLiteral("Aanmelden tot ") + QString::number(deadline.day()) +
                                   QLatin1Char(' ') + monthAbbreviation(deadline.month()) +
                                   QStringLiteral(" · ") + title,
                               std::nullopt});
      }
    }
  }
  for (const Task& task : tasks) {
    if (!task.done && task.dueDate) lineOn(*task.dueDate, task.title);
  }
  for (const auto& [day, lines] : days) {
    out.push_back(Reminder{QString::fromLatin1(kPrefix) + QStringLiteral("dag.") + day.toString(Qt::ISODate),
                           at(day, 8), QStringLiteral("Vandaag af"), lines.join(QStringLiteral(", "))});
  }
  // The order of these steps matters: past reminders go first so they take up none of the kMost
  // places, and sorting before the cut keeps the earliest ones. Breaking ties by id also gives
  // equal plans the same JSON, which send relies on when it compares texts.
  std::erase_if(out, [&now](const Reminder& r) { return r.at <= now; });
  std::sort(out.begin(), out.end(), [](const Reminder& a, const Reminder& b) {
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  if (out.size() > RemindersSync::kMost) out.resize(RemindersSync::kMost);
  return out;
}

std::vector<Reminder> remindersOf(const StudyTables& study, const StudyFigures& figures, const QDateTime& now) {
  const CourseNameOf courseName = [&figures](const QString& id) -> std::optional<QString> {
    const Course* course = figures.findCourse(id);
    return course ? nameOf(*course) : std::nullopt;
  };
  const auto program = figures.program();
  // Both tables are dereferenced here, so the study has to be loaded; send checks studyReadable
  // first.
  return reminders(courseName, *study.gradeItems(), now, openTests(figures),
                   program ? program->registrationCloseDays : std::nullopt,
                   program ? program->registrationOpenDays : std::nullopt, *study.tasks());
}

bool studyReadable(const StudyTables& study) {
  return study.loaded() && !study.loadError() && !study.programs()->empty();
}

RemindersSync::RemindersSync(const StudyTables& study, const StudyFigures& figures, Clock& clock, FileMemory& memory,
                             QObject* parent)
    : QObject(parent), study_(study), figures_(figures), clock_(clock), memory_(memory) {}

RemindersSync::~RemindersSync() { detach(); }

RemindersSync*& RemindersSync::current() {
  static RemindersSync* feed = nullptr;
  return feed;
}

Future<Done> RemindersSync::attach() {
  // This platform plans no notifications for the app.
  return done();
}

void RemindersSync::detach() {
  attached_ = false;
  // Clears the shared pointer only if it still refers to this object, so destroying an old feed
  // does not remove its successor.
  if (current() == this) current() = nullptr;
}

Future<bool> RemindersSync::plan(bool ask, bool force) {
  Future<bool> result;
  // The caller gets this run's own answer through result, while the chain waits for the settled
  // run before it starts the next one. Two runs therefore never compare against or change
  // accepted_ at the same time.
  chain_ = chain_.then(this, [this, ask, force, result](const Done&) {
    Future<bool> run = send(ask, force);
    run.forward(result);
    return run.settled();
  });
  return result;
}

Future<bool> RemindersSync::send(bool ask, bool force) {
  if (!attached_) return Future<bool>::ready(false);
  std::vector<Reminder> list;
  // When reminders are off the list stays empty and is still sent, as "[]", unless that was the
  // last accepted text. An unreadable study ends a run without ask here, leaving the accepted plan
  // alone; with ask the run goes on with an empty list.
  if (on_) {
    if (studyReadable(study_)) {
      list = remindersOf(study_, figures_, QDateTime::fromMSecsSinceEpoch(clock_.nowMillis()));
    } else if (!ask) {
      return Future<bool>::ready(true);
    }
  }
  Json maps = Json::array();
  for (const Reminder& r : list) maps.push_back(r.toMap());
  std::string text = maps.dump();
  if (!force && accepted_ == text) return Future<bool>::ready(true);
  Future<bool> result;
  callHost(channels::kNotifications, "plan", Json{{"lijst", maps}, {"vraag", ask}}, Json(nullptr),
           [this, result, text, ask](const Json& reply) {
             const bool planned = reply.is_boolean() && reply.get<bool>();
             if (planned) {
               accepted_ = text;
             } else {
               accepted_.reset();
             }
             // Only an explicit false to a run without ask turns the setting off. Any reply that
             // is not a boolean leaves on_ as it was, and the cleared accepted_ lets the next run
             // send again.
             if (!planned && reply.is_boolean() && !ask && on_) {
               on_ = false;
               // The answer waits for the write to finish and is false whether or not the write
               // succeeded.
               remember(false).listen([result](const Done*, std::exception_ptr) { result.complete(false); });
               return;
             }
             result.complete(planned);
           });
  return result;
}

Future<Done> RemindersSync::remember(bool on) {
  Future<Done> written;
  memory_.write("herinneringen", on ? std::optional<Json>(Json(true)) : std::nullopt,
                [written] { written.complete(Done{}); });
  return written;
}

}  // namespace vamsu::app
