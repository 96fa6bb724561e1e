#include "app/data/tree/shape/ShapeWorker.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>

namespace vamsu::app::tree {
namespace {

ShapeWorker* theWorker = nullptr;

}  // namespace

ShapeWorker& ShapeWorker::instance() {
  if (!theWorker) {
    theWorker = new ShapeWorker();
    // Runs while the application object is being destroyed, before static
    // destruction: the thread must not outlive it.
    qAddPostRoutine(&ShapeWorker::shutdown);
  }
  return *theWorker;
}

void ShapeWorker::shutdown() {
  delete theWorker;
  theWorker = nullptr;
}

ShapeWorker::ShapeWorker()
    : inThread_(new QObject), pool_(std::make_unique<QThreadPool>()), stopping_(std::make_shared<std::atomic<bool>>(false)) {
  thread_.setObjectName(QStringLiteral("tree shapes"));
  inThread_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
  // The shapes of one job are built side by side, leaving a core to the UI
  // thread; the job's own thread takes a share too.
  pool_->setMaxThreadCount(std::max(0, QThread::idealThreadCount() - 2));
  pool_->setThreadPriority(QThread::LowPriority);
}

ShapeWorker::~ShapeWorker() {
  // A job under way stops after the shape it is building.
  stopping_->store(true);
  thread_.quit();
  thread_.wait();
  pool_->waitForDone();
  delete inThread_;
}

void ShapeWorker::build(const QStringList& keys, Delivery onShape, Finish onDone) {
  const int job = nextJob_++;
  jobs_.emplace(job, Job{std::move(onShape), std::move(onDone)});
  ShapeWorker* self = this;  // dereferenced only on the UI thread
  QObject* home = &home_;
  auto stopping = stopping_;
  QThreadPool* pool = pool_.get();
  QMetaObject::invokeMethod(
      inThread_,
      [keys, job, self, home, stopping, pool]() {
        std::atomic<bool> ok = true;
        const auto one = [&](const QString& key) {
          if (stopping->load() || !ok.load()) return;
          try {
            std::shared_ptr<TreeShape> shape(std::move(TreeShape::buildAll({key}).front()));
            QMetaObject::invokeMethod(
                home, [self, job, key, shape]() { self->deliver(job, key, shape); }, Qt::QueuedConnection);
          } catch (...) {
            ok = false;
          }
        };
        QStringList each = keys;
        if (pool->maxThreadCount() > 0) {
          QtConcurrent::blockingMap(pool, each, one);
        } else {
          for (const QString& key : each) one(key);
        }
        if (stopping->load()) return;
        QMetaObject::invokeMethod(home, [self, job, ok = ok.load()]() { self->finish(job, ok); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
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
