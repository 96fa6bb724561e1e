#include "lock/core/ZuveziCore.h"

#include "platform/paths/AppPaths.h"

namespace vamsu::lock {
namespace {

std::atomic<ZuveziCore::PairedTest> pairedTest{nullptr};

}  // namespace

ZuveziCore& ZuveziCore::shared() {
  static std::once_flag once;
  static ZuveziCore* instance = nullptr;
  std::call_once(once, [] { instance = new ZuveziCore(); });
  return *instance;
}

ZuveziCore::ZuveziCore()
    : ZuveziCore(AppPaths::groupPreferencesFile(), Clock::system(), BootClock::system()) {}

ZuveziCore::ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot)
    : defaults(std::move(preferencesFile)), clock_(clock), boot_(boot) {}

bool ZuveziCore::cameraPaired() {
  const PairedTest test = pairedTest.load();
  return test != nullptr && test();
}

void ZuveziCore::setCameraPaired(PairedTest test) { pairedTest.store(test); }

}  // namespace vamsu::lock
