/*
 * Checks how FileMemory keeps keys and values in one JSON file, apparaat.json, by looking both at
 * what read() gives and at the bytes and file names left in a temporary folder. The tests write
 * through the memory or put bytes on disk behind its back, then read again. What cannot be read as
 * a JSON object counts as empty, and the first write after that keeps it aside under an
 * apparaat-onleesbaar- name while a new file takes its place.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "platform/json/Json.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/HostileFiles.h"

namespace vamsu::app {
namespace {

class FileMemoryTest : public ::testing::Test {
 protected:
  QByteArray fileBytes() const {
    // A missing file gives empty bytes, which differ from the "{}" of a file without keys.
    QFile f(dir.filePath("apparaat.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void writeFile(const QByteArray& bytes) {
    QFile f(dir.filePath("apparaat.json"));
    // A failed ASSERT here leaves only this helper; the test itself goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir;
  FileMemory memory{[this] { return dir.path(); }};
};

TEST_F(FileMemoryTest, BackToBackWritesKeepEachOtherCompactAndInOrder) {
  memory.write("bomen", false);
  memory.write("icloud", true);
  memory.write("bomen", true);  // keeps its place
  EXPECT_EQ(fileBytes(), QByteArray(R"({"bomen":true,"icloud":true})"));
  EXPECT_EQ(memory.read("icloud"), Json(true));
  EXPECT_EQ(memory.read("weergave"), std::nullopt);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"apparaat.json"});
}

TEST_F(FileMemoryTest, NoValueRemovesTheKey) {
  memory.write("aftellen", 45);
  memory.write("aftellen", std::nullopt);
  memory.write("ontbreekt", std::nullopt);
  EXPECT_EQ(fileBytes(), QByteArray("{}"));
}

TEST_F(FileMemoryTest, DamagedFileReadsEmptyAndIsKeptAsideOnTheFirstWrite) {
  // The first is valid JSON but no object, the second is no JSON at all; both get the same
  // treatment.
  for (const QByteArray& bad : {QByteArray("[1,2]"), QByteArray("x")}) {
    QTemporaryDir fresh;
    FileMemory m([&] { return fresh.path(); });
    {
      // The inner block closes the file, so the bytes are on disk before the memory reads it.
      QFile f(fresh.filePath("apparaat.json"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bad);
    }
    EXPECT_EQ(m.read("weergave"), std::nullopt);
    m.write("weergave", "donker");
    QFile now(fresh.filePath("apparaat.json"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), QByteArray(R"({"weergave":"donker"})"));
    const QStringList kept = QDir(fresh.path()).entryList({"apparaat-onleesbaar-*.json"});
    ASSERT_EQ(kept.size(), 1);
    QFile old(fresh.filePath(kept.first()));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), bad);
  }
}

TEST_F(FileMemoryTest, NestingTooDeepReadsAsDamagedAndIsKeptAside) {
  // The brackets all match and "weergave" comes before the nesting, yet nothing of it may be read:
  // 20,000 levels condemn the whole file.
  const QByteArray deep = "{\"weergave\":\"donker\",\"x\":" + QByteArray(20000, '[') +
                          QByteArray(20000, ']') + "}";
  writeFile(deep);
  EXPECT_EQ(memory.read("weergave"), std::nullopt);
  memory.write("bomen", false);
  EXPECT_EQ(fileBytes(), QByteArray(R"({"bomen":false})"));
  const QStringList kept = QDir(dir.path()).entryList({"apparaat-onleesbaar-*.json"});
  ASSERT_EQ(kept.size(), 1);
  QFile old(dir.filePath(kept.first()));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), deep);
}

TEST_F(FileMemoryTest, AnUnreadableFileIsNeverWrittenOver) {
  // Something that exists but cannot be read as a file at all.
  ASSERT_TRUE(QDir(dir.path()).mkpath("apparaat.json/binnen"));
  EXPECT_EQ(memory.read("weergave"), std::nullopt);
  memory.write("weergave", "licht");
  EXPECT_EQ(memory.read("weergave"), Json("licht"));
  const QStringList kept = QDir(dir.path()).entryList({"apparaat-onleesbaar-*.json"}, QDir::Dirs);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(QDir(dir.filePath(kept.first() + "/binnen")).exists());
}

TEST_F(FileMemoryTest, AValueWithoutJsonTextWritesNothing) {
  memory.write("weergave", "licht");
  bool done = false;
  // A lone 0xff byte is not UTF-8, so this value cannot be written as JSON; the callback still
  // runs, or a caller waiting on it would hang.
  memory.write("naam", Json(std::string("\xff")), [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(fileBytes(), QByteArray(R"({"weergave":"licht"})"));
}

TEST_F(FileMemoryTest, FirstWriteCreatesAMissingFolder) {
  const QString folder = dir.filePath("nieuw/diep");
  FileMemory m([&] { return folder; });
  bool done = false;
  m.write("weergave", "licht", [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(m.read("weergave"), Json("licht"));
}

TEST_F(FileMemoryTest, FailedWriteKeepsTheOldFile) {
  memory.write("weergave", "licht");
  // A folder in the temporary file's place makes the write fail.
  ASSERT_TRUE(QDir(dir.path()).mkdir(
      QString("apparaat.json.%1.tmp").arg(QCoreApplication::applicationPid())));
  memory.write("weergave", "donker");
  // The memory must not answer with a value that never reached the disk.
  EXPECT_EQ(memory.read("weergave"), Json("licht"));
}

TEST_F(FileMemoryTest, WhatIsNoSettingsFileReadsAsDamagedAtOnceAndIsKeptAside) {
  for (const testing::Hostile kind : testing::kEveryHostile) {
    SCOPED_TRACE(testing::nameOf(kind));
    QTemporaryDir fresh;
    FileMemory m([&] { return fresh.path(); });
    ASSERT_TRUE(testing::makeHostile(fresh.filePath("apparaat.json"), kind));
    // manyKeys is the one kind that reads as a proper settings file: k0 holds 0, and k79999 must
    // still hold 79,999 after the write.
    const bool readable = kind == testing::Hostile::manyKeys;
    EXPECT_EQ(m.read("k0"), readable ? std::optional<Json>(0) : std::nullopt);
    m.write("weergave", "donker");
    EXPECT_EQ(m.read("weergave"), Json("donker"));
    EXPECT_EQ(m.read("k79999"), readable ? std::optional<Json>(79'999) : std::nullopt);
    // System adds FIFOs, sockets and device files, which a plain listing leaves out.
    EXPECT_EQ(QDir(fresh.path()).entryList({"apparaat-onleesbaar-*.json"}, QDir::AllEntries | QDir::System).size(),
              readable ? 0 : 1);
  }
}

TEST_F(FileMemoryTest, TheFileIsReadOncePerChangeNotOncePerKey) {
  testing::FailingFileSystem files;
  int reads = 0;
  files.failWhen = [&](const std::string& op, const QString&) {
    // Counts the reads and, by returning false, lets every operation go through.
    reads += op == "read";
    return false;
  };
  FileMemory m([this] { return dir.path(); }, files);
  writeFile(R"({"focusvak":{"id":"c"},"bloklengte":25,"bomen":false})");
  for (int round = 0; round < 3; ++round) {
    for (const char* key : {"focusvak", "bloklengte", "bomen", "aftellen"}) (void)m.read(key);
  }
  // Three rounds of four keys make twelve lookups, for one read of the file.
  EXPECT_EQ(reads, 1);
  m.write("aftellen", 30);  // its own write needs no read back
  EXPECT_EQ(m.read("aftellen"), Json(30));
  EXPECT_EQ(m.read("bloklengte"), Json(25));
  EXPECT_EQ(reads, 1);
  writeFile(R"({"bloklengte":50})");  // another writer
  // The 50 here and the missing key below show that the changed file replaced all that was
  // remembered.
  EXPECT_EQ(m.read("bloklengte"), Json(50));
  EXPECT_EQ(m.read("aftellen"), std::nullopt);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace vamsu::app
