#include "app/ui/root/StoreScope.h"

#include <QWidget>

#include <stdexcept>

#include "app/data/store/AppStore.h"

namespace vamsu::app {
namespace {

// The one link from a view to the store's changes; a child of the view, so
// it goes with it.
class StoreDependency : public QObject {
 public:
  static constexpr const char* kName = "storeDependency";

  StoreDependency(AppStore& store, QObject* view) : QObject(view) {
    setObjectName(QLatin1String(kName));
    connect(&store, &AppStore::changed, this, [this] {
      if (rebuild) rebuild();
    });
  }

  std::function<void()> rebuild;
};

}  // namespace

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

AppStore& StoreScope::read(const QWidget* context) { return *around(context)->store_; }

AppStore& StoreScope::of(QWidget* context, std::function<void()> rebuild) {
  AppStore& store = read(context);
  auto* dependency = dynamic_cast<StoreDependency*>(context->findChild<QObject*>(
      QLatin1String(StoreDependency::kName), Qt::FindDirectChildrenOnly));
  if (!dependency) dependency = new StoreDependency(store, context);
  dependency->rebuild = std::move(rebuild);
  return store;
}

}  // namespace vamsu::app
