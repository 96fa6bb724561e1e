#include "app/data/study/RowOrder.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vamsu::app {
namespace {

// Natural order of two present values: numbers with numbers, texts with
// texts (by character codes); values of different kinds by kind.
int compareValues(const Json& a, const Json& b) {
  const auto rank = [](const Json& v) { return v.is_number() ? 0 : v.is_string() ? 1 : v.is_boolean() ? 2 : 3; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    if (a.is_number_integer() && b.is_number_integer() && !a.is_number_unsigned() && !b.is_number_unsigned()) {
      const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 1) {
    const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ra == 2) return a.get<bool>() == b.get<bool>() ? 0 : (a.get<bool>() ? 1 : -1);
  return 0;
}

}  // namespace

void sortRows(Rows& rows, const std::string& column, bool ascending) {
  // Each row's value is looked up once, not on every comparison: a lookup
  // walks the row's keys.
  struct Keyed {
    const Json* value;
    Row row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (Row& r : rows) {
    const auto it = r->find(column);
    keyed.push_back({it == r->end() || it->is_null() ? nullptr : &*it, std::move(r)});
  }
  const auto before = [ascending](const Keyed& a, const Keyed& b) {
    const Json* x = a.value;
    const Json* y = b.value;
    if (!x || !y) return x != nullptr && y == nullptr;  // absent values last
    const int c = compareValues(*x, *y);
    return ascending ? c < 0 : c > 0;
  };
  // A table is mostly stored in the order its rows were made, so a list
  // asked for newest first is often exactly the file's order reversed: a
  // pass to see it saves the sort. Reversing is only the stable order when
  // no two keys are equal.
  const auto inOrder = [&](auto precedes) {
    for (std::size_t i = 1; i < keyed.size(); ++i) {
      if (!precedes(keyed[i - 1], keyed[i])) return false;
    }
    return true;
  };
  if (inOrder([&](const Keyed& a, const Keyed& b) { return before(b, a); })) {
    std::reverse(keyed.begin(), keyed.end());
  } else if (!inOrder([&](const Keyed& a, const Keyed& b) { return !before(b, a); })) {
    std::stable_sort(keyed.begin(), keyed.end(), before);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

}  // namespace vamsu::app
