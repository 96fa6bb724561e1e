/*
 * Keeps the installed moment, the last accepted tap and a probe outcome that is handed out once,
 * all shared across the process.
 */
#include "app/ui/kit/TikMoment.h"

#include <utility>

#include "app/data/lockmodel/ZuveziTap.h"

namespace vamsu::app {
namespace {
// Only touched on the UI thread.
TikMoment* installed = nullptr;
std::int64_t lastTaken = 0;
std::optional<QString> probeOutcome;
constexpr std::int64_t kFreshMs = 60'000;
}  // namespace

TikMoment* TikMoment::instance() { return installed; }

void TikMoment::setInstance(TikMoment* moment) { installed = moment; }

bool TikMoment::take(const ZuveziTap& tap, std::int64_t nowMillis) {
  if (tap.at == lastTaken) return false;
  // A tap exactly 60,000 ms old still passes, one of 60,001 doesn't; a refused tap leaves the last
  // accepted one in place.
  if (nowMillis - tap.at > kFreshMs) return false;
  lastTaken = tap.at;
  return true;
}

void TikMoment::keepProbe(const QString& outcome) { probeOutcome = outcome; }

std::optional<QString> TikMoment::takeProbe() { return std::exchange(probeOutcome, std::nullopt); }

void TikMoment::resetTaken() {
  lastTaken = 0;
  probeOutcome.reset();
}

}  // namespace vamsu::app
