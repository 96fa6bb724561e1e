#include "app/data/AppError.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"
#include "platform/json/Json.h"

// The store's writes of study rows under the typed edits: every one goes
// through `write`, which re-reads the table and turns a failure into a text
// in `error`.
namespace vamsu::app {

Future<bool> AppStore::edit(const std::string& table, const std::string& id, const Json& values) {
  Future<bool> edited = write(table, [this, table, id, values] { return backend_.update(table, id, values); });
  if (table != "courses") return edited;
  // A renamed course reaches the lock core's plan and the running session.
  return edited.then(this, [this, id](const bool& ok) -> Future<bool> {
    if (!ok) return Future<bool>::ready(ok);
    return follower_->courseEdited(QString::fromStdString(id)).then([](const Done&) { return true; });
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

Future<bool> AppStore::save(const std::string& table, const std::optional<std::string>& id, const Json& values) {
  return save(table, id, values, std::nullopt);
}

bool AppStore::canRemoveCourse() const { return courses_->size() > 1; }

Future<bool> AppStore::remove(const std::string& table, const std::string& id) {
  const bool course = table == "courses";
  if (course && !canRemoveCourse()) return Future<bool>::ready(false);
  Future<bool> removed = write(table, [this, table, id] { return backend_.remove(table, id); });
  if (!course) return removed;
  // Study time of the removed course may now belong to the general activity.
  return removed.then(this, [this](const bool& ok) -> Future<bool> {
    if (!ok) return Future<bool>::ready(ok);
    return keepActivities()
        .then(this, [this](const Done&) { return follower_->pushPlan(); })
        .then([](const Done&) { return true; });
  });
}

Future<bool> AppStore::removeWithUndo(const std::string& table, const std::string& id) {
  // The backend's own row, which never changes: kept as it is.
  Row copy;
  for (const Row& row : backend_.tables().rows(table)) {
    const Cell rowId = (*row)["id"];
    if (rowId.isText() && rowId.text() == id) {
      copy = row;
      break;
    }
  }
  return remove(table, id).then(this, [this, table, copy](const bool& ok) {
    if (ok && copy) setRemoved(Removed{copy, table});
    return ok;
  });
}

}  // namespace vamsu::app
