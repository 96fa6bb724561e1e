#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

// The one background thread that builds tree shapes ahead of time. A job is a
// list of keys; each shape is handed back to the UI thread (queued) as soon as
// it is built, so the first frame never waits for a shape the worker already
// has. The worker thread gets nothing but the keys and hands back nothing but
// finished shapes; the callers' callbacks stay on the UI thread.
class ShapeWorker {
 public:
  using Delivery = std::function<void(const QString& key, std::shared_ptr<TreeShape> shape)>;
  using Finish = std::function<void(bool ok)>;

  // Created on first use on the UI thread; stopped and joined when the
  // application object goes away.
  static ShapeWorker& instance();

  // Both callbacks run on the UI thread: `onShape` once per key built, then
  // `onDone` (false when building failed).
  void build(const QStringList& keys, Delivery onShape, Finish onDone);

  ~ShapeWorker();

 private:
  struct Job {
    Delivery onShape;
    Finish onDone;
  };

  ShapeWorker();
  static void shutdown();
  void deliver(int job, const QString& key, std::shared_ptr<TreeShape> shape);
  void finish(int job, bool ok);

  QThread thread_;
  QObject* inThread_;  // lives on the worker thread
  QObject home_;       // lives on the UI thread and receives the results
  std::unique_ptr<QThreadPool> pool_;
  std::shared_ptr<std::atomic<bool>> stopping_;
  std::map<int, Job> jobs_;  // UI thread only
  int nextJob_ = 0;
};

}  // namespace vamsu::app::tree
