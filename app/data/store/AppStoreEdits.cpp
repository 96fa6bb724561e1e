#include <QRegularExpression>

#include "app/data/AppError.h"
#include "app/data/WebAddress.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"

// The store's writes of study rows: every one goes through `write`, which
// re-reads the table and turns a failure into a text in `error`.
namespace vamsu::app {

Future<bool> AppStore::edit(const std::string& table, const std::string& id, const Json& values) {
  Future<bool> edited = write(table, [this, table, id, values] { return backend_.update(table, id, values); });
  if (table != "courses") return edited;
  // A renamed course reaches the lock core's plan and the running session.
  return edited.then([this, id, alive = alive_](const bool& ok) -> Future<bool> {
    if (!ok || !*alive) return Future<bool>::ready(ok);
    return courseEdited(QString::fromStdString(id)).then([](const Done&) { return true; });
  });
}

Future<bool> AppStore::save(const std::string& table, const std::optional<std::string>& id, const Json& values,
                            const std::optional<Json>& before) {
  if (!id) return add(table, values);
  if (!before || !before->is_object() || !values.is_object()) return edit(table, *id, values);
  Json changed = Json::object();
  for (const auto& [column, value] : values.get_ref<const Json::object_t&>()) {
    const auto was = before->find(column);
    if (was == before->end() || *was != value) changed[column] = value;
  }
  if (changed.empty()) return Future<bool>::ready(true);
  return edit(table, *id, changed);
}

bool AppStore::canRemoveCourse() const { return courses_->size() > 1; }

Future<bool> AppStore::remove(const std::string& table, const std::string& id) {
  const bool course = table == "courses";
  if (course && !canRemoveCourse()) return Future<bool>::ready(false);
  Future<bool> removed = write(table, [this, table, id] { return backend_.remove(table, id); });
  if (!course) return removed;
  // Study time of the removed course may now belong to the general activity.
  return removed.then([this, alive = alive_](const bool& ok) -> Future<bool> {
    if (!ok || !*alive) return Future<bool>::ready(ok);
    return keepActivities()
        .then([this, alive](const Done&) { return *alive ? pushPlan() : done(); })
        .then([](const Done&) { return true; });
  });
}

Future<bool> AppStore::removeWithUndo(const std::string& table, const std::string& id) {
  std::optional<Json> copy;
  try {
    // The backend's own rows, looked through without a copy of the table.
    for (const Row& row : backend_.tables().rows(table)) {
      const auto rowId = row->find("id");
      if (rowId != row->end() && rowId->is_string() && rowId->get_ref<const std::string&>() == id) {
        copy = *row;
        break;
      }
    }
  } catch (...) {
    // Without a copy there is nothing to offer back; the removal goes on.
  }
  return remove(table, id).then([this, table, copy, alive = alive_](const bool& ok) {
    if (ok && copy && *alive) setRemoved(Removed{*copy, table});
    return ok;
  });
}

void AppStore::completeTask(const Task& task, bool done) {
  if (done) focusTaskDone(task);
  if (done != task.done) toggleTask(task);
}

void AppStore::toggleTask(const Task& shown) {
  // A copy: the task may live in the list about to be replaced.
  const Task task = shown;
  const bool done = !task.done;
  const QDateTime now = clock_.now();
  auto list = std::make_shared<std::vector<Task>>(*tasks_);
  for (Task& t : *list) {
    if (t.id == task.id) t = Task::copy(t, done, now);
  }
  tasks_ = list;
  // The list no longer shows the stored rows: the next read replaces it
  // whatever it finds, so a failed store takes the tick back.
  rowsShown_.erase("tasks");
  tell(&AppStore::tasksChanged);
  Json values{{"done", done}, {"done_at", done ? Json(isoMoment(clock_.nowMicros())) : Json(nullptr)}};
  edit("tasks", task.id.toStdString(), values);
}

QString AppStore::safeName(const QString& fileName) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
  QString name = fileName;
  return name.replace(unsafe, QStringLiteral("_"));
}

QString AppStore::mimeOf(const QString& fileName) {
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

Future<bool> AppStore::uploadDocument(const QByteArray& bytes, const std::optional<QString>& courseId,
                                      const QString& kind, const QString& fileName) {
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
  return write("documents", [this, path, bytes, row] {
    // No row for a file that could not be saved.
    return backend_.uploadFile(path, bytes).then([this, row](const Done&) {
      return backend_.insert("documents", row);
    });
  });
}

Future<Done> AppStore::deleteDocument(const Doc& document) {
  const std::optional<QString> path = document.storagePath;
  // The row goes first: a file left behind is better than a row without one.
  return remove("documents", document.id.toStdString()).then([this, path, alive = alive_](const bool& ok) {
    if (!ok || !path || !*alive) return done();
    return backend_.removeFile(*path).settled();
  });
}

Future<std::optional<QUrl>> AppStore::documentUrl(const Doc& document) {
  using Answer = std::optional<QUrl>;
  if (document.url && !document.url->isEmpty()) {
    if (isWebAddress(*document.url)) return Future<Answer>::ready(QUrl(*document.url, QUrl::StrictMode));
    setError(notAWebAddress());
    return Future<Answer>::ready(std::nullopt);
  }
  if (!document.storagePath) return Future<Answer>::ready(std::nullopt);
  return backend_.fileUrl(*document.storagePath)
      .then([](const QUrl& url) { return Answer(url); })
      .recover([this, alive = alive_](std::exception_ptr failure) {
        if (*alive) setError(friendlyError(failure));
        return Answer();
      });
}

}  // namespace vamsu::app
