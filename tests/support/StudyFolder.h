#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/AppPool.h"
#include "tests/support/FakeTime.h"
#include "app/core/Future.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyJson.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"

namespace vamsu::testing {

// One turn: the rows being read on pool threads are ready, and what they
// posted back runs.
inline void turn() {
  app::AppPool::threads().waitForDone();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}

// Lets posted steps, signals and row reads run, without waiting for any
// clock.
inline void spin(int rounds = 50) {
  for (int i = 0; i < rounds; ++i) turn();
}

template <typename T>
bool finish(const app::Future<T>& f) {
  for (int i = 0; i < 2000 && !f.isDone(); ++i) turn();
  return f.isDone();
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A study file's text with these tables.
inline QByteArray studyText(const Json& tables) {
  return QByteArray::fromStdString(app::encodeJson(Json{{"version", 1}, {"tables", tables}}, 2));
}

// A study folder on disk with a backend on it, driven by fake time. The
// backend is made directly, without the 2 s watch, so a test that moves the
// clock by days sees only its own timers.
class StudyFolder {
 public:
  StudyFolder() {
    services.files = &FileSystem::real();
    services.clock = &time;
    services.timers = &time;
    services.dataFolder = dir.path();
    services.support = dir.path();
    services.cloudAllowed = false;
  }

  QString studyFile() const { return dir.filePath("vamsu.json"); }
  void write(const Json& tables) const { writeBytes(studyFile(), studyText(tables)); }
  Json stored() const { return Json::parse(readBytes(studyFile()).toStdString())["tables"]; }

  // A backend that has read the folder (or failed to, with its read error).
  std::shared_ptr<app::LocalBackend> openBackend() {
    auto backend = std::make_shared<app::LocalBackend>(services, app::openOwnStorage(services));
    EXPECT_TRUE(finish(backend->load()));
    spin();
    return backend;
  }

  QTemporaryDir dir;
  FakeTime time{1'718'000'000'000'000};  // Monday 2024-06-10, 08:13 in Amsterdam
  app::BackendServices services;
};

}  // namespace vamsu::testing
