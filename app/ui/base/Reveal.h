#pragma once

class QWidget;

namespace vamsu::app {

// Scrolls every scroll area around `part` so that the part is wholly in
// view (its top first where it is taller than the view): a wheel or a
// section that just opened in a sheet, whose body scrolls above its fixed
// buttons. The part is kept in view while the areas settle around it (the
// sheet growing to its new height, a drawer opening over its time), until
// the user scrolls one of them, another part is revealed there, or the part
// is hidden or gone.
void reveal(QWidget* part);

}  // namespace vamsu::app
