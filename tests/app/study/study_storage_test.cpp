/*
 * Runs the storage of a study against real temporary folders and checks what ends up on disk after
 * writes, backups, kept copies, document files and source records. The file system, clock and
 * cloud host are test doubles, so a case can make one operation fail, watch the bytes written or
 * move time on. Calls mostly return futures: `finish` has to complete one before its value or
 * error is looked at, and an error travels inside the future except where a method throws
 * directly. Backups are checked through `rotateBackups`, which takes its day from the time passed
 * in, so tests step through days by adding microseconds.
 */
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/FakeFiles.h"
#include "tests/support/FakeTime.h"
#include "tests/app/study/StudyTestSupport.h"
#include "app/data/AppError.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using testing::FailingFileSystem;
using testing::failureOf;
using testing::finish;
using testing::FakeCloudHost;
using testing::FakeTime;
using testing::readText;
using testing::writeText;

// Names only, sorted, with folders left out. Hidden and system entries are included so that a
// leftover temporary or dot file shows up in the comparisons with an exact list.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Members are initialised in the order they are declared, and `own` is built from the three above
// it, so it has to stay last. A hook set on `files` during a test acts on the operations `own`
// does afterwards, which is how the tests inject failures.
class StorageTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  FailingFileSystem files;
  // Microseconds since 1970: 1,718,000,000 s is 06:13:20 UTC on that day. Backup names built from
  // this clock carry the date, and the expected names below are written out to match.
  FakeTime time{1'718'000'000'000'000};  // 2024-06-10
  std::shared_ptr<FileStorage> own = FileStorage::own(dir.filePath("data"), files, time);
};

// The folder is removed between two writes, so the second write first fails on the missing folder,
// then makes it and tries again. The stamp that the write answers must equal the one read from the
// file afterwards.
TEST_F(StorageTest, WriteRecreatesTheFolderAndAnswersTheFilesStamp) {
  ASSERT_TRUE(finish(own->write("een")));
  ASSERT_TRUE(QDir(dir.filePath("data")).removeRecursively());
  std::vector<QString> temporaries;
  // Answering false lets the operation go ahead: the hook only records the path of each temporary
  // as it is written.
  files.failWhen = [&](const std::string& op, const QString& path) {
    if (op == "write") temporaries.push_back(path);
    return false;
  };
  const auto written = own->write("twee");
  ASSERT_TRUE(finish(written) && written.hasValue());
  EXPECT_EQ(readText(own->studyFile()), "twee");
  const auto stamp = own->stamp();
  EXPECT_EQ(stamp.value(), written.value());
  EXPECT_EQ(filesIn(dir.filePath("data")), QStringList{"vamsu.json"});
  ASSERT_TRUE(finish(own->write("drie")));
  ASSERT_EQ(temporaries.size(), 3u);  // a try into the missing folder, then two writes
  // The retry belongs to the same write and reuses its temporary name; the next write takes a new
  // one. The process id in the name keeps two running processes on one machine from picking the
  // same temporary.
  EXPECT_EQ(temporaries[0], temporaries[1]);
  EXPECT_NE(temporaries[1], temporaries[2]);
  EXPECT_TRUE(temporaries[2].startsWith(own->studyFile() + "." + QString::number(QCoreApplication::applicationPid()) + "-"));
  EXPECT_TRUE(temporaries[2].endsWith(".tmp"));
}

// Fails the write at either of its two steps: while the temporary is being filled, and when it is
// renamed over the study. In both cases the future still completes and carries the error, the old
// text stays readable, and the temporary is gone.
TEST_F(StorageTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(finish(own->write("oud")));
  for (const char* failing : {"write", "rename"}) {
    files.failWhen = [&](const std::string& op, const QString&) { return op == failing; };
    const auto written = own->write("nieuw");
    ASSERT_TRUE(finish(written));
    EXPECT_TRUE(written.error()) << failing;
    EXPECT_EQ(readText(own->studyFile()), "oud") << failing;
    // The hook refers to the loop's own `failing`, so it is cleared before that variable goes out
    // of scope.
    files.failWhen = nullptr;
    EXPECT_EQ(filesIn(dir.filePath("data")), QStringList{"vamsu.json"}) << failing;
  }
}

// The folder exists and holds a document, but no study. That is an answer without a value, not an
// error; the same `documenten` folder in a cloud folder means the study is still on its way.
TEST_F(StorageTest, MissingFileReadsAsNoStudyOnThisDevice) {
  writeText(dir.filePath("data/documenten/x.pdf"), "pdf");
  const auto read = own->read();
  ASSERT_TRUE(finish(read) && read.hasValue());
  EXPECT_EQ(read.value(), std::nullopt);
  EXPECT_EQ(own->stamp().value(), std::nullopt);
}

// Starts with 31 dated backups, 1 to 31 May, and makes one for 10 June. That is 32, and the 30
// newest stay, so 1 and 2 May go and 3 May is the oldest left.
TEST_F(StorageTest, BackupsRotateAndNeverTouchOtherFiles) {
  const QString backups = dir.filePath("cloud/Back-ups");
  QDir().mkpath(backups);
  for (int day = 1; day <= 31; ++day) {
    // Pads the day to two digits, so day 1 becomes "01" and the name has the same shape as a real
    // backup's.
    writeText(backups + QString("/vamsu-2024-05-%1.json").arg(day, 2, 10, QChar('0')), "{}");
  }
  // Near misses of the backup name: a prefix before it, a suffix after it, and an unrelated name.
  // The first two carry a date older than all the backups, so a loose match on the name would
  // delete them first.
  for (const char* other : {"mijn-vamsu-2020-01-01.json", "vamsu-2020-01-01.json.bak", "notities.txt"}) {
    writeText(backups + "/" + other, "bewaren");
  }
  QDir().mkpath(backups + "/vamsu-2019-01-01.json");  // a folder is no backup
  const QString study = dir.filePath("cloud/vamsu.json");
  writeText(study, R"({"version":1,"tables":{"postbus":[{"secret":"s"}],"tasks":[]}})");

  rotateBackups(files, backups, study, time.nowMicros());
  QStringList kept = filesIn(backups);
  // 30 backups and the three other files; the folder named like a backup is not counted, because
  // `filesIn` lists files only.
  EXPECT_EQ(kept.size(), 30 + 3);
  EXPECT_TRUE(kept.contains("vamsu-2024-06-10.json"));
  EXPECT_FALSE(kept.contains("vamsu-2024-05-01.json"));
  EXPECT_FALSE(kept.contains("vamsu-2024-05-02.json"));
  EXPECT_TRUE(kept.contains("vamsu-2024-05-03.json"));
  for (const char* other : {"mijn-vamsu-2020-01-01.json", "vamsu-2020-01-01.json.bak", "notities.txt"}) {
    EXPECT_TRUE(kept.contains(other)) << other;
  }
  EXPECT_TRUE(QFileInfo(backups + "/vamsu-2019-01-01.json").isDir());
  // The study was on one line. Because the mailbox table had to come out, the backup is the
  // document laid out anew, with two spaces of indent.
  EXPECT_EQ(readText(backups + "/vamsu-2024-06-10.json"),
            "{\n  \"version\": 1,\n  \"tables\": {\n    \"tasks\": []\n  }\n}");

  // The same day again: nothing new.
  writeText(study, R"({"version":1,"tables":{"tasks":[{"id":"nieuw"}]}})");
  // One hour later, in microseconds. The backup for the day already exists, so it is left as it
  // was and the changed study does not reach it.
  rotateBackups(files, backups, study, time.nowMicros() + 3'600'000'000);
  EXPECT_EQ(filesIn(backups), kept);
  EXPECT_EQ(readText(backups + "/vamsu-2024-06-10.json").find("nieuw"), std::string::npos);

  // A study file that is not JSON gives no backup for the day.
  writeText(study, "kapot");
  // A full day later, so a new name would be due; its absence comes from the unreadable study and
  // not from a backup that was already there.
  rotateBackups(files, backups, study, time.nowMicros() + 86'400'000'000);
  EXPECT_FALSE(QFile::exists(backups + "/vamsu-2024-06-11.json"));
}

// Each study file's backup, byte for byte: the file itself when it holds
// no mailbox table; without it, the document as the study's writer lays it
// out, so a file the app wrote loses that table and nothing else.
TEST_F(StorageTest, ABackupLeavesOutTheMailboxTableAndNothingElse) {
  // The mailbox goes between two other tables, so taking it out has to join the text on both
  // sides. The value 6.0 must keep its fraction, and the accented name and the null must come
  // through as well.
  Study written;
  written.put("courses", Rows{makeRow(Json{{"id", "c1"}, {"weekly_goal", 6.0}, {"name", "Wiskunde é"}})});
  written.put("postbus", Rows{makeRow(Json{{"server", "https://x"}, {"secret", "geheim"}})});
  written.put("tasks", Rows{makeRow(Json{{"id", "t1"}, {"done", false}, {"due", nullptr}})});
  Study withoutMailbox = written;
  withoutMailbox.removeTable("postbus");
  struct Case {
    const char* name;
    std::string study;
    std::optional<std::string> backup;  // none: no backup for the day
  } cases[] = {
      {"as the app writes it, no mailbox", encodeStudy(withoutMailbox), encodeStudy(withoutMailbox)},
      {"as the app writes it, the mailbox in the middle", encodeStudy(written), encodeStudy(withoutMailbox)},
      {"unusual spacing, no mailbox", "{ \"version\":1 ,\n\t\"tables\" : {\"a\":[ {\"v\":1.50} ]} }  ",
       "{ \"version\":1 ,\n\t\"tables\" : {\"a\":[ {\"v\":1.50} ]} }  "},
      {"the mailbox first", R"({"version":1,"tables":{"postbus":[{"secret":"s"}],"b":[{"v":1.0}]}})",
       "{\n  \"version\": 1,\n  \"tables\": {\n    \"b\": [\n      {\n        \"v\": 1.0\n      }\n    ]\n  }\n}"},
      {"the mailbox last", R"({"tables":{"b":[],"c":[{}],"postbus":[{"secret":"s"},{"secret":"t"}]},"version":1})",
       "{\n  \"tables\": {\n    \"b\": [],\n    \"c\": [\n      {}\n    ]\n  },\n  \"version\": 1\n}"},
      {"only the mailbox", R"({"tables":{"postbus":[]}})", "{\n  \"tables\": {}\n}"},
      {"odd numbers, texts and an unknown table",
       R"({"version":7,"extra":{"k":[1,[]]},"tables":{"zz_unknown":[{"n":[1E2,-0,-0.0,0.10,1e-7,1e21,)"
       R"(18446744073709551615,-9223372036854775808,123456789012345678901],"t":"\u00e9\/\"\ud83d\ude00\u0001",)"
       R"("o":{"deep":{"er":[true,false,null]}}}],"postbus":[{"secret":"s"}]}})",
       "{\n  \"version\": 7,\n  \"extra\": {\n    \"k\": [\n      1,\n      []\n    ]\n  },\n  \"tables\": {\n"
       "    \"zz_unknown\": [\n      {\n        \"n\": [\n          100.0,\n          0,\n          -0.0,\n"
       "          0.1,\n          1e-7,\n          1e+21,\n          18446744073709551615,\n"
       "          -9223372036854775808,\n          123456789012345680000.0\n        ],\n"
       "        \"t\": \"é/\\\"\xF0\x9F\x98\x80\\u0001\",\n        \"o\": {\n          \"deep\": {\n"
       "            \"er\": [\n              true,\n              false,\n              null\n            ]\n"
       "          }\n        }\n      }\n    ]\n  }\n}"},
      {"a key twice in a row: its last value at its first place",
       R"({"tables":{"postbus":[],"a":[{"x":1,"y":2,"x":3}]}})",
       "{\n  \"tables\": {\n    \"a\": [\n      {\n        \"x\": 3,\n        \"y\": 2\n      }\n    ]\n  }\n}"},
      {"the tables twice: the last ones at the first place",
       R"({"tables":{"a":[{"x":1}]},"v":1,"tables":{"postbus":[],"b":[]}})",
       "{\n  \"tables\": {\n    \"b\": []\n  },\n  \"v\": 1\n}"},
      {"a table twice", R"({"tables":{"b":[{"x":1}],"postbus":[],"b":[{"x":2}]}})",
       "{\n  \"tables\": {\n    \"b\": [\n      {\n        \"x\": 2\n      }\n    ]\n  }\n}"},
      {"a mailbox outside the tables", R"({"postbus":[{"secret":"s"}],"tables":{}})",
       R"({"postbus":[{"secret":"s"}],"tables":{}})"},
      {"white space after the document", "{\"tables\":{\"a\":[]}} \n\t\r\n", "{\"tables\":{\"a\":[]}} \n\t\r\n"},
      // What the study's reader refuses has no backup: the day's backup
      // waits for a study the app reads.
      {"not JSON", "kapot", std::nullopt},
      {"tables that are not an object", R"({"tables":[{"postbus":[]}]})", std::nullopt},
      {"a table that is no list", R"({"tables":{"a":{"x":1}}})", std::nullopt},
      {"a row that is no object", R"({"tables":{"postbus":[],"a":[{"x":1},2]}})", std::nullopt},
      {"a mailbox that is no list", R"({"tables":{"a":[],"postbus":{"secret":"s"}}})", std::nullopt},
      {"a NUL byte and a study after the document",
       std::string(R"({"tables":{"a":[]}})") + '\0' + R"({"tables":{"postbus":[{"secret":"s"}]}})", std::nullopt},
      {"the same after a number beyond 64 bits",
       std::string(R"({"n":18446744073709551616,"tables":{}})") + '\0' + R"({"tables":{"postbus":[]}})", std::nullopt},
      {"text after the document", R"({"tables":{}} {"tables":{"postbus":[]}})", std::nullopt},
      {"cut off", R"({"tables":{"postbus":[],"a":[{"x":1})", std::nullopt},
      {"not an object", "[1]", std::nullopt},
      {"a byte order mark", "\xEF\xBB\xBF{\"tables\":{}}", std::nullopt},
      {"a number too large for a double", R"({"tables":{"postbus":[],"a":[{"x":1e400}]}})", std::nullopt},
      {"nested deeper than the reader reads", "{\"tables\":{\"postbus\":[],\"a\":[{\"x\":" + std::string(70, '[') +
                                                  std::string(70, ']') + "}]}}",
       std::nullopt},
  };
  const QString backups = dir.filePath("cloud/Back-ups");
  const QString study = dir.filePath("cloud/vamsu.json");
  // Each case gets a day of its own. A backup that exists for a day is not replaced, so on a
  // shared day the second case would be compared with the backup of the first.
  std::int64_t day = time.nowMicros();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(study, c.study);
    rotateBackups(files, backups, study, day);
    // The clock counts microseconds and Qt takes milliseconds, hence the division by 1000.
    const QString backup = backups + "/vamsu-" + dbDate(QDateTime::fromMSecsSinceEpoch(day / 1000).date()) + ".json";
    if (c.backup) {
      ASSERT_TRUE(QFile::exists(backup));
      EXPECT_EQ(readText(backup), *c.backup);
    } else {
      EXPECT_FALSE(QFile::exists(backup));
    }
    // Holds for refused studies too: a backup given up halfway takes its temporary with it.
    EXPECT_EQ(filesIn(backups).filter(".tmp"), QStringList());
    EXPECT_EQ(readText(study), c.study);  // a backup only reads the study
    day += 86'400'000'000;
  }
}

// The study is read 64 KiB at a time. Wherever the mailbox lies, before,
// across or right after where a piece ends, and whatever follows the
// document, not one byte of its secret is written under the backups'
// folder, not even to a temporary that goes again.
TEST_F(StorageTest, NothingOfTheMailboxIsEverWrittenToTheBackupsFolder) {
  // A text that occurs nowhere else in the studies below, so finding it in the written bytes can
  // only mean that the mailbox got through.
  const std::string secret = "geheim-7f3a9c";
  const std::string mailbox = R"("postbus":[{"server":"https://x","secret":")" + secret + R"("}])";
  // A study whose mailbox key ends `shift` bytes after the first piece's
  // last byte.
  const auto aroundTheCut = [&](int shift) {
    // `beforeKeyEnd` is only measured, not used as text: it stands for what lies between the
    // filler and the end of the key. For shift 0 the key's closing quote must be at offset 65,535.
    // With 38 bytes of `head` and 13 of `beforeKeyEnd`, 65,536 - 38 - 13 = 65,485 filler letters
    // put it there.
    const std::string head = R"({"version":1,"tables":{"notes":[{"t":")";
    const std::string beforeKeyEnd = R"("}],"postbus")";
    const std::size_t keyEnd = 64 * 1024 - 1 + shift;
    return head + std::string(keyEnd + 1 - head.size() - beforeKeyEnd.size(), 'n') + R"("}],)" + mailbox +
           R"(,"tasks":[{"id":"t"}]}})";
  };
  struct Case {
    std::string name;
    std::string study;
    bool backup;
  };
  std::vector<Case> cases = {
      {"the mailbox first", "{\"tables\":{" + mailbox + ",\"a\":[{\"t\":\"" + std::string(200'000, 'a') + "\"}]}}", true},
      {"a NUL byte and the mailbox after a long study",
       "{\"tables\":{\"a\":[{\"t\":\"" + std::string(200'000, 'a') + "\"}]}}" + std::string(1, '\0') + "{\"tables\":{" +
           mailbox + "}}",
       false},
      {"a long text after the document", "{\"tables\":{}} \"" + std::string(100'000, 'x') + mailbox + "\"", false},
  };
  // Shift 0 ends the key on the piece's last byte, with the colon in the next piece; shift 9
  // starts the nine-byte key exactly at the second piece. At -40 the key is well inside the first
  // piece but the secret covers offsets 65,530 to 65,542, so the cut runs through it. The last
  // shift moves the key's end to the last byte of the second piece.
  for (const int shift : {-40, -8, -1, 0, 1, 2, 9, 64 * 1024}) {
    cases.push_back({"the key ending " + std::to_string(shift) + " bytes after the first piece", aroundTheCut(shift), true});
  }
  const QString backups = dir.filePath("cloud/Back-ups");
  const QString study = dir.filePath("cloud/vamsu.json");
  std::map<QString, std::string> written;
  // Sees the bytes as they are written, so a temporary that is deleted later is caught as well.
  // Writes to one path are joined before the search; otherwise a secret split over two writes
  // would go unnoticed.
  files.wrote = [&](const QString& path, std::string_view bytes) {
    if (path.startsWith(backups)) written[path].append(bytes);
  };
  std::int64_t day = time.nowMicros();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    written.clear();
    writeText(study, c.study);
    rotateBackups(files, backups, study, day);
    const QString backup = backups + "/vamsu-" + dbDate(QDateTime::fromMSecsSinceEpoch(day / 1000).date()) + ".json";
    EXPECT_EQ(QFile::exists(backup), c.backup);
    if (c.backup) {
      // The backup, made piece by piece, must equal what `withoutSecret` makes of the whole text
      // at once. Should that have no answer, "none" makes the comparison fail with a readable
      // message.
      EXPECT_EQ(readText(backup), withoutSecret(c.study).value_or("none"));
    }
    for (const auto& [path, bytes] : written) EXPECT_EQ(bytes.find(secret), std::string::npos) << path.toStdString();
    // A case with a backup must have recorded some bytes; without this, a hook that was not called
    // would let the search above pass on nothing.
    EXPECT_FALSE(written.empty() && c.backup);
    day += 86'400'000'000;
  }
}

// Tells a study that has not arrived yet from a folder without one. Anything that shows the folder
// was in use by the app, or a placeholder of the cloud service, makes the read fail with
// `StudyOnItsWay`; an empty folder, an unrelated file or a missing folder reads without error.
TEST_F(StorageTest, ACloudStudyStillOnItsWay) {
  int nudges = 0;
  // One nudge serves all the reads in this test, so the count and the waiting time between
  // requests run on from case to case. The path asked for is that of the study itself, not of its
  // hidden placeholder.
  DownloadNudge nudge(time, [&](const QString& path) {
    ++nudges;
    EXPECT_TRUE(path.endsWith("/Documents/vamsu.json"));
  });
  auto host = std::make_shared<FakeCloudHost>();
  struct Case {
    const char* name;
    std::vector<const char*> entries;  // a trailing "/" makes a folder
    bool folderMissing;
    bool placeholderOfFolder;
    bool onItsWay;
  } cases[] = {
      {"placeholder", {".vamsu.json.icloud"}, false, false, true},
      {"documents folder", {"documenten/"}, false, false, true},
      {"backups", {"Back-ups/"}, false, false, true},
      {"another device's focus", {"focus-ipad.json"}, false, false, true},
      {"other placeholder", {".iets.pdf.icloud"}, false, false, true},
      {"empty folder", {}, false, false, false},
      {"unrelated file", {"lees-mij.txt"}, false, false, false},
      {"folder not there", {}, true, false, false},
      {"folder itself on its way", {}, true, true, true},
  };
  for (const auto& c : cases) {
    QTemporaryDir root;
    const QString folder = root.filePath("Documents");
    if (!c.folderMissing) QDir().mkpath(folder);
    // A folder can be a placeholder too: its hidden entry then lies beside it, in the parent
    // folder.
    if (c.placeholderOfFolder) writeText(root.filePath(".Documents.icloud"), "");
    for (const char* entry : c.entries) {
      const QString name = QString::fromUtf8(entry);
      if (name.endsWith('/')) {
        QDir().mkpath(folder + "/" + name);
      } else {
        writeText(folder + "/" + name, "");
      }
    }
    auto cloud = std::make_shared<CloudStudy>(folder, root.filePath("support"), host, files, time, nudge);
    const auto read = cloud->storage()->read();
    ASSERT_TRUE(finish(read));
    bool threw = false;
    try {
      // Rethrowing is how the type of the stored error is tested. An error of another type is not
      // caught here and fails the test.
      if (read.error()) std::rethrow_exception(read.error());
    } catch (const StudyOnItsWay&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.onItsWay) << c.name;
    if (!c.onItsWay) {
      EXPECT_FALSE(read.error()) << c.name;
    }
  }
  // Only the placeholder case asked for a download; a second read 10 s
  // later does not ask again, one 30 s later does.
  EXPECT_EQ(nudges, 1);
  // This is a new folder with a new path, yet its first read at 10 s asks for nothing: the wait
  // counts from the last request, whichever folder that was for. The read after the next step
  // comes 40 s after that request and does ask.
  QTemporaryDir root;
  writeText(root.filePath("Documents/.vamsu.json.icloud"), "");
  auto cloud = std::make_shared<CloudStudy>(root.filePath("Documents"), root.path(), host, files, time, nudge);
  time.advance(std::chrono::seconds(10));
  finish(cloud->storage()->read());
  EXPECT_EQ(nudges, 1);
  time.advance(std::chrono::seconds(30));
  finish(cloud->storage()->read());
  EXPECT_EQ(nudges, 2);
  // This device's storage never waits for an arrival.
  writeText(dir.filePath("data/documenten/x"), "");
  EXPECT_FALSE(own->read().error());
}

// A path counts by where it ends up, not by how it is written: `a/./b.pdf` is fine, while `a/..`
// and the empty path come out at the document folder itself and are refused. Saving and removing
// report a refusal in their future; `fileUrl` throws it.
TEST_F(StorageTest, DocumentPathsStayInTheirFolder) {
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"wiskunde/boek.pdf", true}, {"a.pdf", true},        {"a/./b.pdf", true},
      {"../vamsu.json", false},    {"a/../../x", false},    {"/etc/passwd", false},
      {"", false},                 {"..", false},           {"a/..", false},
  };
  for (const auto& c : cases) {
    const auto saved = own->saveFile(QString::fromUtf8(c.path), "inhoud");
    ASSERT_TRUE(finish(saved));
    if (c.allowed) {
      EXPECT_FALSE(saved.error()) << c.path;
      EXPECT_EQ(readText(dir.filePath("data/documenten/") + c.path), "inhoud") << c.path;
      // The URL holds the cleaned path, so `a/./b.pdf` comes back as `a/b.pdf`.
      EXPECT_EQ(own->fileUrl(c.path).toLocalFile(), QDir::cleanPath(dir.filePath("data/documenten/") + c.path));
      ASSERT_TRUE(finish(own->removeFile(c.path)));
      EXPECT_FALSE(QFile::exists(dir.filePath("data/documenten/") + c.path)) << c.path;
    } else {
      EXPECT_EQ(friendlyError(saved.error()), errors::pathOutside()) << c.path;
      EXPECT_THROW(own->fileUrl(c.path), AppError) << c.path;
      EXPECT_EQ(friendlyError(own->removeFile(c.path).error()), errors::pathOutside()) << c.path;
    }
  }
  // From `data/documenten`, the path `../vamsu.json` leads to this file. No study was written in
  // this test, so its absence shows that the refused save left nothing behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("data/vamsu.json")));
}

TEST_F(StorageTest, ALinkThatLeadsOutOfTheDocumentFolderIsNeverFollowed) {
  // The link and a row's path may both come from another machine through
  // the cloud folder.
  const QString outside = dir.filePath("buiten");
  writeText(outside + "/slachtoffer.txt", "van iemand anders");
  writeText(dir.filePath("data/documenten/binnen/echt.pdf"), "pdf");
  // `at` is a name inside the document folder; `target` is the full path the link leads to, which
  // need not exist.
  const auto link = [&](const QString& target, const char* at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(dir.filePath("data/documenten/") + at).constData()), 0);
  };
  link(outside, "naar-buiten");
  link(outside + "/slachtoffer.txt", "bestand-buiten.txt");
  link(outside + "/nog-niet.txt", "nergens.txt");  // a write would make the file it names
  link(dir.filePath("data/documenten/binnen"), "binnendoor");
  // Covers a file and a new name behind a linked folder, a path whose parent does not exist there
  // yet, a link to a file, and a link to nothing.
  for (const char* path : {"naar-buiten/slachtoffer.txt", "naar-buiten/nieuw.txt", "naar-buiten/a/b.txt",
                           "bestand-buiten.txt", "nergens.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(failureOf(own->saveFile(path, "overschreven")), errors::pathOutside());
    EXPECT_EQ(failureOf(own->removeFile(path)), errors::pathOutside());
    EXPECT_THROW(own->fileUrl(path), AppError);
  }
  EXPECT_EQ(readText(outside + "/slachtoffer.txt"), "van iemand anders");
  // The listing also takes in folders, so it shows that `naar-buiten/a/b.txt` was refused before
  // its parent `a` was made outside.
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"slachtoffer.txt"});
  // A link that stays inside is fine.
  EXPECT_EQ(own->fileUrl("binnendoor/echt.pdf").toLocalFile(), dir.filePath("data/documenten/binnendoor/echt.pdf"));
  // An empty text from `failureOf` stands for success. The file saved through the link turns up in
  // the real folder.
  ASSERT_EQ(failureOf(own->saveFile("binnendoor/nieuw.pdf", "ja")), QString());
  EXPECT_EQ(readText(dir.filePath("data/documenten/binnen/nieuw.pdf")), "ja");
  // The document folder itself may not lead out either.
  ASSERT_TRUE(QDir(dir.filePath("data/documenten")).removeRecursively());
  // Now the document folder is itself the link, and the path asked for is a plain name without
  // anything odd in it. A check of the path below that folder alone would accept it and delete the
  // file outside.
  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dir.filePath("data/documenten")).constData()),
            0);
  EXPECT_EQ(failureOf(own->removeFile("slachtoffer.txt")), errors::pathOutside());
  EXPECT_TRUE(QFile::exists(outside + "/slachtoffer.txt"));
}

TEST_F(StorageTest, TheStudyAndItsBackupsAreTheOwnersAlone) {
  // Built directly instead of through `own`, because this storage has to keep backups.
  auto cloud = std::make_shared<FileStorage>(dir.filePath("cloud"), files, time,
                                             FileStorage::Options{.checksArrival = false, .fetch = {}, .label = "cloud", .keepsBackups = true, .offThread = false});
  // The write comes first: it makes the folder and the study that the backup reads. The study
  // holds a mailbox table, so its backup is a newly written document and not a plain copy, and
  // must still get the narrow mode.
  ASSERT_TRUE(finish(cloud->write(R"({"version":1,"tables":{"postbus":[{"secret":"s"}]}})")));
  ASSERT_TRUE(finish(cloud->backup()));
  const auto mode = [&](const char* path) {
    struct stat st {};
    // A path that cannot be examined gives 0777, which matches none of the modes expected below,
    // so a missing file fails the test.
    return ::stat(QFile::encodeName(dir.filePath(path)).constData(), &st) == 0 ? st.st_mode & 0777 : 0777u;
  };
  EXPECT_EQ(mode("cloud/vamsu.json"), 0600u);
  EXPECT_EQ(mode("cloud/Back-ups/vamsu-2024-06-10.json"), 0600u);
  EXPECT_EQ(mode("cloud"), 0700u);
  EXPECT_EQ(mode("cloud/Back-ups"), 0700u);
}

// A second copy under the same name gets `-2` and leaves the first alone. Text that is not JSON is
// kept as well, but with the value of `secret` blanked in place, since there are no tables to take
// out.
TEST_F(StorageTest, KeptCopiesTakeFreeNamesAndLeaveTheSecretOut) {
  auto host = std::make_shared<FakeCloudHost>();
  auto cloud = std::make_shared<CloudStudy>(dir.filePath("cloud"), dir.filePath("support"), host, files, time,
                                            DownloadNudge::processWide());
  const std::string study = R"({"version":1,"tables":{"postbus":[{"secret":"geheim"}],"tasks":[]}})";
  const QString first = cloud->keepCopy("tirlu-voor-icloud-2024-06-10", study);
  const QString second = cloud->keepCopy("tirlu-voor-icloud-2024-06-10", "niet \"secret\": \"geheim\"");
  EXPECT_TRUE(first.endsWith("/Reservekopieën/tirlu-voor-icloud-2024-06-10.json"));
  EXPECT_TRUE(second.endsWith("/Reservekopieën/tirlu-voor-icloud-2024-06-10-2.json"));
  EXPECT_EQ(readText(first).find("geheim"), std::string::npos);
  EXPECT_EQ(readText(second), "niet \"secret\": \"\"");
  // The name becomes part of a file name, so one that is empty or could lead to another folder is
  // refused with an exception.
  for (const char* bad : {"../weg", "a/b", "..", ""}) {
    EXPECT_THROW(cloud->keepCopy(bad, study), AppError) << bad;
  }
  cloud->remember(true);
  EXPECT_TRUE(QFile::exists(dir.filePath("support/icloud-studie")));
  cloud->remember(false);
  // The second call finds no marker file left to remove and must accept that.
  cloud->remember(false);
  EXPECT_FALSE(QFile::exists(dir.filePath("support/icloud-studie")));
}

// Who wrote the study last is recorded in two places, with the cloud host and in `bron.json` in
// the folder, and `source` weighs the two. Without a record in either there is no value; when one
// of them cannot be read the result is an error, not the other record.
TEST_F(StorageTest, SourceRecordTheNewerWinsAndAFailedReadIsNoAnswer) {
  auto host = std::make_shared<FakeCloudHost>();
  auto cloud = std::make_shared<CloudStudy>(dir.filePath("cloud"), dir.filePath("support"), host, files, time,
                                            DownloadNudge::processWide());
  const auto source = [&] {
    auto f = cloud->source();
    finish(f);
    return f;
  };
  EXPECT_EQ(source().value(), std::nullopt);

  host->record = R"({"toestel":"iphone","op":1000})";
  // The fraction of `op` is dropped: 2000.9 reads as 2000, which still beats the host's 1000.
  writeText(dir.filePath("cloud/bron.json"), R"({"toestel":"ipad","op":2000.9})");
  EXPECT_EQ(source().value(), (StudySource{2000, "ipad"}));
  // On equal times the host's record wins.
  writeText(dir.filePath("cloud/bron.json"), R"({"toestel":"ipad","op":1000})");
  EXPECT_EQ(source().value(), (StudySource{1000, "iphone"}));
  // A device that is not a string makes the record unusable, so its later time of 9000 does not
  // count and the host's record is the answer.
  writeText(dir.filePath("cloud/bron.json"), R"({"toestel":5,"op":9000})");
  EXPECT_EQ(source().value(), (StudySource{1000, "iphone"}));

  host->sourceFails = true;
  EXPECT_TRUE(source().error());
  host->sourceFails = false;
  // The host still has a good record here. It is not returned, because the unread file might hold
  // a newer one.
  files.failWhen = [](const std::string& op, const QString& path) { return op == "read" && path.endsWith("bron.json"); };
  EXPECT_TRUE(source().error());
  files.failWhen = nullptr;

  // The time comes in as microseconds and is stored as whole milliseconds: 1,718,000,000,123,456
  // becomes 1,718,000,000,123. Both places get the same text, and the folder is left without a
  // temporary.
  ASSERT_TRUE(finish(cloud->setSource("mac", 1'718'000'000'123'456)));
  EXPECT_EQ(host->saved.back(), R"({"toestel":"mac","op":1718000000123})");
  EXPECT_EQ(readText(dir.filePath("cloud/bron.json")), R"({"toestel":"mac","op":1718000000123})");
  EXPECT_EQ(filesIn(dir.filePath("cloud")), QStringList{"bron.json"});
}

// Two things decide: whether the path lies in the iCloud Drive folder, and whether its last part
// is the app's folder name. A trailing slash does not matter, and the right name outside iCloud
// Drive is not enough.
TEST(Storage, JudgeFolder) {
  EXPECT_EQ(judgeFolder("/Users/a/Library/Mobile Documents/com~apple~CloudDocs/Vamsu/"), PickedFolder::vamsu);
  EXPECT_EQ(judgeFolder("/Users/a/Library/Mobile Documents/com~apple~CloudDocs/School"), PickedFolder::otherICloud);
  EXPECT_EQ(judgeFolder("/home/a/Vamsu"), PickedFolder::notICloud);
}

}  // namespace
}  // namespace vamsu::app
