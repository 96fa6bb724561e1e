/*
 * Finds the store for a widget by climbing its parent chain and looking, at each level, for a
 * scope among that widget's direct children. The nearest scope with a live store wins; one whose
 * store is gone is passed over for an outer one. Reading and following throw when the climb ends
 * empty, while find answers null.
 */
#include "app/ui/root/StoreScope.h"

#include <QWidget>

#include <stdexcept>

#include "app/data/store/AppStore.h"

namespace vamsu::app {

StoreScope::StoreScope(AppStore& store, QWidget* host) : QObject(host), store_(&store) {
  setObjectName(QStringLiteral("storeScope"));
}

StoreScope* StoreScope::around(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* scope = w->findChild<StoreScope*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (scope->store_) return scope;
    }
  }
  throw std::logic_error("The store was asked for outside every StoreScope");
}

AppStore* StoreScope::find(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* scope = w->findChild<StoreScope*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (scope->store_) return scope->store_;
    }
  }
  return nullptr;
}

AppStore& StoreScope::read(const QWidget* context) { return *around(context)->store_; }

AppStore& StoreScope::follow(QWidget* context, std::initializer_list<Signal> changes,
                             std::function<void()> update) {
  // Throws before the first connection is made, so a failed call leaves no links behind.
  AppStore& store = read(context);
  for (const Signal signal : changes) QObject::connect(&store, signal, context, update);
  return store;
}

}  // namespace vamsu::app
