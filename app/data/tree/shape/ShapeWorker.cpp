#include "app/data/tree/shape/ShapeWorker.h"

#include <atomic>

#include "app/core/AppPool.h"

namespace vamsu::app::tree {

ShapeWorker& ShapeWorker::instance() {
  // Never destroyed: a shape handed back late finds it still there, and
  // the pool's shut-down waits for the builds under way.
  static ShapeWorker* const worker = new ShapeWorker();
  return *worker;
}

void ShapeWorker::build(const QStringList& keys, Delivery onShape, Finish onDone) {
  const int job = nextJob_++;
  jobs_.emplace(job, Job{std::move(onShape), std::move(onDone)});
  struct Run {
    std::atomic<qsizetype> left;
    std::atomic<bool> ok = true;
  };
  auto run = std::make_shared<Run>();
  run->left = keys.size();
  ShapeWorker* self = this;  // dereferenced only on the UI thread
  QObject* home = &home_;
  const auto finished = [self, home, job, run] {
    if (AppPool::stopping()) return;
    QMetaObject::invokeMethod(home, [self, job, ok = run->ok.load()]() { self->finish(job, ok); },
                              Qt::QueuedConnection);
  };
  if (keys.isEmpty()) {
    finished();
    return;
  }
  // One task per key, so the job's shapes are built side by side on the
  // pool's threads; the job ends when its last shape is.
  for (const QString& key : keys) {
    AppPool::startInBackground([self, home, job, key, run, finished] {
      if (!AppPool::stopping() && run->ok.load()) {
        try {
          std::shared_ptr<TreeShape> shape(std::move(TreeShape::buildAll({key}).front()));
          QMetaObject::invokeMethod(
              home, [self, job, key, shape]() { self->deliver(job, key, shape); }, Qt::QueuedConnection);
        } catch (...) {
          run->ok = false;
        }
      }
      if (--run->left == 0) finished();
    });
  }
}

void ShapeWorker::deliver(int job, const QString& key, std::shared_ptr<TreeShape> shape) {
  const auto it = jobs_.find(job);
  if (it != jobs_.end() && it->second.onShape) it->second.onShape(key, std::move(shape));
}

void ShapeWorker::finish(int job, bool ok) {
  const auto it = jobs_.find(job);
  if (it == jobs_.end()) return;
  const Finish onDone = std::move(it->second.onDone);
  jobs_.erase(it);
  if (onDone) onDone(ok);
}

}  // namespace vamsu::app::tree
