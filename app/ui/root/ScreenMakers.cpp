#include "app/ui/root/ScreenMakers.h"

#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/screens/focusscreen/FocusLight.h"
#include "app/ui/screens/focusscreen/FocusMini.h"
#include "app/ui/screens/focusscreen/FocusPage.h"
#include "app/ui/screens/overview/FocusHomeScreen.h"
#include "app/ui/course/CourseDetailScreen.h"
#include "app/ui/documents/DocumentsScreen.h"
#include "app/ui/sheets/ItemSheetMakers.h"

namespace vamsu::app {

namespace {

void installFocusScreens() {
  setShellPlaceMaker(ShellPlace::Overview,
                     [](QWidget* parent) -> QWidget* { return new overview::FocusHomeScreen(parent); });
  setShellPlaceMaker(ShellPlace::FocusPage, [](QWidget* parent) -> QWidget* { return new FocusPage(parent); });
  setShellPlaceMaker(ShellPlace::SideFocus, [](QWidget* parent) -> QWidget* { return new FocusMini(parent); });
  // The rail's glyph asks the shell for the focus tab and is selected while
  // that tab is in view.
  setShellPlaceMaker(ShellPlace::RailGlyph, [](QWidget* parent) -> QWidget* {
    auto* glyph = new RunningGlyph([] { FocusDark::open(); }, FocusDark::inView(), parent);
    QObject::connect(&FocusDark::instance(), &FocusDark::inViewChanged, glyph,
                     [glyph] { glyph->setSelected(FocusDark::inView()); });
    return glyph;
  });
  setShellPlaceMaker(ShellPlace::TabBarLight, [](QWidget* parent) -> QWidget* { return new FocusLight(50, parent); });
}

}  // namespace

void installScreenMakers(bool again) {
  static bool installed = false;
  if (installed && !again) return;
  installed = true;
  // Each screen adds its maker here.
  installFocusScreens();
  installCoursePage();
  installItemSheets();
  installDocumentScreens();
}

}  // namespace vamsu::app
