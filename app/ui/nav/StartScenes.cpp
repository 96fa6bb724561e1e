/*
 * Finds the opener installed for a scene and passes on its answer; a missing or empty opener gives
 * false, and looking one up adds no entry.
 */
#include "app/ui/nav/StartScenes.h"

#include <map>

namespace vamsu::app {
namespace {

std::map<StartScene, StartSceneOpener>& openers() {
  static std::map<StartScene, StartSceneOpener> all;
  return all;
}

}  // namespace

void setStartSceneOpener(StartScene scene, StartSceneOpener opener) { openers()[scene] = std::move(opener); }

bool openStartScene(StartScene scene, QWidget* context, const QString& name) {
  const auto it = openers().find(scene);
  return it != openers().end() && it->second && it->second(context, name);
}

}  // namespace vamsu::app
