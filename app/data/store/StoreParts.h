#pragma once

namespace vamsu {
class Clock;
class TimerSource;
}  // namespace vamsu

namespace vamsu::app {

class DndSync;
class DocFolders;
class FocusChoice;
class FocusControl;
class FocusLengths;
class FocusLockCalls;
class FocusTicker;
class LockBridge;
class OtherDevices;
class ParentMode;
class PostbusSync;
class StoreSettings;
class StudyEditor;
class StudyFigures;
class StudyTables;
class TagSwitch;

// The store's parts as the root hands them to the screens (`StoreScope`),
// each by its own kind, with the clock and timers they run on: the one
// road from a screen to a part. `AppStore`
// is the one that has them; a screen includes the header of each part it
// shows, never the store's. The do-not-disturb sync and the mailbox client
// may be absent.
class StoreParts {
 public:
  virtual ~StoreParts() = default;

  virtual StudyTables& tables() = 0;
  virtual StudyEditor& editor() const = 0;
  virtual StoreSettings& settings() const = 0;
  virtual StudyFigures& figures() const = 0;
  virtual FocusControl& focus() const = 0;
  virtual FocusChoice& choice() const = 0;
  virtual FocusLengths& lengths() const = 0;
  virtual FocusTicker& ticker() const = 0;
  virtual FocusLockCalls& lockCalls() const = 0;
  virtual LockBridge& lockBridge() const = 0;
  virtual TagSwitch& tagSwitch() const = 0;
  virtual OtherDevices& devices() const = 0;
  virtual ParentMode& parentMode() const = 0;
  virtual DocFolders& folders() const = 0;
  virtual DndSync* dndSync() const = 0;
  virtual PostbusSync* postbus() const = 0;
  virtual Clock& clock() const = 0;
  virtual TimerSource& timers() const = 0;
};

}  // namespace vamsu::app
