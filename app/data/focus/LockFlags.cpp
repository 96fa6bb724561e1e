/*
 * Keeps one boolean in a function-local static that getter and setter share through macFlag.
 */
#include "app/data/focus/LockFlags.h"

namespace vamsu::app {
namespace {

bool& macFlag() {
  static bool mac = false;
  return mac;
}

}  // namespace

bool lockStateSaysMac() { return macFlag(); }
void setLockStateSaysMac(bool mac) { macFlag() = mac; }

}  // namespace vamsu::app
