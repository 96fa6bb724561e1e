/*
 * Computes edits of a study, copies of its text without the mailbox secret, and the merge of two
 * copies. An edit starts from a copy of the study, builds a new row list for each table it touches
 * and puts that list in the copy, so untouched tables stay shared. Ids are compared in their text
 * form throughout, so a number and a text that read alike are the same id. mergeDeviceCopy first
 * takes the split moment from splitMoment and uses it to tell new cloud rows from those the device
 * once had.
 */
#include <QStringList>

#include <map>
#include <set>

#include "app/data/study/CopyWithoutSecret.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

const char* const kPrograms = "programs";
const char* const kCourses = "courses";

// The course a row points to, as a text; none for no course.
std::optional<std::string> courseOf(const StudyRow& row) {
  const std::optional<Cell> course = row.find("course_id");
  if (!course) return std::nullopt;
  // A null course gives none here too, so a row without the column and a row with null in it are
  // treated alike.
  return idText(*course);
}

bool pointsTo(const StudyRow& row, std::string_view id) {
  const auto course = courseOf(row);
  return course && *course == id;
}

QString lowered(const StudyRow& row, const char* column) {
  const Cell value = row[column];
  if (!value.isText()) return QString();
  const std::string_view text = value.text();
  // Trimmed and lowered just as withoutGeneral does with its candidates; the two must stay alike,
  // or names that differ only in case or blanks no longer meet.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toLower();
}

std::optional<std::int64_t> momentOf(const StudyRow& row, const char* column) {
  const Cell value = row[column];
  if (!value.isText()) return std::nullopt;
  return parseMoment(value.text());
}

// The row with the values put into it: a column there takes the new value
// at its place, a new one goes last.
Row changedRow(const StudyRow& row, const Json& values) {
  // The old row may belong to other studies as well, so the change is made in its JSON and becomes
  // a new row.
  Json changed = row.json();
  if (values.is_object()) {
    for (const auto& [key, value] : values.get_ref<const Json::object_t&>()) changed[key] = value;
  }
  return makeRow(changed);
}

}  // namespace

bool keepsProgram(const Study& before, const Study& after) {
  // A study without programmes has none to lose, so anything may follow it.
  if (before.rows(kPrograms).empty()) return true;
  return !after.rows(kPrograms).empty();
}

bool keepsStudy(const Study& before, const Study& after, std::size_t removed) {
  // Doubling the left side avoids a rounded half. From 100 rows to 40 with 10 removed on purpose
  // gives (40 + 10) * 2 = 100 and passes; 39 rows give 98 and are refused. From 5 rows to 2 gives
  // 4, which is also refused.
  return keepsProgram(before, after) && (after.studyRows() + removed) * 2 >= before.studyRows();
}

Study insertRow(const Study& study, const std::string& table, const Json& row) {
  Study copy = study;
  // An absent table reads as an empty list, so the first row inserted creates its table.
  Rows rows = study.rows(table);
  rows.push_back(makeRow(row));
  copy.put(table, std::move(rows));
  return copy;
}

std::optional<Study> updateRow(const Study& study, const std::string& table, std::string_view id,
                               const Json& values) {
  if (!study.hasTable(table)) return std::nullopt;
  Rows rows = study.rows(table);
  for (Row& row : rows) {
    if (!hasId(*row, id)) continue;
    row = changedRow(*row, values);
    Study copy = study;
    // The rows are moved away inside the loop that walks them, so the return has to follow at
    // once. It also means that only the first row with this id is changed.
    copy.put(table, std::move(rows));
    return copy;
  }
  return std::nullopt;
}

std::optional<StudyEdit> deleteRow(const Study& study, const std::string& table,
                                   std::string_view id) {
  if (!study.hasTable(table)) return std::nullopt;
  StudyEdit edit{0, study};
  // Drops the rows that `gone` picks from one table and adds them to edit.removed. A course with 3
  // grade items and 2 practice rows ends at 6, so the rows that go along with it count as removed
  // on purpose too.
  const auto removeWhere = [&](const std::string& name, auto&& gone) {
    if (!edit.tables.hasTable(name)) return;
    const Rows& old = edit.tables.rows(name);
    Rows kept;
    kept.reserve(old.size());
    for (const Row& row : old) {
      if (gone(*row)) {
        ++edit.removed;
      } else {
        kept.push_back(row);
      }
    }
    // The list is replaced only when a row went. `old` refers to the list being replaced, so it
    // must not be read after the put.
    if (kept.size() != old.size()) edit.tables.put(name, std::move(kept));
  };
  removeWhere(table, [&](const StudyRow& row) { return hasId(row, id); });
  // Leaving here keeps an unknown course id from touching the rows that still point to it.
  if (edit.removed == 0) return std::nullopt;
  if (table == kCourses) {
    removeWhere("grade_items", [&](const StudyRow& row) { return pointsTo(row, id); });
    removeWhere("exam_practice", [&](const StudyRow& row) { return pointsTo(row, id); });
    for (const char* name : {"tasks", "events", "documents", "study_sessions"}) {
      if (!edit.tables.hasTable(name)) continue;
      Rows rows = edit.tables.rows(name);
      bool changed = false;
      for (Row& row : rows) {
        if (!pointsTo(*row, id)) continue;
        // These rows stay and only lose their course, so they do not add to the removed count.
        row = changedRow(*row, Json{{"course_id", nullptr}});
        changed = true;
      }
      if (changed) edit.tables.put(name, std::move(rows));
    }
  }
  return edit;
}

std::optional<StudyEdit> withoutGeneral(const Study& study, const std::vector<QString>& names,
                                        const std::string& newId, bool move, const QString& name,
                                        const std::string& createdAt, const std::string& status) {
  const Rows& programs = study.rows(kPrograms);
  if (programs.empty()) return std::nullopt;
  const Rows& courses = study.rows(kCourses);
  // The ids of existing courses as texts; a session pointing to anything else counts as having no
  // course.
  std::set<std::string> ids;
  for (const Row& c : courses) {
    if (const auto id = c->find("id")) {
      if (auto text = idText(*id)) ids.insert(*text);
    }
  }
  bool moved = false;
  for (const Row& p : programs) {
    // One marked programme is enough to call the move done. All of them are marked below, so
    // deleting one programme does not bring the move back.
    if (const Cell flag = (*p)["general_moved"]; flag.isBoolean() && flag.boolean()) moved = true;
  }
  const bool shouldMove = move && !moved;
  const auto loose = [&](const StudyRow& row) {
    const auto course = courseOf(row);
    return !course || ids.count(*course) == 0;
  };
  bool anyLoose = false;
  if (shouldMove) {
    for (const Row& s : study.rows("study_sessions")) {
      if (loose(*s)) {
        anyLoose = true;
        break;
      }
    }
  }
  // Past this line there is either a move to make or no course at all. In the second case a course
  // is created even when no session needs one.
  if (!shouldMove && !courses.empty()) return std::nullopt;

  Study copy = study;
  if (courses.empty() || anyLoose) {
    QStringList candidates;
    // The order sets the preference: `name` is tried on all courses before the first of `names`.
    // Doubles are dropped after trimming and lowering.
    const auto addCandidate = [&](const QString& c) {
      const QString key = c.trimmed().toLower();
      if (!candidates.contains(key)) candidates.push_back(key);
    };
    addCandidate(name);
    for (const QString& n : names) addCandidate(n);

    std::optional<Json> target;
    for (const QString& candidate : candidates) {
      for (const Row& c : courses) {
        if (lowered(*c, "name") == candidate) {
          // The id is kept as JSON and not as text, so a numeric id is still a number when it is
          // written into the sessions.
          target = (*c)["id"].json();
          break;
        }
      }
      if (target) break;
    }
    if (!target) {
      // The programme it belongs to: the last focus-only one, else the first
      // active one, else the first.
      const StudyRow* owner = nullptr;
      for (const Row& p : programs) {
        if ((*p)["kind"] == Cell::ofText("focus")) owner = p.get();
      }
      if (!owner) {
        for (const Row& p : programs) {
          const Cell st = (*p)["status"];
          // A programme whose status is null counts as active.
          const bool active = st.isNull() || st == Cell::ofText("active");
          if (active) {
            owner = p.get();
            break;
          }
        }
      }
      if (!owner) owner = programs.front().get();
      Json course = Json::object();
      course["id"] = newId;
      course["created_at"] = createdAt;
      course["program_id"] = (*owner)["id"].json();
      course["name"] = name.toStdString();
      // The colour runs through 0 to 9 and starts again, and sort goes up by ten. With 12 courses
      // the new one gets colour 2 and sort 130; as the first course it gets 0 and 10.
      course["color"] = static_cast<std::int64_t>(courses.size() % 10);
      course["sort"] = static_cast<std::int64_t>(courses.size() * 10 + 10);
      course["status"] = status;
      copy = insertRow(copy, kCourses, course);
      target = Json(newId);
    }
    if (anyLoose) {
      Rows sessions = copy.rows("study_sessions");
      for (Row& s : sessions) {
        // Sessions with an existing course keep it. `loose` still judges by the ids collected
        // before the new course was added, which does no harm as each session is looked at once.
        if (!loose(*s)) continue;
        s = changedRow(*s, Json{{"course_id", *target}});
      }
      copy.put("study_sessions", std::move(sessions));
    }
  }
  if (shouldMove) {
    // Read from the copy and marked even when no session was loose, so that a later call does not
    // repeat the move.
    Rows marked = copy.rows(kPrograms);
    for (Row& p : marked) p = changedRow(*p, Json{{"general_moved", true}});
    copy.put(kPrograms, std::move(marked));
  }
  return StudyEdit{0, std::move(copy)};
}

Study forPostbus(const Study& study) {
  Study out;
  // Only the tables listed here go out, in this order whatever their order in the study; a new
  // table stays out until it is added.
  for (const char* name : {"programs", "periods", "courses", "grade_items", "tasks", "events",
                           "study_sessions", "week_logs", "exam_practice"}) {
    if (!study.hasTable(name)) continue;
    if (std::string_view(name) != kCourses) {
      for (const auto& table : study.tables()) {
        // The row list itself is shared, not copied; courses are rebuilt row by row because a
        // column has to go.
        if (table.first == name) out.put(name, table.second);
      }
      continue;
    }
    Rows courses;
    for (const Row& c : study.rows(name)) {
      Json copy = c->json();
      copy.erase("folder_path");
      courses.push_back(makeRow(copy));
    }
    out.put(name, std::move(courses));
  }
  return out;
}

std::optional<std::string> withoutSecret(std::string_view text) {
  switch (surveyCopy(FileSystem::readingOf(text))) {
    case CopyForm::none:
      return std::nullopt;
    case CopyForm::same:
      return std::string(text);
    case CopyForm::whole:
      return wholeWithoutSecret(text);
    case CopyForm::rewritten:
      // The survey found a mailbox table to cut out, which takes a second reading that writes the
      // text as it goes.
      break;
  }
  std::string out;
  try {
    // The survey stopped at the mailbox: the rest of the text may still be
    // a case of the whole reader's.
    switch (rewriteCopy(FileSystem::readingOf(text), [&out](std::string_view piece) { out.append(piece); })) {
      case CopyForm::rewritten:
        return out;
      case CopyForm::whole:
        return wholeWithoutSecret(text);
      case CopyForm::none:
      case CopyForm::same:
        break;
    }
  } catch (const JsonWriteError&) {
  }
  // Reached when the second reading gives no usable form or a value cannot be written; the partly
  // filled `out` is dropped.
  return std::nullopt;
}

std::string scrubSecrets(std::string_view text) {
  static const std::string_view key = "\"secret\"";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t found = text.find(key, at);
    if (found == std::string_view::npos) break;
    std::size_t p = found + key.size();
    while (p < text.size() && blank(text[p])) ++p;
    if (p >= text.size() || text[p] != ':') {
      // Without a colon after it the word is no key, so it is copied as it stands and the search
      // goes on behind it.
      out.append(text.substr(at, found + key.size() - at));
      at = found + key.size();
      continue;
    }
    ++p;
    while (p < text.size() && blank(text[p])) ++p;
    if (p >= text.size() || text[p] != '"') {
      out.append(text.substr(at, found + key.size() - at));
      at = found + key.size();
      continue;
    }
    const std::size_t close = text.find('"', p + 1);
    const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
    out.append(text.substr(at, found - at));
    out.append("\"secret\": \"\"");
    at = end;
  }
  // `at` is at most the text's length, where substr gives an empty piece, so a text that ends in a
  // replaced value needs no special case.
  out.append(text.substr(at));
  return out;
}

QString freePath(const QString& folder, const QString& name,
                 const std::function<bool(const QString&)>& taken) {
  QString path = folder + QLatin1Char('/') + name + QStringLiteral(".json");
  // The search has no bound of its own and ends when `taken` answers false.
  for (int n = 2; taken(path); ++n) {
    path = folder + QLatin1Char('/') + name + QStringLiteral("-%1.json").arg(n);
  }
  return path;
}

// Pairs rows of both copies by table and id and takes the latest moment that stands equal in the
// same column of both. If created_at is 10:00 in both but updated_at is 11:00 here and 12:00
// there, the pair yields 10:00. None when no pair agrees on a readable moment.
std::optional<std::int64_t> splitMoment(const Study& local, const Study& cloud) {
  std::optional<std::int64_t> latest;
  for (const auto& [name, cloudRows] : cloud.tables()) {
    std::map<std::string, const StudyRow*> byId;
    for (const Row& r : local.rows(name)) {
      if (const auto value = r->find("id")) {
        // With a doubled id the first local row is the one compared, as emplace leaves an existing
        // entry alone.
        if (auto id = idText(*value)) byId.emplace(*id, r.get());
      }
    }
    if (byId.empty()) continue;
    for (const Row& r : *cloudRows) {
      const auto value = r->find("id");
      if (!value) continue;
      const auto id = idText(*value);
      if (!id) continue;
      const auto match = byId.find(*id);
      if (match == byId.end()) continue;
      for (const char* column : {"created_at", "updated_at", "at"}) {
        const auto mine = match->second->find(column);
        const auto theirs = r->find(column);
        if (!mine || !theirs || *mine != *theirs) continue;
        if (auto at = momentOf(*r, column); at && (!latest || *at > *latest)) latest = at;
      }
    }
  }
  return latest;
}

MergedCopy mergeDeviceCopy(const Study& local, const Study& cloud) {
  MergedCopy merged{0, local};
  const std::optional<std::int64_t> split = splitMoment(local, cloud);
  // A device with programmes of its own keeps its plan: the cloud's programmes and periods are
  // then skipped, so that two plans are not mixed.
  const bool keepPlan = !local.rows(kPrograms).empty();
  for (const auto& [name, cloudRows] : cloud.tables()) {
    if (name == "postbus") continue;
    if (keepPlan && (name == kPrograms || name == "periods")) continue;
    Rows rows = merged.tables.rows(name);
    std::set<std::string> present;
    for (const Row& r : rows) {
      if (const auto value = r->find("id")) {
        if (auto id = idText(*value)) present.insert(*id);
      }
    }
    const std::size_t before = rows.size();
    for (const Row& r : *cloudRows) {
      const auto value = r->find("id");
      if (!value || value->isNull()) continue;
      const auto created = momentOf(*r, "created_at");
      // A row without a readable creation moment cannot be placed before or after the split, so it
      // is left out.
      if (!created) continue;
      // A row created at the split itself is not new. Such a row missing here is taken as deleted
      // on this device and does not come back. Without a split, this test holds nothing back.
      if (split && !(*split < *created)) continue;
      const auto id = idText(*value);
      if (!id || present.count(*id)) continue;
      // Noting the id at once also keeps a second cloud row with the same id out.
      present.insert(*id);
      rows.push_back(r);
      ++merged.added;
    }
    if (!rows.empty() && (rows.size() != before || !merged.tables.hasTable(name))) {
      merged.tables.put(name, std::move(rows));
    }
  }
  return merged;
}

}  // namespace vamsu::app
