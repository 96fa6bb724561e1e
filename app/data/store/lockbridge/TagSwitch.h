#pragma once

#include <QObject>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/focus/SettingsHeld.h"

namespace vamsu::app {

class FileMemory;
class LockSide;

// The one offer to touch in with a touchpoint instead of in the app: noted
// when the lock core lets a session start without a point and none is at
// hand ("zonderGeprobeerd"), answered once, and when accepted, carried out
// as soon as the touching settings are free ("metTikpuntStraks"). Every
// adopted lock state is weighed; `changed` tells an answer.
class TagSwitch : public QObject {
  Q_OBJECT

 public:
  // Whether a parent code is set: then nothing is offered.
  class ParentCode {
   public:
    virtual ~ParentCode() = default;
    virtual bool codeSet() const = 0;
  };

  TagSwitch(LockSide& lock, const SettingsHeld& held, const ParentCode& parentCode, FileMemory& memory);

  bool tagSwitchTried() const { return tried_; }
  bool tagSwitchLater() const { return later_; }
  bool tagSwitchOffer() const;
  Future<Done> answerTagSwitch(bool accept);

  // Takes the flags up from the device settings (every load).
  void recall();

 signals:
  // An answer was taken.
  void changed();

 private:
  void watch(const ZuveziState& state);
  Future<Done> apply();

  LockSide& lock_;
  const SettingsHeld& held_;
  const ParentCode& parentCode_;
  FileMemory& memory_;

  bool tried_ = false, later_ = false, busy_ = false;
};

}  // namespace vamsu::app
