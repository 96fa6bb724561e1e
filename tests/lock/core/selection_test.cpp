// The selection of apps, categories and websites to lock: its stored JSON,
// its limits, and adding only while a lock holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {

// Lets a failed comparison print the JSON. The test library finds it by argument-dependent lookup,
// which does not look into an unnamed namespace, so it has to stand beside the type, outside the
// one below.
inline void PrintTo(const FamilyActivitySelection& s, std::ostream* out) {
  *out << s.toJson().toStdString();
}

namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;

// Makes the tokens from "from" up to but not including from + count: apps(3, 4) is app.3 to app.6.
// Calls with overlapping ranges share tokens, which the merge tests rely on.
FamilyActivitySelection apps(int from, int count) {
  FamilyActivitySelection s;
  for (int i = from; i < from + count; ++i) s.applicationTokens.insert({"app." + std::to_string(i)});
  return s;
}

FamilyActivitySelection sites(int from, int count) {
  FamilyActivitySelection s;
  for (int i = from; i < from + count; ++i) s.webDomainTokens.insert({"site" + std::to_string(i) + ".nl"});
  return s;
}

// Counts from 0 each time, so a smaller set of categories is part of a larger one.
FamilyActivitySelection categories(int count) {
  FamilyActivitySelection s;
  for (int i = 0; i < count; ++i) s.categoryTokens.insert({"cat" + std::to_string(i)});
  return s;
}

// The union of both, kind by kind. Tokens in both count once: apps(0, 5) + apps(3, 4) equals
// apps(0, 7).
FamilyActivitySelection operator+(FamilyActivitySelection a, const FamilyActivitySelection& b) {
  a.applicationTokens.insert(b.applicationTokens.begin(), b.applicationTokens.end());
  a.categoryTokens.insert(b.categoryTokens.begin(), b.categoryTokens.end());
  a.webDomainTokens.insert(b.webDomainTokens.begin(), b.webDomainTokens.end());
  return a;
}

// --- the stored form

TEST(FamilyActivitySelectionTest, TheEmptySelectionWritesAllThreeKeys) {
  // Reading refuses a selection that lacks one of the lists, so an empty list has to be written
  // out as well.
  EXPECT_EQ(FamilyActivitySelection{}.toJson(),
            QByteArray(R"({"applicationTokens":[],"categoryTokens":[],"webDomainTokens":[]})"));
}

TEST(FamilyActivitySelectionTest, ReadsBackWhatItWrites) {
  const FamilyActivitySelection s = apps(0, 2) + sites(0, 1) + categories(1);
  // Compares the exact bytes: apps and categories carry their text under "id", websites under
  // "domain".
  EXPECT_EQ(s.toJson(), QByteArray(R"({"applicationTokens":[{"id":"app.0"},{"id":"app.1"}],)"
                                   R"("categoryTokens":[{"id":"cat0"}],"webDomainTokens":[{"domain":"site0.nl"}]})"));
  EXPECT_EQ(FamilyActivitySelection::fromJson(s.toJson()), s);
}

// Unknown keys and another order are accepted, but one bad token refuses the whole selection. It
// is not skipped, so a damaged value cannot pass for a smaller selection.
TEST(FamilyActivitySelectionTest, EveryKeyIsRequired) {
  const struct {
    const char* what;
    const char* json;
    bool decodes;
  } cases[] = {
      {"all three, keys in another order, extra keys",
       R"({"webDomainTokens":[{"domain":"a.nl","x":1}],"extra":true,"categoryTokens":[],"applicationTokens":[{"id":"b"}]})",
       true},
      {"no categoryTokens", R"({"applicationTokens":[],"webDomainTokens":[]})", false},
      {"no applicationTokens", R"({"categoryTokens":[],"webDomainTokens":[]})", false},
      {"no webDomainTokens", R"({"applicationTokens":[],"categoryTokens":[]})", false},
      {"a token without its key", R"({"applicationTokens":[{"domain":"a"}],"categoryTokens":[],"webDomainTokens":[]})",
       false},
      {"a token key of another kind", R"({"applicationTokens":[{"id":5}],"categoryTokens":[],"webDomainTokens":[]})",
       false},
      {"a token that is no object", R"({"applicationTokens":["a"],"categoryTokens":[],"webDomainTokens":[]})", false},
      {"a list that is none", R"({"applicationTokens":{},"categoryTokens":[],"webDomainTokens":[]})", false},
      {"an array", "[]", false},
      {"no JSON", "{applicationTokens", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FamilyActivitySelection::fromJson(QByteArray(c.json)).has_value(), c.decodes);
  }
}

// Bytes that are not UTF-8 are written replaced: the selection is stored,
// never removed, and reads back.
TEST(FamilyActivitySelectionTest, TextThatIsNotUtf8IsWrittenReplaced) {
  FamilyActivitySelection s;
  // The length 6 is "app." and two bytes that cannot occur in UTF-8.
  s.applicationTokens.insert({std::string("app.\xff\xfe", 6)});
  const std::optional<FamilyActivitySelection> back = FamilyActivitySelection::fromJson(s.toJson());
  ASSERT_TRUE(back);
  // Each bad byte comes back as U+FFFD, three bytes in UTF-8, so the six bytes that went in return
  // as ten. The token that is read back therefore differs from the one inserted.
  EXPECT_EQ(back->applicationTokens.begin()->id, "app.\xEF\xBF\xBD\xEF\xBF\xBD");
}

// --- the engine's selection

class SelectionTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");

  // The wall clock starts at the same moment that the tests pass to the engine.
  SelectionTest() { setWall(now); }

  // Begins five minutes before now, so that the lock is already running when a test makes its
  // choice.
  void lock() { core.life.begin(now - minutes(5), {.locked = true, .source = "tik", .tapped = true}); }
  // Decodes the stored value directly, without core.selection(), which can itself merge old
  // selections and write. A missing value and one that does not decode both come out empty here.
  FamilyActivitySelection stored() const {
    return FamilyActivitySelection::fromJson(core.defaults.get(keys::selection).value_or(QByteArray()))
        .value_or(FamilyActivitySelection{});
  }
};

TEST_F(SelectionTest, AStoredTokenWithInvalidBytesKeepsTheSelection) {
  lock();
  // A lock forbids taking away from what is stored. Nothing is stored yet, so the choice is taken
  // as it is and gets no answer.
  ASSERT_EQ(core.choose(apps(0, 2), now), std::nullopt) << "a first choice while nothing is stored";
  FamilyActivitySelection odd = apps(0, 2);
  // 0xC3 opens a two-byte sequence that is never completed, so this token cannot be written
  // unchanged.
  odd.applicationTokens.insert({std::string("app.\xc3", 5)});
  EXPECT_EQ(core.choose(odd, now), std::nullopt);
  EXPECT_TRUE(core.defaults.exists(keys::selection.name));
  // All three tokens count, the odd one with its byte replaced. If it spoiled the stored value,
  // the selection would read as empty in the middle of a lock.
  EXPECT_EQ(core.selection().applicationTokens.size(), 3u);
  EXPECT_TRUE(core.selected.canShield());
}

TEST_F(SelectionTest, TheLimitsOfAChoice) {
  const struct {
    const char* what;
    FamilyActivitySelection chosen;
    std::optional<std::string> answer;
  } cases[] = {
      {"50 apps", apps(0, 50), std::nullopt},
      {"51 apps", apps(0, 51), "teveelApps"},
      {"51 apps and 51 websites", apps(0, 51) + sites(0, 51), "teveelApps"},
      {"51 websites", sites(0, 51), "teveelSites"},
      {"50 apps, 50 websites and 200 categories", apps(0, 50) + sites(0, 50) + categories(200), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // app.900 occurs in none of the choices, so finding it afterwards shows that a refused choice
    // left the stored one alone.
    core.selected.setSelection(apps(900, 1));
    EXPECT_EQ(core.choose(c.chosen, now), c.answer);
    EXPECT_EQ(core.selection(), c.answer ? apps(900, 1) : c.chosen);
  }
}

TEST_F(SelectionTest, WithoutALockASmallerSelectionReplacesTheStoredOne) {
  core.selected.setSelection(apps(0, 5) + sites(0, 3));
  // Drops the calls recorded so far, so that the check below sees only what choose asks.
  planning.take();
  EXPECT_EQ(core.choose(apps(0, 2), now), std::nullopt);
  EXPECT_EQ(stored(), apps(0, 2));
  EXPECT_TRUE(planning.take().empty()) << "no shield to settle";
}

TEST_F(SelectionTest, DuringALockTheSelectionOnlyGrows) {
  lock();
  core.selected.setSelection(apps(0, 5) + sites(0, 3));
  planning.take();

  // The choice leaves out app.0 to app.2 and the websites, so it is added to the stored selection
  // instead of replacing it: app.0 to app.4 with app.3 to app.6 makes seven apps. The answer
  // "toevoegen" tells that this happened.
  EXPECT_EQ(core.choose(apps(3, 4), now), "toevoegen");
  EXPECT_EQ(stored(), apps(0, 7) + sites(0, 3));
  EXPECT_EQ(planning.take(), (std::vector<testing::PlanningCall>{{"settle", {true, now}}}))
      << "the shield is up now: it takes the new selection at once";

  EXPECT_EQ(core.choose(apps(0, 8) + sites(0, 3) + categories(2), now), std::nullopt) << "a superset";
  EXPECT_EQ(stored(), apps(0, 8) + sites(0, 3) + categories(2));

  const FamilyActivitySelection before = stored();
  // The limit applies to the sum: 3 + 48 websites and, below, 8 + 43 apps each make 51. Such a
  // choice is refused whole, without adding the part that would still fit.
  EXPECT_EQ(core.choose(sites(3, 48), now), "teveelSites") << "3 stored and 48 new";
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(core.choose(apps(100, 43), now), "teveelApps");
  EXPECT_EQ(stored(), before);
}

TEST_F(SelectionTest, DuringALockAStoredSetOverTheLimitIsNotCarriedAlong) {
  lock();
  core.selected.setSelection(apps(0, 60) + sites(0, 2));
  // With 60 apps stored, every sum would pass 50 and no choice could succeed. The stored apps are
  // therefore left out and only the three new ones remain. The two websites are within their limit
  // and stay: the rule works per kind.
  EXPECT_EQ(core.choose(apps(100, 3), now), "toevoegen");
  EXPECT_EQ(stored(), apps(100, 3) + sites(0, 2));
}

TEST_F(SelectionTest, ARoutineLockHoldsTheSelectionAsALockDoes) {
  core.selected.setSelection(apps(0, 3));
  // No session is begun here, so the lock comes from this routine alone, which started a minute
  // before the moment asked about.
  planning.routine = [](Date at) { return RoutineLock{at - Seconds(60), std::nullopt}; };
  EXPECT_EQ(core.choose(apps(0, 1), now), "toevoegen");
  EXPECT_EQ(stored(), apps(0, 3));
  EXPECT_EQ(planning.routineAsked, std::vector<Date>{now});
  EXPECT_EQ(planning.take(), (std::vector<testing::PlanningCall>{{"settle", {false, now}}}))
      << "no session wants the shield; the routine keeps it up";
}

TEST_F(SelectionTest, WhatCanBeShielded) {
  const struct {
    const char* what;
    FamilyActivitySelection stored;
    bool has, can;
  } cases[] = {
      {"nothing", {}, false, false},
      {"one category", categories(1), true, true},
      {"50 apps and 50 websites", apps(0, 50) + sites(0, 50), true, true},
      {"51 apps", apps(0, 51), true, false},
      {"51 websites", sites(0, 51), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core.selected.setSelection(c.stored);
    EXPECT_EQ(core.selected.hasSelection(), c.has);
    EXPECT_EQ(core.selected.canShield(), c.can);
  }
  // Lacks two of the three lists, so it counts as no selection at all.
  storeRaw(keys::selection.name, QByteArray(R"({"applicationTokens":[{"id":"a"}]})"));
  EXPECT_FALSE(core.selected.hasSelection()) << "a stored selection that does not decode";
}

// The phone build kept one selection per touchpoint; they merge into one,
// once, code by code.
TEST_F(SelectionTest, PerTouchpointSelectionsMergeOnceInTheOrderOfTheirCodes) {
  const auto data = [](const FamilyActivitySelection& s) { return PrefValue(s.toJson()); };
  // app.30 to app.39 are in both zt-a and zt-b, so the merge also has to deal with duplicates.
  storeRaw(keys::pointSelections.name,
           PrefMap{{"zt-b", data(apps(30, 30) + categories(2))},
                   {"zt-a", data(apps(0, 40) + sites(0, 2))},
                   {"zt-c", data(apps(200, 51) + sites(10, 1))},
                   {"zt-d", PrefValue(QByteArray("{kapot"))}});
  // A stored false marks the merge as still waiting.
  storeRaw(keys::pointSelectionsMerged.name, false);

  // Reading the selection is what sets off the merge.
  const FamilyActivitySelection merged = core.selection();

  // zt-a first (40 apps), then the first 10 of zt-b by their text; zt-c has
  // more than 50 apps, so only its website counts; zt-d does not decode.
  FamilyActivitySelection expected = apps(0, 40) + sites(0, 2) + categories(2) + sites(10, 1);
  std::vector<std::string> fromB;
  for (const auto& token : apps(30, 30).applicationTokens) fromB.push_back(token.id);
  std::sort(fromB.begin(), fromB.end());
  // A duplicate takes no place: app.30 to app.39 are already there, so the loop runs on through
  // app.40 to app.49 and stops at 50. The limit cuts only the apps of zt-b; its two categories are
  // in the expected set already.
  for (std::size_t i = 0; i < fromB.size() && expected.applicationTokens.size() < 50; ++i) {
    expected.applicationTokens.insert({fromB[i]});
  }
  EXPECT_EQ(merged, expected);
  EXPECT_EQ(merged.applicationTokens.size(), 50u);
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(core.defaults.value(keys::pointSelectionsMerged.name), PrefValue(true));
  EXPECT_EQ(core.selected.adoptPointSelections(), std::nullopt) << "only once";
}

TEST_F(SelectionTest, NoMergeUnlessMarkedAsWaiting) {
  const PrefMap table{{"zt-a", PrefValue(apps(0, 1).toJson())}};
  storeRaw(keys::pointSelections.name, table);
  // Only a stored false means waiting. No mark, true and the number 0 all leave the table
  // unmerged, so 0 is not read as false.
  for (const std::optional<PrefValue>& mark : {std::optional<PrefValue>(), std::optional<PrefValue>(true),
                                               std::optional<PrefValue>(0)}) {
    storeRaw(keys::pointSelectionsMerged.name, mark);
    EXPECT_TRUE(core.selection().empty());
  }

  // Waiting, but a table with a value that is not data: nothing to merge,
  // and the merge is done.
  storeRaw(keys::pointSelections.name, PrefMap{{"zt-a", PrefValue(apps(0, 1).toJson())}, {"zt-b", PrefValue(1)}});
  storeRaw(keys::pointSelectionsMerged.name, false);
  EXPECT_TRUE(core.selection().empty());
  EXPECT_EQ(core.defaults.value(keys::pointSelectionsMerged.name), PrefValue(true));
  // Nothing was merged, so no empty selection is written either.
  EXPECT_FALSE(core.defaults.exists(keys::selection.name));
}

}  // namespace
}  // namespace vamsu::lock
