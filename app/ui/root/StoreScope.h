#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "app/data/store/AppStore.h"

class QWidget;

namespace vamsu::app {

// Hands the store to every screen below the widget it is placed on (the
// root places it on itself). Asking for the store outside every scope is a
// programming error and throws std::logic_error.
class StoreScope : public QObject {
  Q_OBJECT

 public:
  StoreScope(AppStore& store, QWidget* host);

  AppStore& store() const { return *store_; }

  // The store, and `rebuild` runs on every change of the store for as long
  // as `context` lives. Asking again from the same widget replaces its
  // rebuild, so a view may ask each time it builds.
  static AppStore& of(QWidget* context, std::function<void()> rebuild);
  // The store without following it (for event handlers).
  static AppStore& read(const QWidget* context);

 private:
  static StoreScope* around(const QWidget* context);

  QPointer<AppStore> store_;
};

// The same two reads under the names screens use.
namespace StoreX {
inline AppStore& store(QWidget* context, std::function<void()> rebuild) {
  return StoreScope::of(context, std::move(rebuild));
}
inline AppStore& act(const QWidget* context) { return StoreScope::read(context); }
}  // namespace StoreX

}  // namespace vamsu::app
