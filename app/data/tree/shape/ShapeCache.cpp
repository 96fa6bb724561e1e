#include "app/data/tree/shape/ShapeCache.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/core/RunModes.h"
#include "app/data/tree/shape/ShapeWorker.h"

namespace vamsu::app::tree {

const TreeShape* ShapeCache::find(const QString& key) const {
  const auto it = shapes_.find(key);
  return it == shapes_.end() ? nullptr : it->second.get();
}

const TreeShape& ShapeCache::keep(const QString& key, std::shared_ptr<TreeShape> shape) {
  const auto [it, added] = shapes_.try_emplace(key, std::move(shape));
  return *it->second;
}

QStringList ShapeCache::claim(const QStringList& keys) {
  QStringList missing;
  for (const QString& key : keys) {
    if (shapes_.count(key) || coming_.contains(key)) continue;
    coming_.insert(key);
    missing.append(key);
  }
  return missing;
}

void ShapeCache::release(const QString& key) { coming_.remove(key); }

ShapeCache& sharedShapeCache() {
  static ShapeCache cache;
  return cache;
}

const TreeShape& TreeShape::of(const QString& key) {
  ShapeCache& cache = sharedShapeCache();
  if (const TreeShape* shape = cache.find(key)) return *shape;
  return cache.keep(key, std::shared_ptr<TreeShape>(new TreeShape(key)));
}

void TreeShape::prepare(const QStringList& keys) {
  QObject nobody;
  prepare(keys, nobody, {});
}

void TreeShape::prepare(const QStringList& keys, QObject& receiver, std::function<void(bool ok)> done) {
  if (!QCoreApplication::instance()) {
    // No event loop to hand shapes back on: they are built on first use.
    if (done) done(true);
    return;
  }
  // Checked on the UI thread when the worker is done; posted to the
  // receiver itself, so a receiver destroyed after that drops the call too.
  auto finish = [guard = QPointer<QObject>(&receiver), done = std::move(done)](bool ok) {
    if (guard && done) QMetaObject::invokeMethod(guard.data(), [done, ok]() { done(ok); }, Qt::QueuedConnection);
  };
  if (underTest()) {
    finish(true);
    return;
  }
  const QStringList missing = sharedShapeCache().claim(keys);
  if (missing.isEmpty()) {
    finish(true);
    return;
  }
  ShapeWorker::instance().build(
      missing,
      [](const QString& key, std::shared_ptr<TreeShape> shape) {
        // A shape that `of` built meanwhile on the UI thread stays.
        ShapeCache& cache = sharedShapeCache();
        cache.keep(key, std::move(shape));
        cache.release(key);
      },
      [missing, finish](bool ok) {
        ShapeCache& cache = sharedShapeCache();
        for (const QString& key : missing) cache.release(key);
        finish(ok);
      });
}

}  // namespace vamsu::app::tree
