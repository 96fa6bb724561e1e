#pragma once

#include <QObject>

#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/focus/SettingsHeld.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class LockSide;

// How long a focus session runs: the countdown's standard length, a length
// for one session only, and the block length, kept in the device settings
// ("aftellen", "aftellenEenmalig", "bloklengte") and told to the lock core
// when it is in use. While the touching settings are held none of them
// changes. `lengthsChanged` tells a change of a length or of the countdown.
class FocusLengths : public QObject {
  Q_OBJECT

 public:
  FocusLengths(LockSide& lock, const SettingsHeld& held, FileMemory& memory, Clock& clock);
  ~FocusLengths() override;

  bool focusCountsDown() const;
  int focusCountdownMinutes() const;
  // The timer-setting writes (mode and length) under way, one after another.
  Future<Done> settingsWrites() const { return settingsChain_; }
  Future<Done> setFocusMode(bool countdown, std::optional<int> minutes = std::nullopt);
  Future<Done> setFocusSessionMinutes(int minutes);
  Future<Done> setFocusLength(int minutes);
  int countdownMinutes() const { return countdownMinutes_; }
  int blockMinutes() const { return blockMinutes_; }
  const std::optional<Moment>& oneOffAt() const { return oneOffAt_; }
  bool oneOffUsed() const { return oneOffUsed_; }

  // -- what the lock state brings --
  // After a refresh read a state: a countdown longer than the longest is
  // set back to it while no session runs.
  void lockStateRead();
  // The finished lock sessions of a refresh: the first that started with a
  // one-off length used it.
  void lockSessionsRead(const std::vector<ZuveziSession>& sessions);

  // Takes the lengths up from the device settings, once per store.
  void recall();
  void dispose() { disposed_ = true; }

 signals:
  // A length or the countdown changed.
  void lengthsChanged();

 private:
  // A state was taken: the one-off length it ends and the block length it
  // carries.
  void lockStateTaken(const ZuveziState& state);
  Future<Done> setFocusModeNow(bool countdown, std::optional<int> minutes, bool once);
  void setBlock(int minutes);
  void writeOneOff();
  void watchOneOff(const ZuveziState& state);
  bool held() const { return held_.tapSettingsHeld(); }
  Moment now() const;

  LockSide& lock_;
  const SettingsHeld& held_;
  FileMemory& memory_;
  Clock& clock_;
  bool disposed_ = false;

  int countdownMinutes_ = 45;
  std::optional<Moment> oneOffAt_;
  bool oneOffUsed_ = false;
  int blockMinutes_ = 0;
  Future<Done> settingsChain_ = done();
};

}  // namespace vamsu::app
