/*
 * Checks a folder that keeps each record in a JSON file named after it, both by saving and loading
 * and by putting files there directly. The answers of load are kept apart: a record, none when
 * there is no folder yet or the name is not allowed, and a RecordStoreError when something is in
 * the record's place that cannot be read. A caller can so tell a damaged record from a missing
 * one. A save that fails answers false, and one that replaces an unreadable record has to leave
 * the old content under another name.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/records/RecordStore.h"
#include "tests/support/HostileFiles.h"

namespace vamsu {
namespace {

TEST(FolderRecordStore, SavesAndLoadsRecordsByName) {
  QTemporaryDir dir;
  FolderRecordStore store(dir.filePath("Records"));
  EXPECT_EQ(store.load("studie-bron"), std::nullopt);  // no folder yet: no records
  // The text has a letter outside ASCII and a quote, so it comes back equal only if encoding and
  // escaping both hold.
  CloudRecord record{"Focus", Json{{"tekst", "é\"x"}, {"op", 12}}, 99};
  ASSERT_TRUE(store.save("studie-bron", record));
  // The ending is added even to a name that already has it, giving focus-mac.json.json. A record
  // named "focus-mac" would thus have a different file.
  ASSERT_TRUE(store.save("focus-mac.json", CloudRecord{"Focus", Json{{"tekst", "f"}}, std::nullopt}));
  const auto back = store.load("studie-bron");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, "Focus");
  EXPECT_EQ(back->fields, record.fields);
  EXPECT_EQ(back->modifiedMillis, 99);
  EXPECT_EQ(store.load("focus-mac.json")->modifiedMillis, std::nullopt);
  // Saving replaces every field.
  ASSERT_TRUE(store.save("studie-bron", CloudRecord{"Focus", Json{{"tekst", "nieuw"}}, 100}));
  // The field "op" of the first save is gone: the old fields are not merged with the new.
  EXPECT_EQ(store.load("studie-bron")->fields, (Json{{"tekst", "nieuw"}}));
  // Hidden files are listed too, so a temporary file left behind by a save would show up here.
  EXPECT_EQ(QDir(dir.filePath("Records")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"focus-mac.json.json", "studie-bron.json"}));
}

TEST(FolderRecordStore, AStoreThatCannotBeReadFailsInsteadOfAnsweringNone) {
  QTemporaryDir dir;
  FolderRecordStore store(dir.filePath("Records"));
  // This also makes the Records folder itself, which the damaged file below needs, as nothing has
  // been saved yet.
  QDir().mkpath(dir.filePath("Records/kapot.json"));  // a folder in the record's place
  EXPECT_THROW(store.load("kapot"), RecordStoreError);
  QFile damaged(dir.filePath("Records/half.json"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{\"recordType\":");
  damaged.close();
  EXPECT_THROW(store.load("half"), RecordStoreError);

  // Opening it creates a plain file where the store expects its folder. That has to fail, unlike a
  // folder that does not exist yet, which just has no records.
  QFile blocking(dir.filePath("bestand"));
  ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
  FolderRecordStore blocked(dir.filePath("bestand"));
  EXPECT_THROW(blocked.load("studie-bron"), RecordStoreError);
  EXPECT_FALSE(blocked.save("studie-bron", CloudRecord{"Focus", Json::object(), 1}));
}

TEST(FolderRecordStore, ModifiedIsRoundedAsEveryMomentAndBounded) {
  QTemporaryDir dir;
  FolderRecordStore store(dir.path());
  // The moment as it is written in the file, and what load makes of it. Halves go away from zero,
  // so 1.5 becomes 2 and -1.5 becomes -2. The bound of 8,640,000,000,000,000 itself is still taken
  // and one more is not; a text in quotes gives none, even with a number in it.
  struct Case {
    const char* modified;
    std::optional<std::int64_t> millis;
  } cases[] = {
      {"99", 99},
      {"1.5", 2},
      {"-1.5", -2},
      {"2.4999", 2},
      {"1e300", std::nullopt},
      {"-1e300", std::nullopt},
      {"8640000000000000", 8'640'000'000'000'000},
      {"8640000000000001", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"\"5\"", std::nullopt},
  };
  for (const auto& c : cases) {
    QFile file(dir.filePath("r.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The moment is pasted in as raw text, so that forms such as 1e300 reach the reader just as
    // they stand in the table.
    file.write(QByteArray(R"({"recordType":"Focus","fields":{"tekst":"t"},"modified":)") + c.modified + "}");
    file.close();
    const auto record = store.load("r");
    // A moment that cannot be used costs the record only its moment: it still loads, with its
    // fields.
    ASSERT_TRUE(record) << c.modified;
    EXPECT_EQ(record->modifiedMillis, c.millis) << c.modified;
    EXPECT_EQ(record->fields, (Json{{"tekst", "t"}})) << c.modified;
  }
}

TEST(FolderRecordStore, ARecordNestedTooDeepIsDamagedAndKeptAsideBySaving) {
  QTemporaryDir dir;
  FolderRecordStore store(dir.path());
  // Well-formed JSON with matching brackets, so that the depth alone makes the load fail.
  const QByteArray deep = R"({"recordType":"Focus","fields":{"tekst":)" + QByteArray(20000, '[') +
                          QByteArray(20000, ']') + "}}";
  QFile file(dir.filePath("studie-bron.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(deep);
  file.close();
  EXPECT_THROW(store.load("studie-bron"), RecordStoreError);
  // Saving has to work even though loading throws, or a damaged record could not be replaced.
  ASSERT_TRUE(store.save("studie-bron", CloudRecord{"Focus", Json{{"tekst", "nieuw"}}, 7}));
  EXPECT_EQ(store.load("studie-bron")->fields, (Json{{"tekst", "nieuw"}}));
  const QStringList aside = QDir(dir.path()).entryList({"studie-bron.json.onleesbaar-*"});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(dir.filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), deep);
}

TEST(FolderRecordStore, WhatIsNoRecordFailsItsLoadAtOnceAndIsKeptAsideBySaving) {
  for (const testing::Hostile kind : testing::kEveryHostile) {
    SCOPED_TRACE(testing::nameOf(kind));
    QTemporaryDir dir;
    FolderRecordStore store(dir.path());
    ASSERT_TRUE(testing::makeHostile(dir.filePath("focus-iphone.json.json"), kind));
    if (kind == testing::Hostile::manyKeys) {
      // A record of many unknown keys reads, in linear time.
      const auto loaded = store.load("focus-iphone.json");
      ASSERT_TRUE(loaded);
      // None of the keys gives a type, which leaves it empty and is no error. The checks after
      // this branch expect a refusal, so this kind skips them.
      EXPECT_EQ(loaded->type, "");
      continue;
    }
    EXPECT_THROW(store.load("focus-iphone.json"), RecordStoreError);
    ASSERT_TRUE(store.save("focus-iphone.json", CloudRecord{"Focus", Json{{"tekst", "nieuw"}}, 7}));
    EXPECT_EQ(store.load("focus-iphone.json")->fields, (Json{{"tekst", "nieuw"}}));
    EXPECT_EQ(QDir(dir.path()).entryList({"focus-iphone.json.json.onleesbaar-*"}, QDir::AllEntries | QDir::System).size(),
              1);
  }
  // Beyond any record's size: refused without reading it whole.
  QTemporaryDir dir;
  QFile huge(dir.filePath("groot.json"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write(R"({"recordType":"Focus","fields":{"tekst":")");
  // 5 MiB of text in an otherwise proper record, so that only its size can have it refused.
  huge.write(QByteArray(5 << 20, 'x'));
  huge.write(R"("}})");
  huge.close();
  EXPECT_THROW(FolderRecordStore(dir.path()).load("groot"), RecordStoreError);
}

TEST(FolderRecordStore, NamesStayInsideTheStore) {
  QTemporaryDir dir;
  FolderRecordStore store(dir.filePath("Records"));
  // Names with a separator, the empty name and the two dot names. A load answers none for them and
  // does not throw.
  for (const char* name : {"../buiten", "a/b", "", ".", ".."}) {
    EXPECT_FALSE(store.save(name, CloudRecord{"Focus", Json{{"tekst", "x"}}, 1})) << name;
    EXPECT_EQ(store.load(name), std::nullopt) << name;
  }
  // Where "../buiten" would have ended up, one level above Records.
  EXPECT_FALSE(QFile::exists(dir.filePath("buiten.json")));
}

}  // namespace
}  // namespace vamsu
