#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

#include "app/core/AppPool.h"
#include "app/data/device/FileMemory.h"
#include "app/data/device/ThemeSetting.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/root/VamsuApp.h"
#include "platform/files/FileSystem.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"

namespace vamsu::bench {

// 10 June 2024, 14:07:43.611 in Amsterdam: no whole second, far from midnight.
inline constexpr std::int64_t kStartMicros = 1'718'021'263'611'000;

// Lets the thread pool and the posted events finish.
inline void turn() {
  app::AppPool::threads().waitForDone();
  QCoreApplication::processEvents();
}

// The real root (store, backend with its watch, lifecycle, day watch, first
// screen) over a study folder of real files holding `study`, shown at
// `size`, on the fake `time` (start it at `kStartMicros`). Its timers are
// `timers` (which may wrap `time` to count them), else the time itself; the
// backend's are `backendTimers`, else the same.
class LiveRoot {
 public:
  LiveRoot(const QByteArray& study, QSize size, testing::FakeTime& time, TimerSource* timers = nullptr,
           TimerSource* backendTimers = nullptr)
      : time(time) {
    QFile file(dir.filePath("vamsu.json"));
    file.open(QIODevice::WriteOnly);
    file.write(study);
    file.close();
    TimerSource& rootTimers = timers ? *timers : time;
    app::BackendServices services;
    services.files = &FileSystem::real();
    services.clock = &time;
    services.timers = backendTimers ? backendTimers : &rootTimers;
    services.nudge = &app::DownloadNudge::processWide();
    services.dataFolder = dir.path();
    services.support = dir.path();
    services.cloudAllowed = false;
    auto opening = app::LocalBackend::open(services);
    for (int i = 0; i < 2000 && !opening.isDone(); ++i) turn();
    backend = opening.value();
    app::RootServices root;
    root.clock = &time;
    root.timers = &rootTimers;
    root.sleep = &sleep;
    root.languages = [] { return QStringList{QStringLiteral("nl")}; };
    app = std::make_unique<app::VamsuApp>(
        backend, memory, std::nullopt,
        std::make_unique<app::ThemeSetting>(app::ThemeChoice::Light, std::nullopt, &memory), nullptr, root);
    app->resize(size);
    app->show();
    for (int i = 0; i < 50; ++i) turn();
  }

  ~LiveRoot() {
    app.reset();
    for (int i = 0; i < 20; ++i) turn();
  }

  app::AppStore& store() const { return app->store(); }

  // Starts an app-only session on the course and lets it settle.
  void startFocus(const QString& courseId) {
    auto started = store().focus().startFocus(courseId);
    for (int i = 0; i < 2000 && !started.isDone(); ++i) turn();
    if (!store().focus().ownSession()) std::abort();
  }

  // Moves the clock in steps of `step`, turning after each.
  void run(std::chrono::milliseconds total, std::chrono::milliseconds step) {
    for (auto at = std::chrono::milliseconds(0); at < total; at += step) {
      time.advance(step);
      turn();
    }
  }

  testing::FakeTime& time;
  QTemporaryDir dir;
  testing::FakeSleepClock sleep;
  app::FileMemory memory{[path = dir.path()] { return path; }};
  std::shared_ptr<app::LocalBackend> backend;
  std::unique_ptr<app::VamsuApp> app;
};

}  // namespace vamsu::bench
