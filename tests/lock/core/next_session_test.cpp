/*
 * Checks what is planned for the next session: how long a planned task holds, what is stored of
 * it, and when a suggested course gives way to the fallback. The tests walk tables of cases over
 * the core of the fixture. They write through setPlanTask, suggest or the preferences themselves,
 * then read back either the stored keys or the answers of core.next. The moment that counts as now
 * is passed in with the calls. The rows of a table share one store, so each round has to overwrite
 * what the round before it left.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;

// Dividing by 1000.0 keeps the milliseconds, which the case at 23:59:59.900 needs. A text that
// does not parse fails the test but does not stop it, since EXPECT_TRUE only records the failure.
Date at(const char* isoWithOffset) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODateWithMs);
  EXPECT_TRUE(t.isValid()) << isoWithOffset;
  return dateFromSeconds(static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0);
}

using NextSessionTest = CoreFixture;

// The test zone is Europe/Amsterdam.
TEST_F(NextSessionTest, APlannedTaskWithoutEndHoldsUntilTheComingLocalMidnight) {
  // A moment that is itself midnight gets the next midnight, a full day on. 23:30 UTC on the 10th
  // is 01:30 on the 11th in Amsterdam, so its midnight opens the 12th. On 31 March the clock skips
  // an hour: from 00:30 the coming midnight is 22.5 hours away, not 23.5, so adding fixed 24-hour
  // days would miss it.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-10T14:00:00+02:00", "2024-05-11T00:00:00+02:00"},
      {"2024-05-10T00:00:00+02:00", "2024-05-11T00:00:00+02:00"},
      {"2024-05-10T23:59:59.900+02:00", "2024-05-11T00:00:00+02:00"},
      {"2024-05-10T00:30:00+00:00", "2024-05-11T00:00:00+02:00"},  // 02:30 local
      {"2024-05-10T23:30:00+00:00", "2024-05-12T00:00:00+02:00"},  // already the 11th locally
      {"2024-03-31T00:30:00+01:00", "2024-04-01T00:00:00+02:00"},  // a 23-hour day
      {"2024-10-27T14:00:00+01:00", "2024-10-28T00:00:00+01:00"},  // a 25-hour day
  };
  for (const auto& [now, midnight] : cases) {
    SCOPED_TRACE(now);
    core.setPlanTask("t1", "Opdracht 3", std::nullopt, at(now));
    EXPECT_EQ(core.defaults.get(keys::planTaskUntil), at(midnight));
  }
}

TEST_F(NextSessionTest, SettingThePlanTask) {
  const Date now = at("2024-05-10T14:00:00+02:00");
  const Date until = at("2024-05-10T16:00:00+02:00");
  struct Case {
    const char* what;
    std::optional<std::string> id, name;
    std::optional<Date> until;
    std::optional<std::string> storedId, storedName;
    std::optional<Date> storedUntil;
  };
  // An empty id counts as no id, and then the name and end that came with it are dropped too: a
  // plan is never stored without its id.
  const Case cases[] = {
      {"id, name and end", "t2", "Lezen", until, "t2", "Lezen", until},
      {"no name removes the old name", "t2", std::nullopt, until, "t2", std::nullopt, until},
      {"an empty id clears the plan", "", "Lezen", until, {}, {}, {}},
      {"no id clears the plan", std::nullopt, "Lezen", until, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A full plan is stored first, so an empty expected column proves that the second call removed
    // the old value.
    core.setPlanTask("t1", "Opdracht 3", now + Seconds(60), now);
    core.setPlanTask(c.id, c.name, c.until, now);
    EXPECT_EQ(core.defaults.get(keys::planTaskId), c.storedId);
    EXPECT_EQ(core.defaults.get(keys::planTaskName), c.storedName);
    EXPECT_EQ(core.defaults.get(keys::planTaskUntil), c.storedUntil);
  }
}

TEST_F(NextSessionTest, APlannedTaskEndsAtItsUntil) {
  const Date now = at("2024-05-10T14:00:00+02:00");
  const IdAndName task{"t1", "Opdracht 3"};
  struct Case {
    const char* what;
    std::optional<std::string> id;
    std::optional<PrefValue> until;
    IdAndName planned;
  };
  // The end is exclusive: at until equal to now the task is already gone. A missing until, or one
  // that is not a date, does not count as passed, so the task holds. A name without an id is no
  // task.
  const Case cases[] = {
      {"until later", "t1", PrefValue(toPrefDate(now + Seconds(1))), task},
      {"until equals now", "t1", PrefValue(toPrefDate(now)), {}},
      {"until passed", "t1", PrefValue(toPrefDate(now - Seconds(1))), {}},
      {"no until", "t1", std::nullopt, task},
      {"until not a date", "t1", PrefValue("morgen"), task},
      {"no id", std::nullopt, PrefValue(toPrefDate(now + Seconds(1))), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.defaults.set(keys::planTaskId, c.id);
    core.defaults.set(keys::planTaskName, "Opdracht 3");
    // Written through a plain store on the same file, so that the value can also be a text such as
    // "morgen" where a date belongs.
    PreferenceStore(core.defaults.file()).set(std::string(keys::planTaskUntil.name), c.until);
    EXPECT_EQ(core.next.planTask(now), c.planned);
  }
}

TEST_F(NextSessionTest, TheSuggestionHoldsUntilItsEndThenTheFallback) {
  const Date now = at("2024-05-10T14:00:00+02:00");
  const IdAndName suggested{"v1", "Wiskunde"};
  const IdAndName fallback{"v2", "Biologie"};
  struct Case {
    const char* what;
    std::optional<std::string> id;
    std::optional<Date> until;
    IdAndName planned;
    std::optional<IdAndName> chosen;
  };
  // planCourse moves to the fallback once until is reached, while chosenCourse answers only for a
  // suggestion that has both an id and an until still ahead. Without an until the suggestion
  // therefore stays planned but is not chosen. Without an id its name alone is planned, and the
  // fallback is not used.
  const Case cases[] = {
      {"until later", "v1", now + Seconds(1), suggested, suggested},
      {"no until", "v1", std::nullopt, suggested, std::nullopt},
      {"until equals now", "v1", now, fallback, std::nullopt},
      {"until passed", "v1", now - Seconds(3600), fallback, std::nullopt},
      {"no course id, until later", std::nullopt, now + Seconds(1), {std::nullopt, "Wiskunde"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.suggest(c.id, "Wiskunde", c.until, "v2", "Biologie");
    EXPECT_EQ(core.next.planCourse(now), c.planned);
    EXPECT_EQ(core.next.chosenCourse(now), c.chosen);
  }
  // Suggesting nothing has to remove the five keys that the last round filled.
  core.suggest(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  for (auto key : {keys::suggestionId.name, keys::suggestionName.name, keys::suggestionUntil.name,
                   keys::fallbackId.name, keys::fallbackName.name}) {
    EXPECT_FALSE(core.defaults.exists(key)) << key;
  }
}

}  // namespace
}  // namespace vamsu::lock
