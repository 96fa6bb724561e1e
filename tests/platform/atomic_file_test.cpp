/*
 * Checks the file layer against real files in temporary folders: replacing a file as a whole,
 * removing leftovers, and reading within limits. A write goes to a temporary file beside the
 * target and is then renamed over it, so each failure test looks for two things afterwards: the
 * old bytes and no extra file. Failures are brought about by a file system that fails at a chosen
 * step, by obstacles on disk, or by a callback that throws. The later tests cover pieces and
 * reused buffers, also on file systems that have no such operations of their own.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"
#include "tests/support/FakeFiles.h"

namespace vamsu {
namespace {

// Gives empty bytes for a file that can't be opened as well as for an empty one, so only a
// comparison with non-empty content proves that the file is there.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/a.json");
  // The folder sub doesn't exist yet, so the first write has to make it; the second replaces an
  // existing file.
  ASSERT_TRUE(writeFileAtomically(path, "een"));
  ASSERT_TRUE(writeFileAtomically(path, "twee"));
  EXPECT_EQ(readAll(path), QByteArray("twee"));
  // Hidden files are listed too, so a temporary file left under a dot name would also show.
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
    // The step fails only for a path other than the target, so the failure strikes the temporary
    // file. It is set after the first write, which has to succeed to leave the old content in
    // place.
    files.failWhen = [&](const std::string& op, const QString& p) { return op == step && p != path; };
    QString error;
    EXPECT_FALSE(writeFileAtomically(files, path, "nieuw", &error)) << step;
    // The expected text is asked of strerror at run time, because its wording can differ per
    // system and locale.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << step << ": " << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("oud")) << step;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"}) << step;
  }
}

// Two forms of name are in use. For process 123 the first is a.json.123.tmp, the same at every
// call; the second starts with a.json.123- and differs per call, so two writes within one process
// don't share a temporary file.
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
  // A regular file stands where the folder should come, so making the folder fails whatever rights
  // the test runs with.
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
  // A file can't be renamed over a folder, so this write fails at its last step, when the
  // temporary file has already been written.
  EXPECT_FALSE(writeFileAtomically(dir.filePath("bezet"), "x", &error));
  EXPECT_FALSE(error.isEmpty());
  // The filter leaves folders out, so bezet isn't listed and an empty list means that the
  // temporary file is gone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(AtomicFile, WhatIsWrittenIsTheOwnersAndALinkIsNotFollowed) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.filePath("nieuw/diep/a.json"), "geheim"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("nieuw/diep/a.json")).constData(), &st), 0);
  // The mask keeps the nine permission bits: the file is for its owner to read and write. The
  // folders below need 0700, since without the execute bit the owner couldn't enter them, and the
  // one in between must get it as well as the last.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const char* folder : {"nieuw", "nieuw/diep"}) {
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(folder)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  // A link in a written file's place is refused, and what it points to stays.
  ASSERT_TRUE(writeFileAtomically(dir.filePath("doel"), "blijft"));
  ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("doel")).constData(),
                      QFile::encodeName(dir.filePath("link")).constData()), 0);
  // Called directly, without a temporary file and a rename. A rename would replace the link
  // itself; a plain open for writing would follow it and overwrite doel.
  EXPECT_THROW(FileSystem::real().writeFlushed(dir.filePath("link"), "over"), FileError);
  EXPECT_EQ(readAll(dir.filePath("doel")), QByteArray("blijft"));
}

TEST(AtomicFile, TheCheckBeforeTheRenameCanStopTheWrite) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.json");
  ASSERT_TRUE(writeFileAtomically(path, "oud"));
  bool checked = false;
  // The callback runs after the new bytes are prepared and before the rename, so it still sees the
  // old content. What it throws must reach the caller, with the temporary file cleaned up on the
  // way.
  EXPECT_THROW(FileSystem::real().replace(path, "nieuw", FileSystem::uniqueTemporary(path),
                                          [&] {
                                            checked = true;
                                            EXPECT_EQ(readAll(path), QByteArray("oud"));
                                            throw std::runtime_error("changed meanwhile");
                                          }),
               std::runtime_error);
  // Shows that the exception came from the callback and not from an earlier step.
  EXPECT_TRUE(checked);
  EXPECT_EQ(readAll(path), QByteArray("oud"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
}

TEST(AtomicFile, LeftTemporariesAreKnownByNameAndOnlyTheyGo) {
  // A temporary name is the target's name, a dot, digits, optionally a dash with more digits, and
  // .tmp at the very end. So 123-4 and 77 match, while 1- lacks the digits after its dash and x-1
  // doesn't start with one.
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {"vamsu.json.123-4.tmp", true}, {"vamsu.json.77.tmp", true},     {"vamsu.json", false},
      {"vamsu.json.tmp", false},      {"vamsu.json.1-.tmp", false},    {"vamsu.json.x-1.tmp", false},
      {"vamsu.json.12-3.tmp.bak", false}, {"ander.json.12-3.tmp", false}, {"vamsu.jsonx.1-2.tmp", false},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(FileSystem::isTemporaryOf(c.name, "vamsu.json"), c.temporary) << c.name;
    ASSERT_TRUE(writeFileAtomically(dir.filePath(c.name), "x"));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("vamsu.json.5-6.tmp")) << "a folder is nothing a writer made";
  // Two is the number of rows marked true; the folder has a matching name but is neither counted
  // nor removed.
  EXPECT_EQ(FileSystem::real().removeLeftTemporaries(dir.filePath("vamsu.json")), 2);
  for (const auto& c : cases) EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.temporary) << c.name;
  EXPECT_TRUE(QFileInfo(dir.filePath("vamsu.json.5-6.tmp")).isDir());
}

TEST(AtomicFile, OnlyARegularFileWithinItsLimitIsRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeFileAtomically(dir.filePath("vol"), QByteArray(100, 'x')));
  // A plain open of a fifo for reading waits until a writer comes, so a reader that doesn't guard
  // against this would hang here instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
  // This device never reaches an end, so it has to be refused for its type and not for its size.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir.filePath("nullen")).constData()), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("map"));
  struct Case {
    const char* name;
    std::int64_t limit;
    // The limit itself is still allowed: 100 bytes pass at 100 and give EFBIG at 99.
    int code;  // 0: read
  } cases[] = {
      {"vol", 100, 0}, {"vol", 99, EFBIG}, {"fifo", 100, EINVAL}, {"nullen", 100, EINVAL},
      {"map", 100, EISDIR}, {"weg", 100, ENOENT},
  };
  // Whole, and a piece at a time.
  const auto inPieces = [](const QString& path, std::int64_t limit) {
    std::string bytes;
    FileSystem::real().readInPieces(path, limit, [&](const FileSystem::ReadSome& read) {
      // 100 is not a multiple of 7, so the pieces can't all be full; a count of 0 ends the loop.
      char piece[7];
      while (const std::size_t n = read(piece, sizeof piece)) bytes.append(piece, n);
    });
    return bytes;
  };
  for (const auto& c : cases) {
    for (const bool pieces : {false, true}) {
      try {
        const std::string bytes = pieces ? inPieces(dir.filePath(c.name), c.limit)
                                         : FileSystem::real().read(dir.filePath(c.name), c.limit);
        EXPECT_EQ(bytes, std::string(100, 'x')) << c.name;
        // Reached only when the read succeeded, so a row that expects an error fails here; a row
        // that expects success fails in the catch, where the code isn't 0.
        EXPECT_EQ(c.code, 0) << c.name;
      } catch (const FileError& e) {
        EXPECT_EQ(e.code(), c.code) << c.name << ": " << e.what();
      }
    }
  }
}

// The machine's files through the operations every file system has: the
// pieces are gathered and written whole, and a file is read whole.
class Gathering final : public FileSystem {
 public:
  // The piecewise operations are deliberately absent from these overrides: calling them runs the
  // base class versions, which have to manage with what is forwarded here.
  std::optional<FileStatus> status(const QString& path) override { return real().status(path); }
  std::string read(const QString& path, std::int64_t limit) override { return real().read(path, limit); }
  void writeFlushed(const QString& path, std::string_view bytes) override { real().writeFlushed(path, bytes); }
  void rename(const QString& from, const QString& to) override { real().rename(from, to); }
  void remove(const QString& path) override { real().remove(path); }
  void makeFolders(const QString& path) override { real().makeFolders(path); }
  std::vector<FolderEntry> list(const QString& folder) override { return real().list(folder); }
  void syncFolder(const QString& folder) override { real().syncFolder(folder); }
};

// Bytes made a piece at a time land whole, in their order, and read back a
// piece at a time; a maker that fails leaves the old file and no
// temporary. On the machine's files and on a file system that gathers the
// pieces itself.
TEST(AtomicFile, PiecesLandInOrderOrNotAtAll) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/a.json");
  Gathering gathering;
  for (FileSystem* files : {&FileSystem::real(), static_cast<FileSystem*>(&gathering)}) {
    files->replaceInPieces(path, [](const auto& put) {
      // The empty piece must add nothing and must not be taken for the end.
      for (const char* piece : {"{\"a\":", "", "[1,2]", "}"}) put(piece);
    }, FileSystem::uniqueTemporary(path));
    EXPECT_EQ(readAll(path), QByteArray(R"({"a":[1,2]})"));
    std::string read;
    files->readInPieces(path, 100, [&](const FileSystem::ReadSome& some) {
      // The file is 11 bytes, so with pieces of 3 the last one can't be full.
      char piece[3];
      while (const std::size_t n = some(piece, sizeof piece)) read.append(piece, n);
    });
    EXPECT_EQ(read, R"({"a":[1,2]})");
    // The maker fails after its first piece, so there is something half made to throw away.
    EXPECT_THROW(files->replaceInPieces(path, [](const auto& put) {
      put("half");
      throw std::runtime_error("the maker failed");
    }, FileSystem::uniqueTemporary(path)), std::runtime_error);
    EXPECT_EQ(readAll(path), QByteArray(R"({"a":[1,2]})"));
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
    // The second file system must start without the folder, or it could pass on the file the first
    // one left.
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
  }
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
  // Bytes left from a longer earlier file would show up here: the kRoom bytes behind the content
  // must exist and be zero, also when the buffer is reused.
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
    // This first read fills the buffer with the old content. After 100,000 bytes the 8 of the next
    // file must shrink the size and clear what follows; after 2 bytes the buffer must grow to
    // 300,000.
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
  // 150,000 bytes fit where 200,000 lay, so the address must stay the same; a new allocation would
  // move it.
  EXPECT_EQ(bytes.memory.data(), memory);

  // A file system without a read of its own into kept memory.
  testing::FailingFileSystem fake;
  FileBytes copied;
  fake.readInto(path, copied);
  check(copied, std::string(150'000, 'w'));
}

}  // namespace
}  // namespace vamsu
