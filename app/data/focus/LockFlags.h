#pragma once

// Process-wide flag that every reading of the lock state sets: the state's
// "mac" is exactly true, so a Mac session is held by touches like a phone's.
// The lock-state reader writes it; the focus rules only read it.
namespace vamsu::app {

bool lockStateSaysMac();
void setLockStateSaysMac(bool mac);

}  // namespace vamsu::app
