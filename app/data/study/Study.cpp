/*
 * Keeps a study as a short list of named tables, each a pointer to rows that are not changed in
 * place. Lookups walk the list and stop at the first match, which is enough because put replaces
 * an existing name instead of adding it twice.
 */
#include "app/data/study/Study.h"

#include <algorithm>

#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"

namespace vamsu::app {

namespace {

const Rows& noRows() {
  // rows() answers a reference, so an absent table needs an empty list that outlives the call.
  static const Rows empty;
  return empty;
}

}  // namespace

bool Study::hasTable(std::string_view name) const {
  return std::any_of(tables_.begin(), tables_.end(), [&](const Table& t) { return t.first == name; });
}

const Rows& Study::rows(std::string_view name) const {
  for (const Table& t : tables_) {
    if (t.first == name) return *t.second;
  }
  return noRows();
}

std::vector<std::string> Study::names() const {
  std::vector<std::string> out;
  out.reserve(tables_.size());
  for (const Table& t : tables_) out.push_back(t.first);
  return out;
}

void Study::put(const std::string& name, Rows rows) {
  put(name, std::make_shared<const Rows>(std::move(rows)));
}

void Study::put(const std::string& name, std::shared_ptr<const Rows> rows) {
  for (Table& t : tables_) {
    if (t.first == name) {
      // Only this study's pointer changes; a copy that shared the old rows still holds them.
      t.second = std::move(rows);
      return;
    }
  }
  tables_.emplace_back(name, std::move(rows));
}

void Study::removeTable(std::string_view name) {
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                               [&](const Table& t) { return t.first == name; }),
                tables_.end());
}

std::size_t Study::rowCount() const {
  std::size_t n = 0;
  for (const Table& t : tables_) n += t.second->size();
  return n;
}

// This cannot drop below zero, as the rows taken off were counted in rowCount; without the table
// nothing is taken off.
std::size_t Study::studyRows() const { return rowCount() - rows("chat_messages").size(); }

bool Study::hasRows() const {
  return std::any_of(tables_.begin(), tables_.end(), [](const Table& t) { return !t.second->empty(); });
}

Json Study::toJson() const {
  Json out = Json::object();
  for (const Table& t : tables_) {
    Json list = Json::array();
    for (const Row& r : *t.second) list.push_back(r->json());
    out[t.first] = std::move(list);
  }
  return out;
}

std::optional<std::string> idText(const Json& value) { return idText(Cell::of(value)); }

bool hasId(const StudyRow& row, std::string_view id) {
  const std::optional<Cell> value = row.find("id");
  if (!value) return false;
  if (value->isText()) return value->text() == id;
  // A row with the number 7 as its id answers to "7"; null and booleans match no id.
  if (value->isNumber()) return numberText(*value) == id;
  return false;
}

}  // namespace vamsu::app
