#pragma once

#include <QString>

#include <memory>

#include "app/core/Future.h"

namespace vamsu {
class Clock;
class FileSystem;
class TimerSource;
}  // namespace vamsu

namespace vamsu::app {

class CloudHost;
class CloudStudy;
class DownloadNudge;
class VamsuStorage;

// What the backend needs of the machine: files, time, the executable's
// cloud channel, and where the study may live.
struct BackendServices {
  FileSystem* files = nullptr;
  Clock* clock = nullptr;
  TimerSource* timers = nullptr;
  std::shared_ptr<CloudHost> host;
  DownloadNudge* nudge = nullptr;
  QString dataFolder;  // this device's study folder
  QString support;     // the marker and the kept copies
  bool cloudAllowed = true;
  // The study's reads, parses, encodes, writes and backups on a pool
  // thread, so that the UI thread never waits for the disk; without it they
  // run in the call, as tests with injected files and time want.
  bool offThread = false;

  // The process's own: VAMSU_DATA (without the cloud) when set and not
  // empty, else Application Support and the cloud folder.
  static BackendServices standard();
};

// This device's storage, or the cloud study's when the study lives there.
Future<std::shared_ptr<VamsuStorage>> openStorage(const BackendServices& services);
std::shared_ptr<VamsuStorage> openOwnStorage(const BackendServices& services);
// The cloud study, or none without a cloud folder.
Future<std::shared_ptr<CloudStudy>> platformCloudStudy(const BackendServices& services);

}  // namespace vamsu::app
