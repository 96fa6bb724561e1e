// Emergency stops charged against touchpoints.
#include <limits>

#include "lock/rules/ZuveziRules.h"

namespace vamsu::lock {

ZuveziRules::Emergency ZuveziRules::emergency(const std::optional<std::string>& target, const EmergencyCounts& counts,
                                              bool parent) {
  if (!target || parent) return {counts, std::nullopt};
  EmergencyCounts raised = counts;
  std::int64_t& count = raised[*target];
  if (count < std::numeric_limits<std::int64_t>::max()) ++count;
  // The third stop charged to a touchpoint, and every later one.
  if (count > 2) return {raised, *target};
  return {raised, std::nullopt};
}

}  // namespace vamsu::lock
