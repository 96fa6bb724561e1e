#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>

#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/settings/StoreSettings.h"

class QWidget;

namespace vamsu {
class Clock;
class TimerSource;
}  // namespace vamsu

namespace vamsu::app {

class AppStore;
class StudyTables;
class StudyEditor;
class StoreSettings;
class StudyFigures;
class FocusControl;
class FocusChoice;
class FocusTicker;
class FocusLockCalls;
class LockBridge;
class DocFolders;
class OtherDevices;
class ParentMode;

// Hands the store's parts to every screen below the widget it is placed on
// (the root places it on itself): the study's tables (`StudyTables`; the
// whole `AppStore` for the root and its load), the study's typed edits
// (`StudyEditor`), the device settings (`StoreSettings`), the
// figures (`StudyFigures`), the focus session (`FocusControl`), the lock
// state (`LockBridge`) and the other devices (`OtherDevices`). A screen
// includes the headers of the parts it shows, and only those. Asking for a
// part outside every scope is a programming error and throws
// std::logic_error.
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

  StoreScope(AppStore& store, QWidget* host);

  // The part of that kind (one of the classes above).
  template <typename Part>
  Part& part() const;

  // `update` runs on each of `changes` for as long as `context` lives (the
  // widget is the receiver, so its death ends the link). Each call adds a
  // link: a widget follows once, when it is built, and fills itself then.
  static void follow(QWidget* context, std::initializer_list<Signal> changes, std::function<void()> update);
  // The study's tables without following them (for event handlers).
  static AppStore& read(const QWidget* context);
  // A part without following it.
  template <typename Part>
  static Part& read(const QWidget* context) {
    return around(context)->part<Part>();
  }
  // The study, or a part, when the widget is under a scope, else none (kit
  // widgets that also live outside the app).
  static AppStore* find(const QWidget* context);
  template <typename Part>
  static Part* find(const QWidget* context) {
    const StoreScope* scope = search(context);
    return scope ? &scope->part<Part>() : nullptr;
  }
  // The store's injected clock and timers, which screens take their time
  // from and start their timers on.
  static Clock& clock(const QWidget* context);
  static TimerSource& timers(const QWidget* context);
  // The timers of the scope around `context`, else the system's.
  static TimerSource& timersOr(const QWidget* context);

 private:
  static const StoreScope* around(const QWidget* context);
  static const StoreScope* search(const QWidget* context);

  QPointer<AppStore> store_;
};

template <>
AppStore& StoreScope::part<AppStore>() const;
template <>
StudyTables& StoreScope::part<StudyTables>() const;
template <>
StudyEditor& StoreScope::part<StudyEditor>() const;
template <>
StoreSettings& StoreScope::part<StoreSettings>() const;
template <>
StudyFigures& StoreScope::part<StudyFigures>() const;
template <>
FocusControl& StoreScope::part<FocusControl>() const;
template <>
FocusChoice& StoreScope::part<FocusChoice>() const;
template <>
FocusTicker& StoreScope::part<FocusTicker>() const;
template <>
FocusLockCalls& StoreScope::part<FocusLockCalls>() const;
template <>
LockBridge& StoreScope::part<LockBridge>() const;
template <>
OtherDevices& StoreScope::part<OtherDevices>() const;
template <>
ParentMode& StoreScope::part<ParentMode>() const;
template <>
DocFolders& StoreScope::part<DocFolders>() const;

}  // namespace vamsu::app
