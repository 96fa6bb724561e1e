#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>

#include "app/data/store/AppStore.h"

class QWidget;

namespace vamsu::app {

// Hands the store to every screen below the widget it is placed on (the
// root places it on itself). Asking for the store outside every scope is a
// programming error and throws std::logic_error.
//
// A screen builds its widgets once and follows only the store's signals of
// what it shows, updating those widgets in place: keyboard focus, scroll
// positions and text being typed stay where they are.
class StoreScope : public QObject {
  Q_OBJECT

 public:
  // One of the store's signals: a table's (`&AppStore::tasksChanged`) or
  // one of its other state (`&AppStore::loadedChanged`, `dayChanged`, …).
  using Signal = void (AppStore::*)();

  StoreScope(AppStore& store, QWidget* host);

  AppStore& store() const { return *store_; }

  // The store; `update` runs on each of `changes` for as long as `context`
  // lives (the widget is the receiver, so its death ends the link). Each
  // call adds a link: a widget follows once, when it is built, and fills
  // itself then.
  static AppStore& follow(QWidget* context, std::initializer_list<Signal> changes,
                          std::function<void()> update);
  // The store without following it (for event handlers).
  static AppStore& read(const QWidget* context);
  // The store when the widget is under a scope, else none (kit widgets that
  // also live outside the app: their timers).
  static AppStore* find(const QWidget* context);

 private:
  static StoreScope* around(const QWidget* context);

  QPointer<AppStore> store_;
};

// The same two reads under the names screens use.
namespace StoreX {
inline AppStore& store(QWidget* context, std::initializer_list<StoreScope::Signal> changes,
                       std::function<void()> update) {
  return StoreScope::follow(context, changes, std::move(update));
}
inline AppStore& act(const QWidget* context) { return StoreScope::read(context); }
}  // namespace StoreX

}  // namespace vamsu::app
