#include "app/data/tree/shape/ShapeCache.h"

#include <QCoreApplication>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/tree/shape/ShapeWorker.h"

namespace vamsu::app::tree {

const TreeShape* ShapeCache::find(const QString& key) const {
  const auto it = shapes_.find(key);
  return it == shapes_.end() ? nullptr : it->second.get();
}

const TreeShape& ShapeCache::keep(const QString& key, std::shared_ptr<TreeShape> shape) {
  const auto [it, added] = shapes_.try_emplace(key, std::move(shape));
  const TreeShape& kept = *it->second;
  tell(key);
  return kept;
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

void ShapeCache::release(const QString& key) {
  coming_.remove(key);
  tell(key);
}

void ShapeCache::await(const QString& key, QObject& receiver, std::function<void()> then) {
  // Posted to the receiver, and only while it lives.
  waiting_.emplace(key, bound(&receiver, [&receiver, then = std::move(then)]() mutable {
                     QMetaObject::invokeMethod(&receiver, std::move(then), Qt::QueuedConnection);
                   }));
}

void ShapeCache::tell(const QString& key) {
  const auto [from, to] = waiting_.equal_range(key);
  if (from == to) return;
  std::vector<std::function<void()>> told;
  for (auto it = from; it != to; ++it) told.push_back(std::move(it->second));
  waiting_.erase(from, to);
  // After the cache is whole again: a waiter may ask it for more.
  for (std::function<void()>& then : told) then();
}

ShapeCache& sharedShapeCache() {
  static ShapeCache cache;
  return cache;
}

const TreeShape& TreeShape::of(const QString& key) {
  ShapeCache& cache = sharedShapeCache();
  if (const TreeShape* shape = cache.find(key)) return *shape;
  return cache.keep(key, std::shared_ptr<TreeShape>(new TreeShape(key)));
}

bool TreeShape::ready(const QString& key) {
  return underTest() || !QCoreApplication::instance() || sharedShapeCache().find(key);
}

void TreeShape::whenReady(const QString& key, QObject& receiver, std::function<void()> then) {
  ShapeCache& cache = sharedShapeCache();
  if (ready(key)) {
    QMetaObject::invokeMethod(&receiver, std::move(then), Qt::QueuedConnection);
    return;
  }
  cache.await(key, receiver, std::move(then));
  if (!cache.underWay(key)) prepare({key});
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
  // Bound to the receiver when the worker is done, and posted to it, so a
  // receiver destroyed after that drops the call too.
  auto finish = bound(&receiver, [&receiver, done = std::move(done)](bool ok) {
    if (done) QMetaObject::invokeMethod(&receiver, [done, ok]() { done(ok); }, Qt::QueuedConnection);
  });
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
      [missing, finish](bool ok) mutable {
        ShapeCache& cache = sharedShapeCache();
        for (const QString& key : missing) cache.release(key);
        finish(ok);
      });
}

}  // namespace vamsu::app::tree
