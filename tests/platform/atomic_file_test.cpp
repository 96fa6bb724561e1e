#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"
#include "tests/support/FakeFiles.h"

namespace vamsu {
namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/a.json");
  ASSERT_TRUE(writeFileAtomically(path, "een"));
  ASSERT_TRUE(writeFileAtomically(path, "twee"));
  EXPECT_EQ(readAll(path), QByteArray("twee"));
  EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"a.json"});
}

TEST(AtomicFile, FailureKeepsTheOldFileAndSaysWhy) {
  // Driven through the file layer, not permissions, so it runs as root too.
  QTemporaryDir dir;
  const QString path = dir.filePath("a.json");
  testing::FailingFileSystem files;
  ASSERT_TRUE(writeFileAtomically(files, path, "oud"));
  for (const char* step : {"write", "status", "rename"}) {
    files.errorCode = EACCES;
    files.failWhen = [&](const std::string& op, const QString& p) { return op == step && p != path; };
    QString error;
    EXPECT_FALSE(writeFileAtomically(files, path, "nieuw", &error)) << step;
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << step << ": " << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("oud")) << step;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"}) << step;
  }
}

TEST(AtomicFile, TemporaryNamesNeverMeet) {
  const QString pid = QString::number(QCoreApplication::applicationPid());
  EXPECT_EQ(FileSystem::processTemporary("/d/a.json"), "/d/a.json." + pid + ".tmp");
  const QString first = FileSystem::uniqueTemporary("/d/a.json");
  const QString second = FileSystem::uniqueTemporary("/d/a.json");
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.startsWith("/d/a.json." + pid + "-") && first.endsWith(".tmp")) << first.toStdString();
}

TEST(AtomicFile, FolderThatCannotBeMadeFails) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("bestand"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString error;
  EXPECT_FALSE(writeFileAtomically(dir.filePath("bestand/a.json"), "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(AtomicFile, TargetThatIsAFolderFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("bezet"));
  QString error;
  EXPECT_FALSE(writeFileAtomically(dir.filePath("bezet"), "x", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
}  // namespace vamsu

namespace vamsu {
namespace {

// A buffer read into before gives exactly the file, whatever it held,
// with zeros after it; a large enough one is filled where it lies.
TEST(FileSystemRead, IntoABufferThatHeldAnotherFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("vamsu.json");
  const auto check = [](const FileBytes& bytes, const std::string& file) {
    EXPECT_EQ(bytes.view(), file);
    ASSERT_GE(bytes.room(), FileBytes::kRoom);
    EXPECT_EQ(std::string(bytes.memory.data() + bytes.size, FileBytes::kRoom), std::string(FileBytes::kRoom, '\0'));
  };
  struct Case {
    const char* name;
    std::string before;
    std::string file;
  };
  const Case cases[] = {
      {"empty buffer", "", "{\"tables\": {}}"},
      {"longer file before", std::string(100'000, 'x'), "{\"a\": 1}"},
      {"shorter file before", "{}", std::string(300'000, 'y')},
      {"empty file", "{\"a\": 1}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSystem::real().writeFlushed(path, c.before);
    FileBytes bytes;
    FileSystem::real().readInto(path, bytes);
    FileSystem::real().writeFlushed(path, c.file);
    FileSystem::real().readInto(path, bytes);
    check(bytes, c.file);
  }

  FileSystem::real().writeFlushed(path, std::string(200'000, 'z'));
  FileBytes bytes;
  FileSystem::real().readInto(path, bytes);
  const char* memory = bytes.memory.data();
  FileSystem::real().writeFlushed(path, std::string(150'000, 'w'));
  FileSystem::real().readInto(path, bytes);
  check(bytes, std::string(150'000, 'w'));
  EXPECT_EQ(bytes.memory.data(), memory);

  // A file system without a read of its own into kept memory.
  testing::FailingFileSystem fake;
  FileBytes copied;
  fake.readInto(path, copied);
  check(copied, std::string(150'000, 'w'));
}

}  // namespace
}  // namespace vamsu
