/*
 * Checks a store of typed values kept in one JSON file, mostly by changing the file through one
 * store, or writing it directly, and reading it through another store on the same path. What is
 * compared has then been through the file and not just through memory. A file that cannot be read
 * as settings has to turn up whole under a second name after the next set, while single values of
 * an unknown form in a sound file have to stay where they are. The last test reads and writes one
 * store from two threads.
 */
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/files/FileSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/HostileFiles.h"

namespace vamsu {
namespace {

// Each test gets a directory of its own, removed with the fixture. Nothing makes prefs.json here,
// so a store starts without a file unless the test writes one first.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath("prefs.json"); }
};

TEST_F(PreferenceStoreTest, EveryKindReadsBackAsItsOwnKindInANewStore) {
  const PrefMap nested{{"n", PrefValue(3)}, {"d", PrefValue(3.0)}, {"t", PrefValue("x")}};
  // Whole numbers appear as int and as double side by side, because a file that wrote 6 and 6.0
  // alike would give one of them back as the wrong kind. The bytes are given with their length,
  // since the first is zero and would otherwise end them at once.
  const std::vector<std::pair<std::string, PrefValue>> cases = {
      {"bool", PrefValue(true)},
      {"int", PrefValue(std::int64_t{6})},
      {"double", PrefValue(6.0)},
      {"fraction", PrefValue(0.1)},
      {"string", PrefValue("zuvezi")},
      {"date", PrefValue(PrefDate{1700000000.123456})},
      {"bytes", PrefValue(QByteArray("\x00\x01\xff", 3))},
      {"list", PrefValue(PrefList{PrefValue(1), PrefValue(1.0), PrefValue(PrefDate{-5.5})})},
      {"map", PrefValue(nested)},
  };
  {
    PreferenceStore store(path());
    for (const auto& [k, v] : cases) ASSERT_TRUE(store.set(k, v));
  }
  PreferenceStore reread(path());
  for (const auto& [k, v] : cases) {
    auto got = reread.value(k);
    ASSERT_TRUE(got.has_value()) << k;
    EXPECT_EQ(*got, v) << k;
  }
  EXPECT_FALSE(reread.doubleValue("int").has_value()) << "an int is not a double";
  EXPECT_FALSE(reread.intValue("double").has_value()) << "a double is not an int";
  EXPECT_FALSE(reread.boolValue("string").has_value());
  EXPECT_EQ(reread.intValue("int"), 6);
}

TEST_F(PreferenceStoreTest, NoValueRemovesTheKey) {
  PreferenceStore store(path());
  store.set("a", PrefValue(1));
  store.set("a", std::nullopt);
  EXPECT_FALSE(store.value("a").has_value());
  // JSON has no way to write NaN, so setting it leaves the key without a value, as setting none
  // does.
  store.set("b", PrefValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(store.value("b").has_value());
  EXPECT_TRUE(PreferenceStore(path()).keys().empty());
}

TEST_F(PreferenceStoreTest, SeesAndKeepsAnotherWritersChanges) {
  PreferenceStore first(path());
  PreferenceStore second(path());
  // Both stores exist before the file has any key. One that held on to what it read when it was
  // made would write only "twee" below, and the first would not see that key.
  first.set("een", PrefValue(1));
  second.set("twee", PrefValue(2));  // must not drop "een"
  EXPECT_EQ(first.intValue("twee"), 2);
  EXPECT_EQ(second.intValue("een"), 1);
}

TEST_F(PreferenceStoreTest, DamagedFileIsKeptAsideNotOverwritten) {
  {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ kapot");
  }
  PreferenceStore store(path());
  EXPECT_FALSE(store.value("x").has_value());
  ASSERT_TRUE(store.set("x", PrefValue(true)));
  // The star leaves the rest of the name open. Exactly one match shows that a single set put a
  // single copy aside.
  const QStringList aside = QDir(dir.path()).entryList({"prefs.json.onleesbaar-*"});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(dir.filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("{ kapot"));
}

TEST_F(PreferenceStoreTest, AValueNestedTooDeepMakesTheFileDamagedNotACrash) {
  // 2,000 lists inside each other is 4 KB that exhausted a small stack while
  // becoming typed values; 20,000 exhausts any.
  for (const int depth : {2000, 20000}) {
    // A new directory for each depth, so that the copy put aside at 2,000 is not counted again at
    // 20,000.
    QTemporaryDir fresh;
    const QString file = fresh.filePath("prefs.json");
    // The brackets match, so the text is well-formed JSON and only its depth can make it damaged.
    // For 2,000 it is 4,006 bytes.
    const QByteArray deep = "{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(deep);
    }
    PreferenceStore store(file);
    EXPECT_FALSE(store.value("x").has_value()) << depth;
    EXPECT_TRUE(store.keys().empty()) << depth;
    ASSERT_TRUE(store.set("y", PrefValue(1))) << depth;
    EXPECT_EQ(PreferenceStore(file).intValue("y"), 1) << depth;
    const QStringList aside = QDir(fresh.path()).entryList({"prefs.json.onleesbaar-*"});
    ASSERT_EQ(aside.size(), 1) << depth;
    QFile kept(fresh.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), deep) << depth;
  }
}

TEST_F(PreferenceStoreTest, WhatIsNoSettingsFileReadsAsDamagedAtOnceAndIsKeptAside) {
  for (const testing::Hostile kind : testing::kEveryHostile) {
    SCOPED_TRACE(testing::nameOf(kind));
    QTemporaryDir fresh;
    const QString file = fresh.filePath("voorkeuren.json");
    ASSERT_TRUE(testing::makeHostile(file, kind));
    // The one kind that is a proper settings file: its 80,000 keys have to be read, become 80,001
    // with the next set, and nothing is put aside. With the other kinds the store starts empty and
    // ends with just the new key.
    const bool readable = kind == testing::Hostile::manyKeys;
    PreferenceStore store(file);
    // A FIFO held the read for ever and /dev/zero filled memory.
    EXPECT_EQ(store.keys().size(), readable ? 80'000u : 0u);
    EXPECT_EQ(store.intValue("k0"), readable ? std::optional<std::int64_t>(0) : std::nullopt);
    ASSERT_TRUE(store.set("nieuw", PrefValue(1)));
    EXPECT_EQ(PreferenceStore(file).keys().size(), readable ? 80'001u : 1u);
    // What is put aside can be a FIFO, which QDir lists only when system entries are asked for.
    EXPECT_EQ(QDir(fresh.path()).entryList({"voorkeuren.json.onleesbaar-*"}, QDir::AllEntries | QDir::System).size(),
              readable ? 0 : 1);
  }
}

// The writer never writes what its reader would refuse and set aside with
// every key in it (a 7.98 MiB file came back pretty-printed at 10.38 MB and
// lost all its keys at the next start): the change that would pass the limit
// is refused, the file stays as it was, and a new store still reads it all.
TEST_F(PreferenceStoreTest, AChangeThatWouldPassTheSettingsLimitIsRefusedAndEveryKeyStays) {
  const std::int64_t limit = FileSystem::kMaxSettingsBytes;
  // A new QFileInfo for each call, because one that is kept may go on answering with the size it
  // read first.
  const auto size = [&] { return QFileInfo(path()).size(); };
  {
    // Filled by the store itself, a megabyte at a time.
    PreferenceStore store(path());
    ASSERT_TRUE(store.set("zuvezi.actief", PrefValue(true)));
    // Counts the fillings that went in, and so is also the number of the first one refused: after
    // vulling.0 to vulling.6 it is 7, and vulling.7 must be absent. The bound of 12 ends the loop
    // for a store that never refuses.
    int kept = 0;
    while (kept < 12 && store.set("vulling." + std::to_string(kept), PrefValue(std::string(1 << 20, 'x')))) ++kept;
    ASSERT_LT(kept, 12) << "never refused; the file is " << size() << " bytes";
    EXPECT_LE(size(), limit);
    // One filling is 1,024 KiB; the other 76 KiB leave room for its key and the layout. A larger
    // gap would mean that a filling was refused that still fitted.
    EXPECT_GT(size(), limit - (1100 << 10)) << "filled to just under the limit";
    EXPECT_FALSE(store.value("vulling." + std::to_string(kept)).has_value());
    const PreferenceStore next(path());
    EXPECT_EQ(next.keys().size(), static_cast<std::size_t>(kept) + 1);
    EXPECT_EQ(next.boolValue("zuvezi.actief"), true);
  }
  {
    // Written compact by another program: a megabyte that the store's
    // indented form, a line for each value, would make ten.
    std::string compact = R"({"zuvezi.actief":true,"lijst":[)";
    // Nine characters for each item and a comma between them make 999,999 in all. Indented, one
    // item takes nine lines: four that open, one for the 0 and four that close.
    for (int i = 0; i < 100'000; ++i) compact += i ? ",[[[[0]]]]" : "[[[[0]]]]";
    compact += "]}";
    ASSERT_LT(static_cast<std::int64_t>(compact.size()), limit);
    {
      QFile f(path());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(compact.data(), static_cast<qint64>(compact.size()));
    }
    PreferenceStore store(path());
    // The new key is small; it is writing the whole file out again in the indented form that
    // passes the limit.
    EXPECT_FALSE(store.set("zuvezi.start", PrefValue(PrefDate{1700000000.0})));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared before it reaches the macro, so that a failure does not print two texts of a
    // megabyte.
    EXPECT_EQ(f.readAll().toStdString() == compact, true) << "the file stays as it was";
    const PreferenceStore next(path());
    EXPECT_EQ(next.boolValue("zuvezi.actief"), true);
    EXPECT_EQ(next.listValue("lijst").value_or(PrefList{}).size(), 100'000u);
    // A change that leaves the file within the limit is made.
    EXPECT_TRUE(store.remove("lijst"));
    // The same store had "zuvezi.start" refused above. That key must not have lingered in memory
    // and reached the file with this later change.
    EXPECT_EQ(PreferenceStore(path()).keys(), std::vector<std::string>{"zuvezi.actief"});
  }
  EXPECT_TRUE(QDir(dir.path()).entryList({"prefs.json.onleesbaar-*"}).isEmpty());
}

TEST_F(PreferenceStoreTest, ValuesItCannotReadAreCarriedThroughUntouched) {
  {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The store has no kind for a plain object, for null, or for an object with a second key
    // beside its date. Only "e" is listed as a key, yet the other three have to be written back
    // with each change.
    f.write(R"({"a":{"x":1},"b":null,"d":{"date":5,"note":"x"},"e":6})");
  }
  PreferenceStore store(path());
  EXPECT_EQ(store.keys(), std::vector<std::string>{"e"});
  ASSERT_TRUE(store.set("z", PrefValue(1)));
  // Parses the file directly, because the store itself does not show the values it cannot read.
  const auto fileNow = [&] {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return Json::parse(f.readAll().toStdString());
  };
  EXPECT_EQ(fileNow(), Json::parse(R"({"a":{"x":1},"b":null,"d":{"date":5,"note":"x"},"e":6,"z":1})"));
  ASSERT_TRUE(store.remove("e"));
  // The first store still has the null from its own last write. It has to take in the new text
  // from the file to answer the last check.
  ASSERT_TRUE(PreferenceStore(path()).set("b", PrefValue("nu wel")));  // another writer
  EXPECT_EQ(fileNow(), Json::parse(R"({"a":{"x":1},"b":"nu wel","d":{"date":5,"note":"x"},"z":1})"));
  EXPECT_EQ(store.stringValue("b"), "nu wel");
}

TEST_F(PreferenceStoreTest, ReadersOnAnotherThreadNeverSeeTornValues) {
  PreferenceStore store(path());
  // Set before the reader starts, since the reader counts a missing list as torn too.
  store.set("paar", PrefValue(PrefList{PrefValue(0), PrefValue(0)}));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      // Both numbers come from one read and were written in one set, so a difference between them
      // means that the read fell halfway through a change.
      auto list = store.listValue("paar");
      if (!list || list->size() != 2 || !((*list)[0] == (*list)[1])) ++torn;
    }
  });
  for (int i = 1; i <= 200; ++i) {
    store.set("paar", PrefValue(PrefList{PrefValue(i), PrefValue(i)}));
  }
  // Has to come before the join, which would otherwise wait for a loop that does not end.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace vamsu
