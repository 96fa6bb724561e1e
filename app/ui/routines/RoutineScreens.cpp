/*
 * Supplies the until-label that other screens ask for, and opens the routine sheets of
 * demonstration runs by name. An unknown name is refused before anything is touched. A known one
 * first puts the try-out state into the lock bridge, when there is one, and then opens the list, a
 * blank routine or a try-out routine.
 */
#include "app/ui/routines/RoutineScreens.h"

#include <QWidget>

#include "app/data/lockmodel/RoutineTrial.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/routines/RoutineSheet.h"
#include "app/ui/routines/RoutinesSheet.h"

namespace vamsu::app {
namespace {

class Texts final : public RoutineLockTexts {
 public:
  std::optional<QString> untilLabel(const RoutineLock& lock, Moment now) const override {
    return lock.untilLabel(now);
  }
};

}  // namespace

void installRoutineTexts() {
  // Only the address is handed over, so the object is static and outlives this call.
  static const Texts texts;
  RoutineLockTexts::setInstance(&texts);
}

bool routineTrialSheet(QWidget* context, const QString& name) {
  const bool list = name == QStringLiteral("routines");
  const bool blank = name == QStringLiteral("routine") || name == QStringLiteral("routine-wiel");
  const bool touch = name == QStringLiteral("routine-tik");
  if (!list && !blank && !touch) return false;
  // The lock state of the try-out, so the sheets show its routines.
  if (LockBridge* lock = StoreScope::find<LockBridge>(context)) {
    if (const auto trial = routineTrial(QStringLiteral("routines"), momentOfMicros(StoreScope::clock(context).nowMicros()))) {
      lock->setZuvezi(trial->first);
    }
  }
  if (list) {
    openRoutinesSheet(context);
  } else if (blank) {
    RoutineSheet::Args args;
    if (name == QStringLiteral("routine-wiel")) args.open = QStringLiteral("begin");
    openRoutineSheet(context, args);
  } else {
    // Opens the second try-out routine, so that list must hold at least two.
    openRoutineSheet(context, RoutineSheet::Args{1, routineTrialList()[1], std::nullopt});
  }
  return true;
}

}  // namespace vamsu::app
