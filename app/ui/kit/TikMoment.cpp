#include "app/ui/kit/TikMoment.h"

namespace vamsu::app {
namespace {
// Only touched on the UI thread.
TikMoment* installed = nullptr;
}  // namespace

TikMoment* TikMoment::instance() { return installed; }

void TikMoment::setInstance(TikMoment* moment) { installed = moment; }

}  // namespace vamsu::app
