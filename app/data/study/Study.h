#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data/study/StudyRow.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A whole study: named tables of rows, in insertion order. A copy is cheap
// (tables are shared until one is replaced), so every edit works on a copy
// and the study it started from stays as it was.
class Study {
 public:
  using Table = std::pair<std::string, std::shared_ptr<const Rows>>;

  bool hasTable(std::string_view name) const;
  // The rows of a table; an empty list when the table is absent.
  const Rows& rows(std::string_view name) const;
  // The tables in their order.
  const std::vector<Table>& tables() const { return tables_; }
  std::vector<std::string> names() const;

  // Replaces a table's rows, keeping its place; a new table goes last.
  void put(const std::string& name, Rows rows);
  void put(const std::string& name, std::shared_ptr<const Rows> rows);
  void removeTable(std::string_view name);

  // Rows over all tables, and the same without "chat_messages", which never
  // counts for the loss guard.
  std::size_t rowCount() const;
  std::size_t studyRows() const;
  // At least one table holds at least one row.
  bool hasRows() const;

  // The study as one JSON object of arrays (for tests and the mailbox).
  Json toJson() const;

 private:
  std::vector<Table> tables_;
};

// An edit of the study as a commit action answers it: how many rows it
// removes explicitly, and the new tables.
struct StudyEdit {
  std::size_t removed = 0;
  Study tables;
};

// The text form of an id: a text as it is, a number as it is written;
// none for anything else. Ids are compared as texts.
std::optional<std::string> idText(const Json& value);
// Whether the row's "id" is that id.
bool hasId(const StudyRow& row, std::string_view id);

}  // namespace vamsu::app
