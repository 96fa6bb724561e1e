/*
 * Checks the typed reads and writes of ZuveziDefaults over a real preferences file in a temporary
 * folder. Several checks write through one object and read through another, or put raw values in
 * place with a bare PreferenceStore, so that they test what the file holds and not what one object
 * remembers. They cover the fallback to a key's default, removal by writing no value, and a group
 * of changes committed in one write.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include "tests/lock/core/FileWrites.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

class ZuveziDefaultsTest : public ::testing::Test {
 protected:
  // Must be declared before defaults, whose initializer asks it for the path; the folder is then
  // also removed after defaults is destroyed.
  QTemporaryDir dir;
  ZuveziDefaults defaults{dir.filePath("groep.json")};
};

// A value of the wrong kind must read as the key's default, not be coerced:
// a block length stored as 25.0 is not 25 minutes, a "true" text is not true.
TEST_F(ZuveziDefaultsTest, ValueOfAnotherKindReadsAsTheKeysDefault) {
  ASSERT_TRUE(defaults.set(keys::clockZone, 3600));  // a real int, to tell reads apart
  // The flag and number rows are chosen so that coercion would show: "true" and 1 would turn
  // active on against its default of false, 0 would turn sessionFixed off against its default of
  // true, and 25.0 or true would give sessionBlock 25 or 1 instead of 0. The kind must match even
  // between numbers: the whole number 3600 is no clockSkew.
  const std::vector<std::pair<std::string_view, PrefValue>> wrongKinds = {
      {keys::active.name, PrefValue("true")},
      {keys::active.name, PrefValue(1)},
      {keys::sessionFixed.name, PrefValue(0)},
      {keys::islandTimer.name, PrefValue("nee")},
      {keys::sessionBlock.name, PrefValue(25.0)},
      {keys::sessionBlock.name, PrefValue(true)},
      {keys::start.name, PrefValue(1700000000.0)},
      {keys::courseName.name, PrefValue(std::int64_t{7})},
      {keys::clockSkew.name, PrefValue(std::int64_t{3600})},
      {keys::selection.name, PrefValue("{}")},
      {keys::routines.name, PrefValue(PrefMap{})},
      {keys::clockAnchor.name, PrefValue(PrefList{})},
  };
  // One wrong value is stored per round, yet all keys are read, so a wrong kind and an absent key
  // have to give the same result.
  for (const auto& [name, value] : wrongKinds) {
    SCOPED_TRACE(std::string(name));
    PreferenceStore(defaults.file()).set(std::string(name), value);
    // Presence is judged by the name alone, so a key can exist and still read as its default.
    EXPECT_TRUE(defaults.exists(name));
    EXPECT_FALSE(defaults.flag(keys::active));
    EXPECT_TRUE(defaults.flag(keys::sessionFixed));
    EXPECT_TRUE(defaults.flag(keys::islandTimer));
    EXPECT_EQ(defaults.integer(keys::sessionBlock), 0);
    EXPECT_FALSE(defaults.get(keys::start).has_value());
    EXPECT_FALSE(defaults.get(keys::courseName).has_value());
    EXPECT_FALSE(defaults.get(keys::clockSkew).has_value());
    EXPECT_FALSE(defaults.get(keys::selection).has_value());
    EXPECT_TRUE(defaults.list(keys::routines).empty());
    EXPECT_TRUE(defaults.map(keys::clockAnchor).empty());
    PreferenceStore(defaults.file()).remove(std::string(name));
  }
  // The correctly stored integer still reads, so the zeros in the loop come from the wrong kinds
  // and not from a read that fails for every value.
  EXPECT_EQ(defaults.integer(keys::clockZone), 3600);
}

// Keys that nothing on this platform writes read as a machine that never
// had them: nothing paired, no own-app tokens, island timer on.
TEST_F(ZuveziDefaultsTest, KeysNothingWritesReadAsNeverSet) {
  // Nothing is stored before these reads, so the results are the defaults themselves; a caller
  // can't tell them from a stored value without exists().
  EXPECT_TRUE(defaults.list(keys::touchpoints).empty());
  EXPECT_FALSE(defaults.get(keys::lastTapTouchpoint).has_value());
  EXPECT_TRUE(defaults.map(keys::pointSelections).empty());
  EXPECT_FALSE(defaults.get(keys::ownApp).has_value());
  EXPECT_FALSE(defaults.get(keys::ownCategory).has_value());
  EXPECT_FALSE(defaults.flag(keys::blockRemoval));
  EXPECT_FALSE(defaults.flag(keys::doNotDisturb));
  EXPECT_TRUE(defaults.flag(keys::islandTimer));
  EXPECT_TRUE(defaults.flag(keys::sessionFixed));
  EXPECT_FALSE(defaults.flag(keys::active));
}

TEST_F(ZuveziDefaultsTest, EachKindReadsBackAsWrittenAndNoValueRemovesTheKey) {
  // The fraction has to survive the file, since the date is compared exactly after reading.
  const Date start = dateFromSeconds(1700000123.456789);
  const PrefList breaks{PrefValue(PrefList{PrefValue(1700000200.5), PrefValue(1700000500.25)})};
  ASSERT_TRUE(defaults.set(keys::active, true));
  ASSERT_TRUE(defaults.set(keys::start, start));
  ASSERT_TRUE(defaults.set(keys::sessionBlock, 25));
  ASSERT_TRUE(defaults.set(keys::clockSkew, -3600.5));
  ASSERT_TRUE(defaults.set(keys::courseName, "Wiskunde B"));
  ASSERT_TRUE(defaults.set(keys::selection, QByteArray("{\"a\":[]}")));
  ASSERT_TRUE(defaults.set(keys::sessionBreaks, breaks));
  ASSERT_TRUE(defaults.set(keys::emergencyStops, PrefMap{{"zt12", PrefValue(2)}}));

  // Stands for a later reader of the same file, which did not write these values itself.
  ZuveziDefaults next(defaults.file());
  EXPECT_TRUE(next.flag(keys::active));
  EXPECT_EQ(next.get(keys::start), start);
  EXPECT_EQ(next.integer(keys::sessionBlock), 25);
  EXPECT_EQ(next.get(keys::clockSkew), -3600.5);
  EXPECT_EQ(next.get(keys::courseName), "Wiskunde B");
  EXPECT_EQ(next.get(keys::selection), QByteArray("{\"a\":[]}"));
  EXPECT_EQ(next.list(keys::sessionBreaks), breaks);
  EXPECT_EQ(next.map(keys::emergencyStops), (PrefMap{{"zt12", PrefValue(2)}}));

  ASSERT_TRUE(next.set(keys::active, std::nullopt));
  ASSERT_TRUE(next.set(keys::start, std::nullopt));
  ASSERT_TRUE(next.set(keys::courseName, std::nullopt));
  // Asked of the first object, which wrote these keys: it has to notice that another object
  // removed them.
  EXPECT_FALSE(defaults.exists(keys::active.name));
  EXPECT_FALSE(defaults.exists(keys::start.name));
  EXPECT_FALSE(defaults.exists(keys::courseName.name));
}

// A group of changes is one write of the file, made on what the file holds
// at that moment: a key another writer stored since the last read stays.
TEST_F(ZuveziDefaultsTest, AGroupOfChangesIsOneWriteOverTheFileAsItIsNow) {
  ASSERT_TRUE(defaults.set(keys::courseName, "Wiskunde"));
  ASSERT_TRUE(defaults.set(keys::taskName, "Lezen"));
  ASSERT_TRUE(defaults.flag(keys::islandTimer));  // read: the file is cached now
  ASSERT_TRUE(PreferenceStore(defaults.file()).set(std::string(keys::planFailed.name), true));
  // Set up after the preparing writes, so the count below is that of the commit alone.
  testing::FileWrites writes(defaults.file());

  // Collects changes in order without touching the file until commit. The second sessionBlock
  // replaces the 25 with 50, and the infinity leaves no key behind while the rest of the group is
  // still stored and commit still returns true.
  ZuveziDefaults::Changes changes;
  changes.set(keys::active, true)
      .set(keys::sessionBlock, 25)
      .set(keys::start, dateFromSeconds(1'700'000'000.5))
      .remove(keys::taskName.name)
      .set(keys::courseName, "Biologie")
      .set(keys::sessionBlock, 50)
      .set(keys::clockSkew, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(defaults.commit(std::move(changes)));

  EXPECT_EQ(writes.take(), 1);
  ZuveziDefaults fresh(defaults.file());
  EXPECT_TRUE(fresh.flag(keys::active));
  EXPECT_EQ(fresh.integer(keys::sessionBlock), 50) << "the later change of a key wins";
  EXPECT_EQ(fresh.get(keys::start), dateFromSeconds(1'700'000'000.5));
  EXPECT_EQ(fresh.get(keys::courseName), "Biologie");
  EXPECT_FALSE(fresh.exists(keys::taskName.name));
  EXPECT_FALSE(fresh.exists(keys::clockSkew.name)) << "a number the file cannot hold";
  EXPECT_TRUE(fresh.flag(keys::planFailed)) << "written by another writer meanwhile";

  // An empty group counts as success, so a caller need not test for changes before committing.
  EXPECT_TRUE(defaults.commit({}));
  EXPECT_EQ(writes.take(), 0) << "an empty group writes nothing";
}

}  // namespace
}  // namespace vamsu::lock
