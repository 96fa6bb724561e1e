/*
 * Each private accessor hands out a reference to its own function-local static, so getter and
 * setter share one value, false until first set.
 */
#include "app/data/focusmodel/LockFlags.h"

namespace vamsu::app {
namespace {

bool& macFlag() {
  static bool mac = false;
  return mac;
}

bool& padFlag() {
  static bool pad = false;
  return pad;
}

}  // namespace

bool lockStateSaysMac() { return macFlag(); }
void setLockStateSaysMac(bool mac) { macFlag() = mac; }

bool lockStateSaysPad() { return padFlag(); }
void setLockStateSaysPad(bool pad) { padFlag() = pad; }

}  // namespace vamsu::app
