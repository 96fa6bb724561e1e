#pragma once

#include <QString>

class QWidget;

namespace vamsu::app {

// Demonstration runs: the routine screen a start sheet names ("routines",
// "routine", "routine-wiel", "routine-tik"), opened over `context` with
// the try-out routines; false for any other name.
bool routineTrialSheet(QWidget* context, const QString& name);

// The routines' part of the other screens: the focus card's until-label.
void installRoutineTexts();

}  // namespace vamsu::app
