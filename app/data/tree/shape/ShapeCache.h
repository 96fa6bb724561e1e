#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

// The shapes of one run by key, and the keys whose shapes are being built in
// the background. Touched on the UI thread only; the background worker never
// sees it.
class ShapeCache {
 public:
  const TreeShape* find(const QString& key) const;
  // Stores a shape unless the key already has one (the first one stored
  // wins); returns the shape that is kept.
  const TreeShape& keep(const QString& key, std::shared_ptr<TreeShape> shape);

  // The keys, in order and each once, that are neither cached nor under way;
  // they are marked as under way.
  QStringList claim(const QStringList& keys);
  // No longer under way; who waits for a key that has no shape then is
  // told all the same (its shape is built on first use).
  void release(const QString& key);
  bool underWay(const QString& key) const { return coming_.contains(key); }
  // Runs `then` once the key is cached or no longer under way, while
  // `receiver` lives.
  void await(const QString& key, QObject& receiver, std::function<void()> then);

 private:
  void tell(const QString& key);

  std::map<QString, std::shared_ptr<TreeShape>> shapes_;
  QSet<QString> coming_;
  std::multimap<QString, std::function<void()>> waiting_;
};

// The cache behind `TreeShape::of` and `TreeShape::prepare`, for the whole run.
ShapeCache& sharedShapeCache();

}  // namespace vamsu::app::tree
