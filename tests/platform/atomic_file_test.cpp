#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/AtomicFile.h"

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
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  QTemporaryDir dir;
  const QString path = dir.filePath("a.json");
  ASSERT_TRUE(writeFileAtomically(path, "oud"));
  ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
  QString error;
  EXPECT_FALSE(writeFileAtomically(path, "nieuw", &error));
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(path), QByteArray("oud"));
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
