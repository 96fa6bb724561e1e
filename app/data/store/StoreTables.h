#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vamsu::app {

// One study table the store reads: its name, the column its list is
// ordered on (none: stored order) and how many rows it keeps.
struct StoreTable {
  std::string_view name;
  std::optional<std::string_view> orderBy;
  bool ascending = true;
  std::optional<std::size_t> limit;
};

// The only tables the store reads or reloads, in their order.
inline constexpr std::array<StoreTable, 12> kWatchedTables{{
    {"programs", "sort", true, std::nullopt},
    {"periods", "number", true, std::nullopt},
    {"courses", "sort", true, std::nullopt},
    {"grade_items", "sort", true, std::nullopt},
    {"tasks", "due_date", true, std::nullopt},
    {"events", "date", true, std::nullopt},
    {"documents", "created_at", false, std::nullopt},
    {"study_sessions", "started_at", false, std::nullopt},
    {"goals", "sort", true, std::nullopt},
    {"week_logs", "week_start", false, std::nullopt},
    {"activity", "at", false, 60},
    {"exam_practice", std::nullopt, true, std::nullopt},
}};

// The watched table of that name, or none.
const StoreTable* watchedTable(std::string_view name);

}  // namespace vamsu::app
