/*
 * Searches kWatchedTables by exact, case-sensitive name; the pointer refers to static storage.
 */
#include "app/data/store/StoreTables.h"

namespace vamsu::app {

const StoreTable* watchedTable(std::string_view name) {
  for (const StoreTable& table : kWatchedTables) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

}  // namespace vamsu::app
