#pragma once

#include <functional>

class QWidget;

namespace vamsu::app {

// The places the shell keeps for the focus screens. The shell asks for each
// when it builds its frame; the focus screens' own code installs the makers.
// Without a maker a place stays empty.
enum class ShellPlace {
  Overview,      // page slot 0: the focus overview
  FocusPage,     // page slot 2: the focus page
  SideFocus,     // the mini focus card in the side column
  RailGlyph,     // the running glyph in the rail
  TabBarLight,   // the focus light over the tab bar's focus button
  TouchListener, // the invisible listener to the lock core's touches
};

using ShellPlaceMaker = std::function<QWidget*(QWidget* parent)>;
void setShellPlaceMaker(ShellPlace place, ShellPlaceMaker maker);

// A new widget for `place` under `parent`, or nullptr without a maker.
QWidget* makeShellPlace(ShellPlace place, QWidget* parent);

}  // namespace vamsu::app
