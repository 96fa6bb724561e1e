#pragma once

#include <QString>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/routines/Routine.h"

namespace vamsu::app {

// The settings show their "Routines" row only where the lock core is in
// use and it can lock, or already holds routines.
bool routinesRowShown(const ZuveziState& state);
// The row's value: "Werkt niet" while the lock reports trouble, else the
// routines' summary.
QString routinesRowLabel(const ZuveziState& state);
// What the lock's routine trouble code ("tikpunt", "apps", …) means.
QString routineTroubleLabel(const QString& code);
// Why a routine call was refused ("opSlot", "vol", else not saved).
QString routineRefusedLabel(const QString& code);
QString routineProblemLabel(RoutineProblem problem);
// "Niet bewaard": a routine call that got no state back.
QString routineNotSavedLabel();

}  // namespace vamsu::app
