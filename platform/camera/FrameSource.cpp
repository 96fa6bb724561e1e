/*
 * Chooses between a recording and the real camera; an unset and an empty VAMSU_CAMERA count alike,
 * and a named folder without pictures reports no device instead of falling back.
 */
#include "platform/camera/FrameSource.h"

#include "platform/camera/FolderFrameSource.h"
#include "platform/camera/QtCameraSource.h"
#include "platform/time/MonotonicClock.h"

namespace vamsu::camera {

std::unique_ptr<FrameSource> defaultFrameSource(const QProcessEnvironment& env) {
  const QString folder = env.value(QStringLiteral("VAMSU_CAMERA"));
  if (!folder.isEmpty()) {
    return std::make_unique<FolderFrameSource>(folder, FolderFrameSource::Lighting::screen,
                                               MonotonicClock::system());
  }
  return std::make_unique<QtCameraSource>();
}

}  // namespace vamsu::camera
