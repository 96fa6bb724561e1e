#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vamsu::app {

// Screens that demonstration runs open at start and that live with other
// owners: the lock's touch moment, its sheets and its set-up, parent mode
// and the routines. Each owner installs its opener; a scene without one
// opens nothing.
enum class StartScene {
  Bypass,      // "omzeild": the bypass notice of a made-up touch
  MacList,     // "mac-apps", "mac-sites": the computer's app or site list
  ParentMode,  // "oudermodus", "oudercode": the parent-mode page
  TouchSheet,  // "intikken-vraag", "tikpunten", "apps", "tikken" and the like
  Routine,     // a routine scene's name
};

// Opens the scene's screen for the start sheet's name over `context`;
// answers whether it knew the name.
using StartSceneOpener = std::function<bool(QWidget* context, const QString& name)>;
void setStartSceneOpener(StartScene scene, StartSceneOpener opener);

// False when no opener is installed or it does not know the name.
bool openStartScene(StartScene scene, QWidget* context, const QString& name);

}  // namespace vamsu::app
