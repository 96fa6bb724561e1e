/*
 * Keeps one maker per place in a map built on first use; a later maker replaces the earlier, and a
 * missing or empty one gives nullptr.
 */
#include "app/ui/nav/ShellPlaces.h"

#include <map>

namespace vamsu::app {
namespace {

std::map<ShellPlace, ShellPlaceMaker>& makers() {
  static std::map<ShellPlace, ShellPlaceMaker> all;
  return all;
}

}  // namespace

void setShellPlaceMaker(ShellPlace place, ShellPlaceMaker maker) { makers()[place] = std::move(maker); }

QWidget* makeShellPlace(ShellPlace place, QWidget* parent) {
  const auto it = makers().find(place);
  if (it == makers().end() || !it->second) return nullptr;
  return it->second(parent);
}

}  // namespace vamsu::app
