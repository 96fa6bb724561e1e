#include "app/data/study/RowOrder.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "app/core/Chunks.h"

namespace vamsu::app {
namespace {

// Natural order of two present values: numbers with numbers, texts with
// texts (by character codes); values of different kinds by kind.
int compareValues(const Cell& a, const Cell& b) {
  const auto rank = [](const Cell& v) { return v.isNumber() ? 0 : v.isText() ? 1 : v.isBoolean() ? 2 : 3; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    // Whole numbers exactly, anything with a fraction as floating point.
    if (!a.isFloating() && !b.isFloating()) {
      const bool aNegative = a.kind() == Cell::Kind::integer, bNegative = b.kind() == Cell::Kind::integer;
      if (aNegative != bNegative) return aNegative ? -1 : 1;
      if (aNegative) return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
      return a.whole() < b.whole() ? -1 : a.whole() > b.whole() ? 1 : 0;
    }
    const double x = a.number(), y = b.number();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 1) {
    const int c = a.text().compare(b.text());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ra == 2) return a.boolean() == b.boolean() ? 0 : (a.boolean() ? 1 : -1);
  return 0;
}

}  // namespace

void sortRows(Rows& rows, const std::string& column, bool ascending) {
  // Each row's value is looked up once, not on every comparison: a lookup
  // walks the row's keys. Years of rows lie all over memory, and the
  // lookups and the passes below wait on it more than they compute: they
  // are shared out over the cores.
  // The cell points into its row, which the entry holds.
  struct Keyed {
    Cell value;
    Row row;
  };
  std::vector<Keyed> keyed(rows.size());
  inChunks(rows.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Cell value = (*rows[i])[column];
      keyed[i] = {value, std::move(rows[i])};
    }
  });
  const auto before = [ascending](const Keyed& a, const Keyed& b) {
    const Cell& x = a.value;
    const Cell& y = b.value;
    if (x.isNull() || y.isNull()) return !x.isNull() && y.isNull();  // absent values last
    const int c = compareValues(x, y);
    return ascending ? c < 0 : c > 0;
  };
  // A table is mostly stored in the order its rows were made, so a list
  // asked for newest first is often exactly the file's order reversed: a
  // pass to see it saves the sort. Reversing is only the stable order when
  // no two keys are equal.
  const auto inOrder = [&](auto precedes) {
    if (keyed.size() < 2) return true;
    std::atomic<bool> ordered = true;
    inChunks(keyed.size() - 1, kRowsPerSlice, [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to && ordered.load(std::memory_order_relaxed); ++i) {
        if (!precedes(keyed[i], keyed[i + 1])) ordered.store(false, std::memory_order_relaxed);
      }
    });
    return ordered.load();
  };
  if (inOrder([&](const Keyed& a, const Keyed& b) { return before(b, a); })) {
    std::reverse(keyed.begin(), keyed.end());
  } else if (!inOrder([&](const Keyed& a, const Keyed& b) { return !before(b, a); })) {
    std::stable_sort(keyed.begin(), keyed.end(), before);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

}  // namespace vamsu::app
