#include "app/data/tree/shape/ShapeWorker.h"

#include <QCoreApplication>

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

ShapeWorker::ShapeWorker() : inThread_(new QObject), stopping_(std::make_shared<std::atomic<bool>>(false)) {
  thread_.setObjectName(QStringLiteral("tree shapes"));
  inThread_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
}

ShapeWorker::~ShapeWorker() {
  // A job under way stops after the shape it is building.
  stopping_->store(true);
  thread_.quit();
  thread_.wait();
  delete inThread_;
}

void ShapeWorker::build(const QStringList& keys, Delivery onShape, Finish onDone) {
  const int job = nextJob_++;
  jobs_.emplace(job, Job{std::move(onShape), std::move(onDone)});
  ShapeWorker* self = this;  // dereferenced only on the UI thread
  QObject* home = &home_;
  auto stopping = stopping_;
  QMetaObject::invokeMethod(
      inThread_,
      [keys, job, self, home, stopping]() {
        bool ok = true;
        try {
          for (const QString& key : keys) {
            if (stopping->load()) return;
            std::shared_ptr<TreeShape> shape(std::move(TreeShape::buildAll({key}).front()));
            QMetaObject::invokeMethod(
                home, [self, job, key, shape]() { self->deliver(job, key, shape); }, Qt::QueuedConnection);
          }
        } catch (...) {
          ok = false;
        }
        QMetaObject::invokeMethod(home, [self, job, ok]() { self->finish(job, ok); }, Qt::QueuedConnection);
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
