/*
 * Builds end rules whose minutes always lie between 0 and the shared limit.
 */
#include "lock/rules/End.h"

#include "lock/rules/Minutes.h"

namespace vamsu::lock {

End::End(Kind kind, std::int64_t minutes) : kind_(kind), minutes_(clampMinutes(minutes)) {}

End::End(std::string_view kind, std::int64_t minutes) {
  // Leaves the member defaults in place: kind none with 0 minutes.
  if (minutes < 1) return;
  if (kind == "vrij") *this = release(minutes);
  else if (kind == "af") *this = stop(minutes);
}

End End::release(std::int64_t minutes) { return End(Kind::release, minutes); }
End End::stop(std::int64_t minutes) { return End(Kind::stop, minutes); }

}  // namespace vamsu::lock
