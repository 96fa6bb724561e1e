#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/data/AppError.h"
#include "app/data/study/CloudStudy.h"
#include "app/core/Future.h"

namespace vamsu::testing {

// Lets queued steps, posted signals and host replies run, without waiting
// for any clock.
inline void spin(int rounds = 50) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

template <typename T>
bool finish(const app::Future<T>& f) {
  for (int i = 0; i < 2000 && !f.isDone(); ++i) QCoreApplication::processEvents();
  return f.isDone();
}

// The user text a future failed with; empty when it did not fail.
template <typename T>
QString failureOf(const app::Future<T>& f) {
  if (!finish(f) || !f.error()) return QString();
  return app::friendlyError(f.error());
}

inline std::string readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

inline void writeText(const QString& path, const std::string& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.data(), static_cast<qint64>(text.size()));
}

// The executable's side of the cloud study, in memory. Replies can be held
// back (`holdSource`) to stand for a slow host.
class FakeCloudHost final : public app::CloudHost {
 public:
  std::optional<QString> folder;
  std::optional<std::string> record;  // the source record's text
  bool sourceFails = false;
  bool holdSource = false;
  std::vector<std::string> saved;
  std::deque<app::Future<std::optional<std::string>>> held;

  app::Future<std::optional<QString>> container() override {
    return app::Future<std::optional<QString>>::ready(folder);
  }
  app::Future<std::optional<std::string>> readSource() override {
    if (sourceFails) {
      return app::Future<std::optional<std::string>>::failedWith(std::runtime_error("store unreadable"));
    }
    if (holdSource) {
      held.emplace_back();
      return held.back();
    }
    return app::Future<std::optional<std::string>>::ready(record);
  }
  app::Future<app::Done> saveSource(const std::string& text) override {
    saved.push_back(text);
    record = text;
    return app::done();
  }
  void release() {
    holdSource = false;
    while (!held.empty()) {
      held.front().complete(record);
      held.pop_front();
    }
  }
};

}  // namespace vamsu::testing
