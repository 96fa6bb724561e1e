/*
 * Registers the functions that build or open screens, so that callers reach them through a
 * registry and not through the screen classes. Shell places get widget factories, the settings get
 * links to the routines, and start scenes get openers. A flag kept for the whole process makes
 * repeated calls do nothing unless the caller forces them.
 */
#include "app/ui/root/ScreenMakers.h"

#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/screens/focusscreen/FocusLight.h"
#include "app/ui/screens/focusscreen/FocusMini.h"
#include "app/ui/screens/focusscreen/FocusPage.h"
#include "app/ui/screens/overview/FocusHomeScreen.h"
#include "app/ui/screens/touch/TouchScreens.h"
#include "app/ui/course/CourseDetailScreen.h"
#include "app/ui/screens/lockscreen/LockScreens.h"
#include "app/ui/documents/DocumentsScreen.h"
#include "app/ui/sheets/ItemSheetMakers.h"
#include "app/data/lockmodel/RoutineLabels.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/parent/ParentScreens.h"
#include "app/ui/routines/RoutineScreens.h"
#include "app/ui/routines/RoutinesSheet.h"
#include "app/ui/screens/shell/SettingsSheet.h"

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
    // Starts with the present state, because the signal below reports only later changes.
    auto* glyph = new RunningGlyph([] { FocusDark::open(); }, FocusDark::inView(), parent);
    // The glyph is the connection's context, so the connection ends when the glyph is deleted and
    // the lambda never touches a dead widget.
    QObject::connect(&FocusDark::instance(), &FocusDark::inViewChanged, glyph,
                     [glyph] { glyph->setSelected(FocusDark::inView()); });
    return glyph;
  });
  setShellPlaceMaker(ShellPlace::TabBarLight, [](QWidget* parent) -> QWidget* { return new FocusLight(50, parent); });
}

// The routines in the settings, the focus card and the start sheets.
void installRoutines() {
  // Starts from the links already set and replaces three of them, so that the others survive when
  // the whole set is put back.
  shell::SettingsLinks links = shell::settingsLinks();
  links.routinesShown = [](const ZuveziState& state) { return routinesRowShown(state); };
  links.routinesLabel = [](const ZuveziState& state) { return routinesRowLabel(state); };
  links.openRoutines = [](QWidget* context) { openRoutinesSheet(context); };
  shell::setSettingsLinks(std::move(links));
  installRoutineTexts();
  // The opener passes on the sheet's own result, unlike the parent scene below, which reports true
  // whatever the name was.
  setStartSceneOpener(StartScene::Routine, [](QWidget* context, const QString& name) {
    return routineTrialSheet(context, name);
  });
}

void installParentScenes() {
  setStartSceneOpener(StartScene::ParentMode, [](QWidget* context, const QString& name) {
    showParentTrial(context, name);
    return true;
  });
}

}  // namespace

void installScreenMakers(bool again) {
  static bool installed = false;
  // After a first call, a plain second call leaves makers replaced in the meantime alone, while
  // `again` runs every installer below and overwrites them.
  if (installed && !again) return;
  installed = true;
  // Each screen adds its maker here.
  installFocusScreens();
  installCoursePage();
  installItemSheets();
  touch::installTouchScreens();
  installLockScreens();
  installRoutines();
  installParentScenes();
  installDocumentScreens();
}

}  // namespace vamsu::app
