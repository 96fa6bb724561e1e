/*
 * Turns the forms and buttons of the study into rows and column values. The saves translate a
 * fields struct with columns() and hand it to the writes together with the values from before the
 * edit; small changes name just their own columns and go through the study tables' edit().
 * Documents and the first-run setup need several steps, which are chained so that each starts
 * after the one before it. Failures in the setup and in opening a document end as a text set on
 * the study tables, with false or an empty answer for the caller.
 */
#include "app/data/store/study/StudyEditor.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

#include "app/data/AppError.h"
#include "app/data/WebAddress.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "platform/json/Json.h"

// The typed edits of the study: each knows its table and columns, and goes
// through the store's writes, which re-read the table and turn a failure
// into a text in `error`.
namespace vamsu::app {
namespace {

Json text(const QString& value) { return Json(value.toStdString()); }
Json orNull(const std::optional<QString>& value) { return value ? text(*value) : Json(nullptr); }
Json orNull(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }
Json orNull(const std::optional<bool>& value) { return value ? Json(*value) : Json(nullptr); }
// A date as YYYY-MM-DD and a time of day as HH:MM, or null.
Json dateOrNull(const std::optional<QDate>& date) { return date ? text(dbDate(*date)) : Json(nullptr); }
Json timeOrNull(const std::optional<int>& minutes) { return orNull(dbTime(minutes)); }

// One overload for each fields struct. The new values and the ones from before the edit pass
// through the same overload, so both sides have the same keys and the same form, with null for an
// empty field.
Json columns(const TaskFields& f) {
  return Json{{"title", text(f.title)},
              {"course_id", orNull(f.courseId)},
              {"due_date", dateOrNull(f.dueDate)},
              {"priority", text(f.priority)},
              {"kind", orNull(f.kind)},
              {"notes", orNull(f.notes)}};
}

Json columns(const EventFields& f) {
  return Json{{"title", text(f.title)},
              {"course_id", orNull(f.courseId)},
              {"kind", text(f.kind)},
              {"date", dateOrNull(f.date)},
              {"start_time", timeOrNull(f.startTime)},
              {"end_time", timeOrNull(f.endTime)},
              {"location", orNull(f.location)},
              {"notes", orNull(f.notes)}};
}

Json columns(const ActivityFields& f) {
  return Json{{"name", text(f.name)}, {"weekly_goal", orNull(f.weeklyGoal)}, {"color", f.color}};
}

Json columns(const AssessmentFields& f) {
  return Json{{"course_id", orNull(f.courseId)},
              {"name", text(f.name)},
              {"kind", text(f.kind)},
              {"attempt", f.attempt},
              {"date", dateOrNull(f.date)},
              {"end_date", dateOrNull(f.endDate)},
              {"start_time", timeOrNull(f.startTime)},
              {"end_time", timeOrNull(f.endTime)},
              {"location", orNull(f.location)},
              {"weight", orNull(f.weight)},
              {"grade", orNull(f.grade)},
              {"passed", orNull(f.passed)},
              {"absent", orNull(f.absent)},
              {"notes", orNull(f.notes)},
              {"registration_required", orNull(f.registrationRequired)},
              {"registered", f.registered}};
}

// Names just the planning columns, so saving from a dates form sends nothing about the item's
// grade, weight or registration.
Json columns(const AssessmentDates& f) {
  return Json{{"date", dateOrNull(f.date)},
              {"end_date", dateOrNull(f.endDate)},
              {"start_time", timeOrNull(f.startTime)},
              {"end_time", timeOrNull(f.endTime)},
              {"location", orNull(f.location)}};
}

Json columns(const DocFields& f) {
  return Json{{"title", text(f.title)},
              {"author", orNull(f.author)},
              {"course_id", orNull(f.courseId)},
              {"kind", text(f.kind)}};
}

// No earlier values stay nullopt, which differs from an object full of nulls. A columns() overload
// for a new struct must stand above this template: it lives in the unnamed namespace, where the
// lookup by argument type at the point of use does not search.
template <typename Fields>
std::optional<Json> columnsOf(const std::optional<Fields>& fields) {
  if (!fields) return std::nullopt;
  return columns(*fields);
}

std::optional<std::string> idOf(const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  return id->toStdString();
}

}  // namespace

StudyEditor::StudyEditor(StudyTables& study, Writes& writes, LocalBackend& backend, const StudyFigures& figures,
                         StoreSettings& settings, StudyFollower& follower, Clock& clock)
    : study_(study),
      writes_(writes),
      backend_(backend),
      figures_(figures),
      settings_(settings),
      follower_(follower),
      clock_(clock) {}

// ---- tasks ---------------------------------------------------------------------

Future<bool> StudyEditor::saveTask(const std::optional<QString>& id, const TaskFields& fields,
                                   const std::optional<TaskFields>& before) {
  return writes_.save("tasks", idOf(id), columns(fields), columnsOf(before));
}

Future<bool> StudyEditor::removeTask(const QString& id) { return writes_.removeWithUndo("tasks", id.toStdString()); }

void StudyEditor::completeTask(const Task& task, bool done) {
  // The follower hears of it before the toggle, and also when the task was already done; the
  // toggle itself runs only when the state really differs.
  if (done) follower_.taskDone(task);
  if (done != task.done) toggleTask(task);
}

void StudyEditor::toggleTask(const Task& shown) {
  // A copy: the task may live in the list about to be replaced.
  const Task task = shown;
  const bool done = !task.done;
  const QDateTime now = clock_.now();
  // The list is copied and replaced as a whole, so a holder of the old one sees no change under
  // its hands. The new list is shown before the edit is sent, and the tick appears without waiting
  // for the write.
  auto list = std::make_shared<std::vector<Task>>(*study_.tasks());
  for (Task& t : *list) {
    if (t.id == task.id) t = Task::copy(t, done, now);
  }
  writes_.showTasks(list);
  // Reopening a task clears its moment of completion, so `done_at` holds a value only beside
  // `done` true.
  Json values{{"done", done},
              {"done_at", done ? Json(isoMoment(clock_.nowMicros())) : Json(nullptr)}};
  study_.edit("tasks", task.id.toStdString(), values);
}

// ---- events --------------------------------------------------------------------

Future<bool> StudyEditor::saveEvent(const std::optional<QString>& id, const EventFields& fields,
                                    const std::optional<EventFields>& before) {
  return writes_.save("events", idOf(id), columns(fields), columnsOf(before));
}

Future<bool> StudyEditor::removeEvent(const QString& id) { return writes_.removeWithUndo("events", id.toStdString()); }

// ---- activities ------------------------------------------------------------------

Future<bool> StudyEditor::saveActivity(const std::optional<QString>& id, const ActivityFields& fields,
                                       const std::optional<ActivityFields>& before) {
  Json values = columns(fields);
  if (!id) {
    // A new activity belongs to the active programme and comes first.
    const std::optional<Program> program = figures_.program();
    values["program_id"] = program ? text(program->id) : Json(nullptr);
    const StoreList<Course> courses = study_.courses();
    // The lowest `sort` minus ten puts the activity in front: courses at 10 and 20 give 0, and the
    // next new one gets -10. An empty list starts at 10. All listed courses count, not just those
    // of the active programme.
    int sort = 10;
    if (!courses->empty()) {
      sort = std::min_element(courses->begin(), courses->end(), [](const Course& a, const Course& b) {
               return a.sort < b.sort;
             })->sort - 10;
    }
    values["sort"] = sort;
    values["status"] = "busy";
  }
  // For an existing activity the programme, order and status were not added above, so the edit
  // does not name them.
  return writes_.save("courses", idOf(id), values, columnsOf(before));
}

Future<bool> StudyEditor::removeCourse(const QString& id) { return writes_.remove("courses", id.toStdString()); }

bool StudyEditor::canRemoveCourse() const { return writes_.canRemoveCourse(); }

Future<bool> StudyEditor::moveCourseToYear(const Course& course, int year) {
  return study_.edit("courses", course.id.toStdString(), Json{{"year", year}});
}

Future<bool> StudyEditor::setCoursePeriod(const Course& course, std::optional<int> period) {
  return study_.edit("courses", course.id.toStdString(), Json{{"period", period ? Json(*period) : Json(nullptr)}});
}

Future<bool> StudyEditor::setCourseFolder(const QString& courseId, const QString& folder) {
  return study_.edit("courses", courseId.toStdString(), Json{{"folder_path", folder.toStdString()}});
}

Future<Done> StudyEditor::newAttempt(const QString& courseId, int attempt) {
  const Course* course = figures_.findCourse(courseId);
  // Nothing to reopen without a final grade, and a first attempt has no earlier one the grade
  // could fall back to.
  if (!course || !course->finalGrade || attempt <= 1) return done();
  // With attempt 2, a grade up to attempt 1 already leaves the new items out and stays as it is. A
  // grade up to attempt 2, or one without a recorded attempt, goes on to be limited to attempt 1.
  if (course->finalAttempt && *course->finalAttempt < attempt) return done();
  // The final grade then covers only the earlier attempts, so the new
  // attempt's items count again.
  return study_.edit("courses", courseId.toStdString(), Json{{"final_attempt", attempt - 1}}).settled();
}

Future<bool> StudyEditor::setFinalGrade(const QString& courseId, int attempt, double grade) {
  // Grade and attempt go in one edit, because newAttempt() reads the pair to decide whether the
  // grade still covers a new attempt.
  return study_.edit("courses", courseId.toStdString(), Json{{"final_grade", grade}, {"final_attempt", attempt}});
}

// ---- assessments -------------------------------------------------------------------

Future<bool> StudyEditor::saveAssessment(const std::optional<QString>& id, const AssessmentFields& fields,
                                         const std::optional<AssessmentFields>& before) {
  Json values = columns(fields);
  if (!id && fields.courseId) {
    // After the course's other items.
    const StoreList<GradeItem> items = study_.gradeItems();
    // Steps of ten from the number of items in this course: none gives 10, three give 40. An item
    // without a course gets no `sort` here.
    const auto count = std::count_if(items->begin(), items->end(),
                                     [&](const GradeItem& i) { return i.courseId == *fields.courseId; });
    values["sort"] = static_cast<int>(count) * 10 + 10;
  }
  Future<bool> saved = writes_.save("grade_items", idOf(id), values, columnsOf(before));
  // Only a new item within a course can open a new attempt; other saves are finished here.
  if (id || !fields.courseId) return saved;
  // Course and attempt are captured by value, since `fields` is a reference that may be gone when
  // the save completes.
  return saved.then(this, [this, course = *fields.courseId, attempt = fields.attempt](bool ok) -> Future<bool> {
    if (!ok) return Future<bool>::ready(false);
    // The answer stays true whatever newAttempt() came to: it tells whether the item itself was
    // saved.
    return newAttempt(course, attempt).then([](const Done&) { return true; });
  });
}

Future<bool> StudyEditor::saveAssessmentDates(const QString& id, const AssessmentDates& dates,
                                              const std::optional<AssessmentDates>& before) {
  return writes_.save("grade_items", id.toStdString(), columns(dates), columnsOf(before));
}

Future<bool> StudyEditor::removeAssessment(const QString& id) {
  return writes_.removeWithUndo("grade_items", id.toStdString());
}

Future<bool> StudyEditor::setGrade(const QString& id, double grade) {
  // A result and an absence exclude each other, so a grade or a pass clears `absent`, and
  // markAbsent() clears both results. `grade` and `passed` may stand side by side, so neither
  // clears the other.
  return study_.edit("grade_items", id.toStdString(), Json{{"absent", nullptr}, {"grade", grade}});
}

Future<bool> StudyEditor::setPassed(const QString& id, bool passed) {
  return study_.edit("grade_items", id.toStdString(), Json{{"absent", nullptr}, {"passed", passed}});
}

Future<bool> StudyEditor::markAbsent(const QString& id) {
  return study_.edit("grade_items", id.toStdString(), Json{{"absent", true}, {"grade", nullptr}, {"passed", nullptr}});
}

Future<bool> StudyEditor::setRegistered(const QString& id) {
  return study_.edit("grade_items", id.toStdString(), Json{{"registered", true}});
}

Future<bool> StudyEditor::setRegistrationNotNeeded(const QString& id) {
  return study_.edit("grade_items", id.toStdString(), Json{{"registration_required", false}});
}

// ---- documents ---------------------------------------------------------------------

Future<bool> StudyEditor::saveDocument(const QString& id, const DocFields& fields,
                                       const std::optional<DocFields>& before) {
  return writes_.save("documents", id.toStdString(), columns(fields), columnsOf(before));
}

QString StudyEditor::safeName(const QString& fileName) {
  // A whole run of other characters becomes one underscore: "Week 1 (final).pdf" turns into
  // "Week_1_final_.pdf". Slashes are replaced too, so the name remains a single part of the
  // storage path, and so are letters with accents.
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
  QString name = fileName;
  return name.replace(unsafe, QStringLiteral("_"));
}

QString StudyEditor::mimeOf(const QString& fileName) {
  // The last dot decides and case does not matter: "notes.PDF" is a pdf, while "archive.tar.gz" is
  // looked up as "gz" and, not being in the table, gets the general binary type.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QStringLiteral("application/octet-stream");
  const QString ext = fileName.mid(dot + 1).toLower();
  static const std::map<QString, const char*> types{
      {QStringLiteral("pdf"), "application/pdf"},
      {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},
      {QStringLiteral("jpeg"), "image/jpeg"},
      {QStringLiteral("heic"), "image/heic"},
      {QStringLiteral("webp"), "image/webp"},
      {QStringLiteral("gif"), "image/gif"},
      {QStringLiteral("txt"), "text/plain"},
      {QStringLiteral("md"), "text/markdown"},
      {QStringLiteral("doc"), "application/msword"},
      {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {QStringLiteral("ppt"), "application/vnd.ms-powerpoint"},
      {QStringLiteral("pptx"), "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {QStringLiteral("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {QStringLiteral("zip"), "application/zip"},
  };
  const auto it = types.find(ext);
  return QString::fromLatin1(it == types.end() ? "application/octet-stream" : it->second);
}

Future<bool> StudyEditor::uploadDocument(const QByteArray& bytes, const std::optional<QString>& courseId,
                                      const QString& kind, const QString& fileName) {
  // The time in milliseconds keeps two uploads of the same name apart, as in
  // "lokaal/algemeen/1700000000000_Week_1.pdf" for a file without a course. The cleaned name is
  // used in the path only; `file_name` keeps the original.
  const QString path = QStringLiteral("lokaal/%1/%2_%3")
                           .arg(courseId.value_or(QStringLiteral("algemeen")))
                           .arg(clock_.nowMillis())
                           .arg(safeName(fileName));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  Json row{{"course_id", courseId ? Json(courseId->toStdString()) : Json(nullptr)},
           {"title", (dot < 0 ? fileName : fileName.left(dot)).toStdString()},
           {"kind", kind.toStdString()},
           {"storage_path", path.toStdString()},
           {"file_name", fileName.toStdString()},
           {"mime", mimeOf(fileName).toStdString()},
           {"size_bytes", static_cast<std::int64_t>(bytes.size())}};
  LocalBackend* backend = &backend_;
  // The step holds its own copies of path, bytes and row, because it may run after this function
  // has returned and its arguments are gone.
  return writes_.write("documents", [backend, path, bytes, row] {
    // No row for a file that could not be saved.
    return backend->uploadFile(path, bytes).then([backend, row](const Done&) {
      return backend->insert("documents", row);
    });
  });
}

Future<Done> StudyEditor::deleteDocument(const Doc& document) {
  // Copied first, as `document` may belong to the list that is replaced once its row has been
  // removed.
  const std::optional<QString> path = document.storagePath;
  // The row goes first: a file left behind is better than a row without one.
  return writes_.remove("documents", document.id.toStdString()).then(this, [this, path](const bool& ok) {
    // A row that could not be removed keeps its file, and a document without a stored file has
    // nothing more to clear.
    if (!ok || !path) return done();
    return backend_.removeFile(*path).settled();
  });
}

Future<std::optional<QUrl>> StudyEditor::documentUrl(const Doc& document) {
  using Answer = std::optional<QUrl>;
  // A document's own address goes before its stored file. An address that is not a web address
  // gives an error text and no fallback to the file; a document with neither gives an empty answer
  // without a text.
  if (document.url && !document.url->isEmpty()) {
    if (isWebAddress(*document.url)) return Future<Answer>::ready(QUrl(*document.url, QUrl::StrictMode));
    study_.setError(notAWebAddress());
    return Future<Answer>::ready(std::nullopt);
  }
  if (!document.storagePath) return Future<Answer>::ready(std::nullopt);
  // The failure is turned into a text here, so the caller receives an empty answer instead of a
  // failed future.
  return backend_
      .fileUrl(*document.storagePath)
      .then([](const QUrl& url) { return Answer(url); })
      .recover(this, [this](std::exception_ptr failure) {
        study_.setError(friendlyError(failure));
        return Answer();
      });
}


// ---- undo --------------------------------------------------------------------------

Future<bool> StudyEditor::restore(const Removed& record) { return writes_.restore(record); }

// ---- the first-run setup -------------------------------------------------------------

Future<bool> StudyEditor::setupProgram(const std::optional<QString>& institution, const QString& name,
                                    const std::vector<QString>& periodNames, bool trees, int years) {
  // The offer is made before the first insert and taken back in the recover step, so it already
  // stands while the rows are being made. A step that was seen before is not offered again.
  settings_.offerAiStep();
  Json row{{"name", name.toStdString()}};
  if (institution) row["institution"] = institution->toStdString();
  row["years"] = years;
  row["trees"] = trees;
  LocalBackend* backend = &backend_;
  // The insert's result carries no id that is used here, so the programmes are loaded again and
  // the new one is looked up by name before its periods can refer to it.
  return backend->insert("programs", row)
      .then(this, [this, trees](const Done&) {
        settings_.treesChosen(trees);
        return study_.load("programs");
      })
      .then(this, [this, name, periodNames, backend](const Done&) {
        std::optional<QString> programId;
        const StoreList<Program> programs = study_.programs();
        // The loop does not stop at a match, so of two programmes with the same name the later one
        // in the list is taken.
        for (const Program& p : *programs) {
          if (p.name == name) programId = p.id;
        }
        Future<Done> chain = done();
        if (!programId) return chain;
        // Each insert waits for the one before it, so the periods are made in the given order,
        // numbered from 1. The table is loaded once, after the last insert.
        for (std::size_t i = 0; i < periodNames.size(); ++i) {
          Json period{{"program_id", programId->toStdString()},
                      {"number", static_cast<int>(i) + 1},
                      {"name", periodNames[i].toStdString()}};
          chain = chain.then([backend, period](const Done&) { return backend->insert("periods", period); });
        }
        return chain.then(this, [this](const Done&) { return study_.load("periods"); });
      })
      .then(this, [this](const Done&) {
        settings_.tell();
        return true;
      })
      .recover(this, [this](std::exception_ptr failure) {
        // Reached from a failure in any step above. Rows that were already inserted are not
        // removed here.
        settings_.withdrawAiStep();
        study_.setError(friendlyError(failure));
        return false;
      });
}

Future<bool> StudyEditor::setupFocus(const std::vector<QString>& givenNames, bool trees) {
  std::vector<QString> names = givenNames;
  // An empty list gets one course with a default name, so the setup makes at least one.
  if (names.empty()) {
    names.push_back(pick(QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Focus"),
                         QStringLiteral("Fokus")));
  }
  // The row's name is fixed, while the default course above gets its name from pick(). The
  // programme is found again by focusOnly() and not by this name.
  const Json row{{"name", "Focus"}, {"years", 1}, {"kind", "focus"}, {"trees", trees}, {"general_moved", true}};
  LocalBackend* backend = &backend_;
  return backend->insert("programs", row)
      .then(this, [this, trees](const Done&) {
        settings_.treesChosen(trees);
        return study_.load("programs");
      })
      .then(this, [this, names, backend](const Done&) {
        std::optional<QString> programId;
        const StoreList<Program> programs = study_.programs();
        for (const Program& p : *programs) {
          if (p.focusOnly()) programId = p.id;
        }
        Future<Done> chain = done();
        for (std::size_t i = 0; i < names.size(); ++i) {
          Json course = Json::object();
          // The key is left out when no focus programme turns up after the load; the courses are
          // then inserted without one.
          if (programId) course["program_id"] = programId->toStdString();
          course["name"] = names[i].toStdString();
          // Colours run from 0 to 9 and start over: the eleventh name gets 0 again.
          course["color"] = static_cast<int>(i % 10);
          // Runs 10, 20, 30 in the given order, the same step of ten by which saveActivity() later
          // puts a new one in front.
          course["sort"] = 10 * (static_cast<int>(i) + 1);
          course["status"] = "busy";
          chain = chain.then([backend, course](const Done&) { return backend->insert("courses", course); });
        }
        return chain.then(this, [this](const Done&) { return study_.load("courses"); });
      })
      .then(this, [this](const Done&) {
        settings_.tell();
        return true;
      })
      .recover(this, [this](std::exception_ptr failure) {
        // Unlike setupProgram(), this setup never offers the assistant step, so there is no offer
        // to withdraw.
        study_.setError(friendlyError(failure));
        return false;
      });
}

}  // namespace vamsu::app
