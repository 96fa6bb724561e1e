#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/data/device/FileMemory.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/FileStorage.h"
#include "platform/files/AtomicFile.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/records/RecordStore.h"
#include "tests/app/study/StudyTestSupport.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/FakeTime.h"

// Every writer that replaces a file goes through the one atomic write of the
// file layer, so one table of failures covers them all: whichever step of
// the write fails, the old file stays as it was, no temporary file is left,
// and a writer that answers says that it failed.
namespace vamsu::app {
namespace {

using testing::FailingFileSystem;
using testing::FakeCloudHost;
using testing::FakeTime;
using testing::finish;
using testing::readText;

// One write of `value`; answers whether the writer said it failed (always
// false for a writer that never reports).
using Write = std::function<bool(FileSystem& files, const QString& dir, const std::string& value)>;

struct Writer {
  const char* name;
  const char* file;  // the file it replaces, inside the folder
  Write write;
  bool reports = true;
};

std::string studyText(const std::string& title) {
  return R"({"version":1,"tables":{"tasks":[{"id":")" + title + R"("}]}})";
}

const Writer kWriters[] = {
    {"atomic file", "a.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       QString error;
       const bool ok = writeFileAtomically(files, dir + "/a.json", value, &error);
       EXPECT_EQ(ok, error.isEmpty()) << "a failure says why";
       return !ok;
     }},
    {"preferences", "voorkeuren.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       return !PreferenceStore(dir + "/voorkeuren.json", files).set("k", PrefValue(value));
     }},
    {"records", "Records/studie-bron.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       return !FolderRecordStore(dir + "/Records", files)
                   .save("studie-bron", CloudRecord{"Focus", Json{{"tekst", value}}, 1});
     }},
    {"device settings", "apparaat.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       bool done = false;
       FileMemory([dir] { return dir; }, files).write("weergave", Json(value), [&] { done = true; });
       EXPECT_TRUE(done);
       return false;
     },
     false},
    {"study file", "vamsu.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       FakeTime time{1'718'000'000'000'000};
       const auto written = FileStorage::own(dir, files, time)->write(studyText(value));
       EXPECT_TRUE(finish(written));
       return written.error() != nullptr;
     }},
    {"daily backup", "Back-ups/vamsu-2024-06-10.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       // A backup is made once a day: each write here is a day's first.
       QDir(dir + "/Back-ups").removeRecursively();
       testing::writeText(dir + "/vamsu.json", studyText(value));
       try {
         rotateBackups(files, dir + "/Back-ups", dir + "/vamsu.json", 1'718'000'000'000'000);
         return false;
       } catch (const FileError&) {
         return true;
       }
     }},
    {"source record", "Documents/bron.json",
     [](FileSystem& files, const QString& dir, const std::string& value) {
       FakeTime time{1'718'000'000'000'000};
       DownloadNudge nudge(time);
       auto cloud = std::make_shared<CloudStudy>(dir + "/Documents", dir, std::make_shared<FakeCloudHost>(),
                                                 files, time, nudge);
       const auto set = cloud->setSource(QString::fromStdString(value), 5'000'000);
       EXPECT_TRUE(finish(set));
       return set.error() != nullptr;
     }},
};

QStringList temporaries(const QString& dir) {
  QStringList found;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(".tmp")) found << path;
  }
  return found;
}

TEST(AtomicWriters, AFailedStepKeepsTheOldFileAndSaysSo) {
  // Each step of the one atomic write, failed where it touches the
  // temporary file: its write (with flush), its status, its rename.
  for (const char* step : {"write", "status", "rename"}) {
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(writer.name) + ", failing " + step);
      QTemporaryDir dir;
      FailingFileSystem files;
      const QString target = dir.filePath(writer.file);
      ASSERT_FALSE(writer.write(files, dir.path(), "oud"));
      const std::string old = readText(target);
      // The daily backup is written once: its old state is no file.
      const bool once = std::string(writer.name) == "daily backup";
      ASSERT_FALSE(old.empty());

      files.failWhen = [&](const std::string& op, const QString& path) {
        return op == step && path.endsWith(".tmp");
      };
      const bool said = writer.write(files, dir.path(), "nieuw");
      files.failWhen = nullptr;

      if (writer.reports) {
        EXPECT_TRUE(said);
      }
      if (once) {
        EXPECT_FALSE(QFile::exists(target));
      } else {
        EXPECT_EQ(readText(target), old);
      }
      EXPECT_EQ(temporaries(dir.path()), QStringList());

      // Nothing is left wedged: the next write goes through.
      EXPECT_FALSE(writer.write(files, dir.path(), "daarna"));
      EXPECT_NE(readText(target).find("daarna"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vamsu::app
