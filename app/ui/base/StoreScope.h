#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <stdexcept>

#include "app/data/store/StoreParts.h"
#include "app/data/store/StudyTables.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

class QWidget;

namespace vamsu::app {

// Hands the store's parts to every screen below the widget it is placed on
// (the root places it on itself): the study's tables (`StudyTables`), the
// study's typed edits (`StudyEditor`), the device settings
// (`StoreSettings`), the figures (`StudyFigures`), the focus session
// (`FocusControl`) with its course (`FocusChoice`), lengths
// (`FocusLengths`), ticker (`FocusTicker`) and lock calls
// (`FocusLockCalls`), the lock state (`LockBridge`) with the touchpoint
// switch (`TagSwitch`), the other devices (`OtherDevices`), parent mode
// (`ParentMode`), the document folders (`DocFolders`), the do-not-disturb
// sync (`DndSync`) and the mailbox client (`PostbusSync`). This is the one
// road from a screen to a part: no part hands out another. A screen
// includes the headers of the parts it shows, and only those. Asking for a part outside every scope, or
// for one the store does not have, is a programming error and throws
// std::logic_error; `find` answers none instead.
//
// A screen builds its widgets once and follows only the signals of what it
// shows, updating those widgets in place: keyboard focus, scroll positions
// and text being typed stay where they are.
class StoreScope : public QObject {
  Q_OBJECT

 public:
  // One signal of one part: a table's (`&StudyTables::tasksChanged`), the
  // study's other state (`&StudyTables::dayChanged`, …) or another part's
  // (`&FocusControl::focusChanged`, `&StoreSettings::settingsChanged`).
  class Signal {
   public:
    template <typename Part>
    Signal(void (Part::*signal)())  // NOLINT: a list of them reads as a list of signals
        : link_([signal](const StoreScope& scope, QObject* receiver, const std::function<void()>& update) {
            QObject::connect(&scope.part<Part>(), signal, receiver, update);
          }) {}

   private:
    friend class StoreScope;
    std::function<void(const StoreScope&, QObject*, const std::function<void()>&)> link_;
  };

  StoreScope(StoreParts& parts, QWidget* host);
  ~StoreScope() override;

  // The part of that kind (one of the classes above).
  template <typename Part>
  Part& part() const {
    if (Part* found = partOf<Part>()) return *found;
    throw std::logic_error("The store has no such part");
  }

  // `update` runs on each of `changes` for as long as `context` lives (the
  // widget is the receiver, so its death ends the link). Each call adds a
  // link: a widget follows once, when it is built, and fills itself then.
  static void follow(QWidget* context, std::initializer_list<Signal> changes, std::function<void()> update);
  // The study's tables without following them (for event handlers).
  static StudyTables& read(const QWidget* context);
  // A part without following it.
  template <typename Part>
  static Part& read(const QWidget* context) {
    return around(context)->part<Part>();
  }
  // The study's tables, or a part, when the widget is under a scope and the
  // store has that part, else none (kit widgets that also live outside the
  // app).
  static StudyTables* find(const QWidget* context);
  template <typename Part>
  static Part* find(const QWidget* context) {
    const StoreScope* scope = search(context);
    return scope ? scope->partOf<Part>() : nullptr;
  }
  // The store's injected clock and timers, which screens take their time
  // from and start their timers on.
  static Clock& clock(const QWidget* context);
  static TimerSource& timers(const QWidget* context);
  // The timers and the clock of the scope around `context`, else the
  // system's (kit widgets that also live outside the app).
  static TimerSource& timersOr(const QWidget* context);
  static Clock& clockOr(const QWidget* context);

 private:
  // The part of that kind, none when the store has none.
  template <typename Part>
  Part* partOf() const;

  static const StoreScope* around(const QWidget* context);
  static const StoreScope* search(const QWidget* context);

  QWidget* host_;
  StoreParts* parts_;
  // The store's tables, which live as long as the store: a scope whose
  // store is gone answers nothing.
  QPointer<StudyTables> tables_;
};

template <>
StudyTables* StoreScope::partOf<StudyTables>() const;
template <>
StudyEditor* StoreScope::partOf<StudyEditor>() const;
template <>
StoreSettings* StoreScope::partOf<StoreSettings>() const;
template <>
StudyFigures* StoreScope::partOf<StudyFigures>() const;
template <>
FocusControl* StoreScope::partOf<FocusControl>() const;
template <>
FocusChoice* StoreScope::partOf<FocusChoice>() const;
template <>
FocusLengths* StoreScope::partOf<FocusLengths>() const;
template <>
FocusTicker* StoreScope::partOf<FocusTicker>() const;
template <>
FocusLockCalls* StoreScope::partOf<FocusLockCalls>() const;
template <>
LockBridge* StoreScope::partOf<LockBridge>() const;
template <>
TagSwitch* StoreScope::partOf<TagSwitch>() const;
template <>
OtherDevices* StoreScope::partOf<OtherDevices>() const;
template <>
ParentMode* StoreScope::partOf<ParentMode>() const;
template <>
DocFolders* StoreScope::partOf<DocFolders>() const;
template <>
DndSync* StoreScope::partOf<DndSync>() const;
template <>
PostbusSync* StoreScope::partOf<PostbusSync>() const;

}  // namespace vamsu::app
