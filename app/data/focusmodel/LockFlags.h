#pragma once

// Process-wide flags that every reading of the lock state sets: the state's
// "mac" is exactly true, so a Mac session is held by touches like a phone's;
// its "camera" is true on a device that is no Mac (a tablet). The lock-state
// reader writes them; the focus rules and the device words only read them.
namespace vamsu::app {

bool lockStateSaysMac();
void setLockStateSaysMac(bool mac);

bool lockStateSaysPad();
void setLockStateSaysPad(bool pad);

}  // namespace vamsu::app
