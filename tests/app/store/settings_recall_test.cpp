/*
 * Checks how stored settings and study tables turn into the state of a freshly opened store, and
 * what the store writes back. A test fills the settings with setSetting() and passes the tables to
 * open(); setting(), storedRow() and folder.stored() then show what storage holds. Settings stay
 * in place between two calls of open() in one test, so a later store starts from what an earlier
 * one left or removed. Writes to the study tables need spin() or finish() before they can be read
 * back.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/data/focusmodel/Millis.h"
#include "app/data/study/StudyTime.h"
#include "app/data/store/dnd/DndSync.h"
#include "tests/app/store/StoreFixture.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using testing::courseRow;
using testing::finish;
using testing::programRow;
using testing::spin;
using testing::storedRow;

class RecallTest : public testing::StoreTest {
 protected:
  Json study() const { return Json{{"programs", {programRow("p")}}, {"courses", {courseRow("c1", 10), courseRow("c2", 20)}}}; }
  // The hour is local time on 10 June 2024, the day the tests set as today, so a choice and a
  // session can be put in order within that day.
  std::int64_t millisAt(int hour) const {
    return QDateTime(QDate(2024, 6, 10), QTime(hour, 0)).toMSecsSinceEpoch();
  }
};

// A block length above zero is held between 15 and 780, and 45.7 loses its fraction. Zero, a
// negative number and the text "45" all give 0. For the countdown, 0 and a value that is no number
// give 45, while 2 is raised to 5 and 1000 lowered to 775.
TEST_F(RecallTest, BlockAndCountdownLengthsAreHeldToTheirRanges) {
  struct Case {
    Json stored;
    int block;
  } blocks[] = {{10, 15}, {0, 0}, {-5, 0}, {900, 780}, {45.7, 45}, {"45", 0}, {25, 25}};
  for (const Case& c : blocks) {
    setSetting("bloklengte", c.stored);
    EXPECT_EQ(open(study()).lengths().blockMinutes(), c.block) << c.stored.dump();
  }
  struct Countdown {
    Json stored;
    int minutes;
  } countdowns[] = {{47, 45}, {0, 45}, {2, 5}, {1000, 775}, {true, 45}};
  for (const Countdown& c : countdowns) {
    setSetting("aftellen", c.stored);
    EXPECT_EQ(open(study()).lengths().countdownMinutes(), c.minutes) << c.stored.dump();
  }
}

TEST_F(RecallTest, AnOldChoiceOvertakenByAnotherCourseIsForgotten) {
  setToday(2024, 6, 10);
  // Chosen at 09:00 and without "blijft", so studying another course later can still overtake it.
  // The session on c2 starts at 10:00.
  const Json choice{{"id", "c1"}, {"dag", "2024-06-10"}, {"op", millisAt(9)}};
  setSetting("focusvak", choice);
  Json tables = study();
  // An array said as one: a braced single object is copied whole by clang.
  tables["study_sessions"] = Json::array(
      {Json{{"id", "s"}, {"course_id", "c2"}, {"started_at", isoMoment(millisAt(10) * 1000)}, {"minutes", 20}}});
  AppStore& s = open(tables);
  EXPECT_FALSE(s.choice().chosenCourseId());
  // The stored choice is removed as well, so a next store would not bring it back; what was chosen
  // today remains known in this one.
  EXPECT_FALSE(setting("focusvak"));
  ASSERT_TRUE(s.choice().lastChoice()) << "today's own choice stays known";
  EXPECT_EQ(s.choice().lastChoice()->courseId, "c1");
  EXPECT_EQ(floorMillis(s.choice().lastChoice()->at), millisAt(9));

  // Studied on the same course since: the choice stays, from now on kept.
  setSetting("focusvak", choice);
  // The first store removed the stored choice, hence the second write. With the session now on c1
  // nothing overtakes it, and the store adds "blijft" to what it keeps.
  tables["study_sessions"][0]["course_id"] = "c1";
  AppStore& t = open(tables);
  EXPECT_EQ(t.choice().chosenCourseId(), QString("c1"));
  Json kept = choice;
  kept["blijft"] = true;
  EXPECT_EQ(setting("focusvak"), kept);

  // A kept choice of yesterday: the course, but not today's choice.
  setSetting("focusvak", Json{{"id", "c2"}, {"dag", "2024-06-09"}, {"blijft", true}});
  AppStore& u = open(tables);
  EXPECT_EQ(u.choice().chosenCourseId(), QString("c2"));
  EXPECT_FALSE(u.choice().lastChoice());
}

// Two groups of settings are told apart by changing them after the first load: the block length
// keeps its old value on loadAll(), while the course layout and cloud sync take the new one.
TEST_F(RecallTest, TheFocusSettingsComeBackOncePerStoreTheOthersOnEveryLoad) {
  setToday(2024, 6, 10);
  setSetting("bloklengte", 30);
  setSetting("focustaak", Json{{"id", "t1"}, {"dag", "2024-06-10"}});
  // The 3 among the ids is no text and is skipped; the two names around it are still taken.
  setSetting("overgenomen", Json{{"dag", "2024-06-10"}, {"ids", {"a", 3, "b"}}});
  setSetting("aftellenEenmalig", Json{{"op", 1234}, {"gebruikt", true}});
  AppStore& s = open(study());
  EXPECT_EQ(s.lengths().blockMinutes(), 30);
  EXPECT_EQ(s.choice().planTaskId(), QString("t1"));
  EXPECT_EQ(s.devices().adoptedIds(), (std::set<QString>{"a", "b"}));
  ASSERT_TRUE(s.lengths().oneOffAt());
  EXPECT_EQ(floorMillis(*s.lengths().oneOffAt()), 1234);
  EXPECT_TRUE(s.lengths().oneOffUsed());

  setSetting("bloklengte", 60);
  // Damaged parts cost no more than themselves: the 4 is left out of its list, the text under
  // "rechts" gives an empty list, and "smal" comes through whole.
  setSetting("vakpagina", Json{{"links", {"boom", 4}}, {"rechts", "geen lijst"}, {"smal", {"tijd"}}});
  setSetting("icloud", true);
  // Listens from after the first load, so the one signal counted below is that of loadAll(), which
  // tells of both changed settings at once.
  QSignalSpy told(&s.settings(), &StoreSettings::settingsChanged);
  ASSERT_TRUE(finish(s.loadAll()));
  EXPECT_EQ(s.lengths().blockMinutes(), 30) << "recalled once";
  EXPECT_EQ(s.settings().courseLayout(), (StoreSettings::CourseLayout{{"boom"}, {}, {"tijd"}}));
  EXPECT_TRUE(s.settings().cloudSync());
  EXPECT_EQ(told.count(), 1);
}

TEST_F(RecallTest, TreesSwitchedOffOnThisDeviceMoveIntoAProgrammeWithoutAChoice) {
  setSetting("bomen", false);
  AppStore& s = open(study());
  // The move into the programme is written after open() returns. The row must hold the choice
  // before the device's own setting can be seen to be gone.
  spin();
  EXPECT_FALSE(s.settings().trees());
  EXPECT_EQ(storedRow(folder, "programs", "p")["trees"], false);
  EXPECT_FALSE(setting("bomen"));

  // Switched on again: the programme holds the choice.
  s.settings().setTrees(true);
  spin();
  EXPECT_TRUE(s.settings().trees());
  EXPECT_EQ(storedRow(folder, "programs", "p")["trees"], true);
  EXPECT_FALSE(setting("bomen"));

  // Without a programme the device keeps it.
  AppStore& t = open(Json::object());
  ASSERT_TRUE(t.needsSetup());
  t.settings().setTrees(false);
  // On is the default and is kept as the absence of the setting: false is written down, true
  // removes it.
  EXPECT_EQ(setting("bomen"), Json(false));
  t.settings().setTrees(true);
  EXPECT_FALSE(setting("bomen"));
}

TEST_F(RecallTest, ACourseLayoutIsKeptAndAnEmptyOneRemoved) {
  AppStore& s = open(study());
  s.settings().setCourseLayout({{"boom"}, {"tijd", "taken"}, {}});
  // One empty list among filled ones is stored as an empty array. The setting is removed when all
  // three are empty.
  EXPECT_EQ(setting("vakpagina"), (Json{{"links", {"boom"}}, {"rechts", {"tijd", "taken"}}, {"smal", Json::array()}}));
  s.settings().setCourseLayout({});
  EXPECT_FALSE(setting("vakpagina"));
}

TEST_F(RecallTest, TheAiStepIsSeenOnceAndClosed) {
  setSetting("aikoppelen", true);
  AppStore& s = open(study());
  EXPECT_TRUE(s.settings().aiStepSeen());
  // The trial shows the step even though it is stored as seen.
  s.settings().showAiStepTrial();
  EXPECT_TRUE(s.settings().aiStep());
  s.settings().closeAiStep();
  EXPECT_FALSE(s.settings().aiStep());
  // Clears the mark so that the second store starts as if the step was not seen, and sawAiStep()
  // has something to write.
  memory.write("aikoppelen", std::nullopt);
  AppStore& t = open(study());
  t.settings().sawAiStep();
  EXPECT_EQ(setting("aikoppelen"), Json(true));
}

// Neither session names a course. In a programme of kind "focus" the store makes one general
// course and moves both there, so its minutes are 30 + 15 = 45. The flag generalMoved records on
// the programme that this was done.
TEST_F(RecallTest, FocusOnlyStudyTimeWithoutAnActivityMovesToTheGeneralOne) {
  AppStore& s = open(Json{{"programs", {programRow("p", Json{{"kind", "focus"}})}},
                          {"study_sessions",
                           {Json{{"id", "s1"}, {"started_at", "2024-06-01T08:00:00Z"}, {"minutes", 30}},
                            Json{{"id", "s2"}, {"started_at", "2024-06-02T08:00:00Z"}, {"minutes", 15}}}}});
  ASSERT_EQ(s.courses()->size(), 1u);
  const Course general = s.courses()->front();
  EXPECT_EQ(general.name, "Focus");
  for (const StudySession& session : *s.studySessions()) EXPECT_EQ(session.courseId, general.id);
  EXPECT_TRUE(s.programs()->front().generalMoved);
  EXPECT_EQ(s.figures().minutesFor(general.id), 45);
}

TEST_F(RecallTest, SetupFocusMakesTheProgrammeAndItsActivities) {
  AppStore& s = open(Json::object());
  ASSERT_TRUE(s.needsSetup());
  auto made = s.editor().setupFocus({}, false);
  ASSERT_TRUE(finish(made));
  EXPECT_TRUE(made.value());
  const Json stored = folder.stored();
  ASSERT_EQ(stored["programs"].size(), 1u);
  Json program = stored["programs"][0];
  const std::string programId = program["id"];
  // The id and the creation time differ from run to run. Without them the whole row can be
  // compared, so an unexpected extra column fails the test too.
  program.erase("id");
  program.erase("created_at");
  EXPECT_EQ(program, (Json{{"name", "Focus"}, {"years", 1}, {"kind", "focus"}, {"trees", false}, {"general_moved", true}}));
  ASSERT_EQ(stored["courses"].size(), 1u);
  const Json course = stored["courses"][0];
  EXPECT_EQ(course["program_id"], programId);
  EXPECT_EQ(course["name"], "Focus");
  EXPECT_EQ(course["color"], 0);
  EXPECT_EQ(course["sort"], 10);
  EXPECT_EQ(course["status"], "busy");
  EXPECT_FALSE(s.settings().trees());
  EXPECT_FALSE(s.needsSetup());

  std::vector<QString> names;
  // Twelve names go past the ten colours: the eleventh course gets colour 0 again and the twelfth
  // colour 1. The sort values rise by ten and do not wrap.
  for (int i = 1; i <= 12; ++i) names.push_back(QString("Vak %1").arg(i));
  AppStore& t = open(Json::object());
  ASSERT_TRUE(finish(t.editor().setupFocus(names, true)));
  ASSERT_EQ(t.courses()->size(), 12u);
  std::vector<int> colours, sorts;
  for (const Course& c : *t.courses()) {
    colours.push_back(c.color);
    sorts.push_back(c.sort);
  }
  EXPECT_EQ(colours, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
  EXPECT_EQ(sorts, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));

  // The language reaches the name of the general activity but not that of the programme, which is
  // "Focus" in German as well.
  useAppLocale("de");
  AppStore& u = open(Json::object());
  ASSERT_TRUE(finish(u.editor().setupFocus({}, true)));
  EXPECT_EQ(u.courses()->front().name, "Fokus");
  EXPECT_EQ(u.programs()->front().name, "Focus");
}

// Periods are numbered from 1 in the order of the given names, so "Blok 2" at index 1 has number
// 2, and each check on it includes the link to the new programme.
TEST_F(RecallTest, SetupProgramMakesThePeriodsOfTheProgramme) {
  AppStore& s = open(Json::object());
  auto made = s.editor().setupProgram(QString("Hogeschool"), "Biologie", {"Blok 1", "Blok 2"}, true, 4);
  ASSERT_TRUE(finish(made));
  EXPECT_TRUE(made.value());
  ASSERT_EQ(s.programs()->size(), 1u);
  EXPECT_EQ(s.programs()->front().institution, QString("Hogeschool"));
  EXPECT_EQ(s.programs()->front().years, 4);
  ASSERT_EQ(s.periods()->size(), 2u);
  EXPECT_EQ(s.periods()->at(1).name, "Blok 2");
  EXPECT_EQ(s.periods()->at(1).number, 2);
  EXPECT_EQ(s.periods()->at(1).programId, s.programs()->front().id);
  EXPECT_TRUE(s.settings().aiStepOffer());
}

TEST_F(RecallTest, WithoutDoNotDisturbItsCheckIsFalse) {
  // Under the test marker the store makes no do-not-disturb sync.
  vamsu::testing::ScopedEnv env;
  // Set before open(), because the store decides while it is being made whether there is a sync.
  env.set("VAMSU_TEST", "true");
  AppStore& s = open(study());
  ASSERT_EQ(s.dndSync(), nullptr);
  auto checked = s.lockBridge().checkDnd();
  // With no sync there is nothing to wait for, so the answer is there without running the event
  // loop.
  ASSERT_TRUE(checked.isDone());
  EXPECT_FALSE(checked.value());
  // Has no result to check: the call just has to cope with the absent sync.
  s.lockBridge().dndLinkShown();
}

}  // namespace
}  // namespace vamsu::app
