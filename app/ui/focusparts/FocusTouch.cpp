#include "app/ui/focusparts/FocusTouch.h"

namespace vamsu::app {
namespace {
// Only touched on the UI thread.
FocusTouch* touch = nullptr;
const RoutineLockTexts* routineTexts = nullptr;
}  // namespace

FocusTouch* FocusTouch::instance() { return touch; }
void FocusTouch::setInstance(FocusTouch* t) { touch = t; }
const RoutineLockTexts* RoutineLockTexts::instance() { return routineTexts; }
void RoutineLockTexts::setInstance(const RoutineLockTexts* t) { routineTexts = t; }

}  // namespace vamsu::app
