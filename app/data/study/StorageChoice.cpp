/*
 * Chooses where the study is kept on this device and opens it there. openStorage looks for a
 * marker in the support folder, asks the cloud host for its container only when the marker is
 * found, and otherwise, or when no container comes back, opens the device's own folder. What it
 * works with comes in through BackendServices.
 */
#include "app/data/study/StorageChoice.h"

#include "app/data/study/BackendHelpers.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/FileStorage.h"
#include "platform/files/FileSystem.h"
#include "platform/paths/AppPaths.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

BackendServices BackendServices::standard() {
  BackendServices s;
  s.files = &FileSystem::real();
  s.clock = &Clock::system();
  s.timers = &TimerSource::system();
  s.host = channelCloudHost();
  s.nudge = &DownloadNudge::processWide();
  const QString demo = qEnvironmentVariable("VAMSU_DATA");
  s.support = AppPaths::applicationSupport();
  s.cloudAllowed = demo.isEmpty();
  s.offThread = true;
  // With VAMSU_DATA set, the study moves to that folder while the support folder stays the usual
  // one; cloudOn then stops before it looks for the marker there.
  s.dataFolder = demo.isEmpty() ? s.support : demo;
  return s;
}

std::shared_ptr<VamsuStorage> openOwnStorage(const BackendServices& services) {
  return FileStorage::own(services.dataFolder, *services.files, *services.clock, services.offThread);
}

Future<std::shared_ptr<CloudStudy>> platformCloudStudy(const BackendServices& services) {
  if (!services.cloudAllowed || !services.host) {
    return Future<std::shared_ptr<CloudStudy>>::ready(nullptr);
  }
  // The services are captured by value, as the answer may come after the caller's struct is gone;
  // what their plain pointers point to must still outlive it.
  return services.host->container().then([services](const std::optional<QString>& folder) {
    if (!folder || folder->isEmpty()) return std::shared_ptr<CloudStudy>();
    return std::make_shared<CloudStudy>(*folder, services.support, services.host, *services.files,
                                        *services.clock, *services.nudge, services.offThread);
  });
}

namespace {

bool cloudOn(const BackendServices& services) {
  if (!services.cloudAllowed) return false;
  try {
    return services.files->status(services.support + QLatin1Char('/') +
                                  QString::fromLatin1(CloudStudy::kMarker))
        .has_value();
  } catch (const std::exception&) {
    // A marker that cannot be checked counts as absent, so that the app opens its own storage
    // instead of failing.
    return false;
  }
}

}  // namespace

Future<std::shared_ptr<VamsuStorage>> openStorage(const BackendServices& services) {
  if (!cloudOn(services)) return ready(openOwnStorage(services));
  return platformCloudStudy(services).then([services](const std::shared_ptr<CloudStudy>& cloud) {
    return cloud ? cloud->storage() : openOwnStorage(services);
  });
}

}  // namespace vamsu::app
