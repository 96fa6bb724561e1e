#include "app/data/study/LocalBackend.h"

#include "app/data/study/BackendHelpers.h"

// Document files go straight to the current storage's document folder.
namespace vamsu::app {

Future<QUrl> LocalBackend::fileUrl(const QString& path) {
  try {
    return ready(storage_->fileUrl(path));
  } catch (...) {
    return Future<QUrl>::failed(std::current_exception());
  }
}

Future<Done> LocalBackend::uploadFile(const QString& path, const QByteArray& bytes) {
  return storage_->saveFile(path, bytes);
}

Future<Done> LocalBackend::removeFile(const QString& path) { return storage_->removeFile(path); }

}  // namespace vamsu::app
