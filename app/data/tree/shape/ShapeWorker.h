#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

// Builds tree shapes ahead of time on the app's pool (`AppPool`), side by
// side. A job is a list of keys; each shape is handed back to the UI thread
// (queued) as soon as it is built, so the first frame never waits for a
// shape the pool already has. The pool's threads get nothing but the keys
// and hand back nothing but finished shapes; the callers' callbacks stay on
// the UI thread.
class ShapeWorker {
 public:
  using Delivery = std::function<void(const QString& key, std::shared_ptr<TreeShape> shape)>;
  using Finish = std::function<void(bool ok)>;

  // Made on first use on the UI thread and kept for the run.
  static ShapeWorker& instance();

  // Both callbacks run on the UI thread: `onShape` once per key built, then
  // `onDone` (false when building failed). Once the pool is shutting down,
  // a job stops after the shapes under way and calls back nothing more.
  void build(const QStringList& keys, Delivery onShape, Finish onDone);

 private:
  struct Job {
    Delivery onShape;
    Finish onDone;
  };

  ShapeWorker() = default;
  void deliver(int job, const QString& key, std::shared_ptr<TreeShape> shape);
  void finish(int job, bool ok);

  QObject home_;             // lives on the UI thread and receives the results
  std::map<int, Job> jobs_;  // UI thread only
  int nextJob_ = 0;
};

}  // namespace vamsu::app::tree
