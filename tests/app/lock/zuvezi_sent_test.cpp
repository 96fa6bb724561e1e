/*
 * Pins the exact text that goes over the lock channel when a Zuvezi member is called: the method
 * name and its JSON arguments. The fixture makes a Messenger current so that the static members
 * can reach it, and a FakeLock on that messenger records the calls. A table pairs member calls
 * with the texts expected from them, and one loop runs the rows in turn on the same fake. The rows
 * also fix which arguments are left out, sent as null, sorted or rounded down.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using testing::FakeLock;
using testing::settle;

constexpr std::int64_t kAt = 1'718'000'000'123;  // ms

// Works in microseconds so a test can place a moment between two milliseconds: at(kAt, 999) is
// 1718000000123999 µs, which must still be sent as 1718000000123. at(0, -1) is 1 µs before 1970
// and must become -1, which tells flooring apart from cutting toward zero, as that would give 0.
Moment at(std::int64_t ms, std::int64_t extraMicros = 0) { return momentOfMicros(ms * 1000 + extraMicros); }

class Sent : public ::testing::Test {
 protected:
  void SetUp() override {
    // A VAMSU_TEST left in the surrounding environment could change how Zuvezi behaves, so the
    // marker is cleared before the test makes a call.
    env.unset("VAMSU_TEST");
    // Has to come before the first Zuvezi call, because the members take no messenger and find it
    // through this setting.
    Messenger::setCurrent(&messenger);
  }
  // The messenger is a member of the fixture and dies with it, so the pointer must not stay
  // current after the test.
  void TearDown() override { Messenger::setCurrent(nullptr); }

  // The calls a member makes, each as "method arguments" with the arguments
  // written out, so 1 and 1.0, null and a missing key stay apart.
  template <typename F>
  std::vector<std::string> sent(F member) {
    // Without this a row would also see the calls of the rows before it.
    fake.calls.clear();
    settle(member());
    // Gives work still queued after the member has settled a chance to run, so a stray second call
    // lands in the record and makes the row fail.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    std::vector<std::string> written;
    // Compares JSON text instead of values: 1718000000123 and 1718000000123.0 are equal as numbers
    // but not as text, and a change in key order fails as well.
    for (const auto& call : fake.calls) written.push_back(call.method + " " + call.arguments.dump());
    return written;
  }

  testing::ScopedEnv env;
  // Declared before the fake, which is built from it and is destroyed first.
  Messenger messenger;
  FakeLock fake{messenger};
};

using Calls = std::vector<std::string>;

// Nothing is sent while the table is built, as the lambdas run later in the loop. Some hold
// references to session and untilTouch, so both must live as long as the table.
TEST_F(Sent, EachMemberSendsItsMethodWithItsArgumentsExactly) {
  FocusSession session;
  session.id = QStringLiteral("s1");
  session.start = at(kAt, 999);  // floored
  session.block = 25;
  session.pause = 5;
  session.courseId = QStringLiteral("v1");
  session.courseName = QStringLiteral("Wiskunde");
  session.device = QStringLiteral("ipad");
  // No end is given, so the routine is written with "totTik":true in place of "einde". The days 7
  // and 1 come out as [1,7], in rising order.
  const Routine untilTouch(1320, {7, 1}, std::nullopt, true);

  struct Case {
    const char* name;
    std::function<Calls()> run;
    // An empty list means that the member must send nothing, as for handled with no ids. The
    // number form counts too: stopFromElsewhere sends "op" as a floating value, 1718000000123.0,
    // while the moments in plan, start and adopt go out as integers.
    Calls expected;
  } cases[] = {
      {"state", [&] { return sent([] { return Zuvezi::state(); }); }, {"staat null"}},
      {"plan with nothing", [&] { return sent([] { return Zuvezi::plan(); }); }, {"plan {}"}},
      {"plan with all",
       [&] {
         // The course brings five keys and the task two, and "blok" comes last although block is
         // named first here. A part that is not given adds no keys, which is why plan with nothing
         // sends {}, but an empty field inside a given part is written as null.
         return sent([] {
           return Zuvezi::plan({.block = 45,
                                .course = PlannedCourse{QStringLiteral("v1"), QStringLiteral("Wiskunde"), std::nullopt,
                                                        QStringLiteral("v0"), std::nullopt},
                                .task = IdName{QStringLiteral("t1"), std::nullopt}});
         });
       },
       {R"(plan {"vakId":"v1","vak":"Wiskunde","tot":null,"standaardId":"v0","standaardNaam":null,)"
        R"("taakId":"t1","taak":null,"blok":45})"}},
      {"plan until a moment",
       [&] { return sent([] { return Zuvezi::plan({.course = PlannedCourse{.until = at(kAt, 1)}}); }); },
       {R"(plan {"vakId":null,"vak":null,"tot":1718000000123,"standaardId":null,"standaardNaam":null})"}},
      {"configure fixed only", [&] { return sent([] { return Zuvezi::configure(std::nullopt, true); }); },
       {R"(instellen {"blok":null,"pauze":null,"vast":true})"}},
      {"configure an end",
       [&] { return sent([] { return Zuvezi::configure(EndRule{QStringLiteral("af"), 25}); }); },
       {R"(instellen {"blok":null,"pauze":null,"einde":{"soort":"af","minuten":25}})"}},
      {"configure no end kind", [&] { return sent([] { return Zuvezi::configure(EndRule{}); }); },
       {R"(instellen {"blok":null,"pauze":null,"einde":{"soort":null,"minuten":0}})"}},
      {"setCourse", [&] { return sent([] { return Zuvezi::setCourse(QStringLiteral("v1"), std::nullopt); }); },
       {R"(vak {"id":"v1","naam":null})"}},
      {"setCourse with a task",
       [&] {
         // With a task the two task keys are added; without one, as in the row above, they are
         // absent and not null. start differs: it writes "taakId" and "taak" as null when there is
         // no task.
         return sent([] {
           return Zuvezi::setCourse(QStringLiteral("v1"), QStringLiteral("W"),
                                    IdName{QStringLiteral("t1"), QStringLiteral("Som")});
         });
       },
       {R"(vak {"id":"v1","naam":"W","taakId":"t1","taak":"Som"})"}},
      {"start, not soft",
       [&] {
         // "slot" is written for true and for false, but "zacht" goes out only when it is true, so
         // a false third argument leaves no trace in the text.
         return sent([] { return Zuvezi::start({QStringLiteral("v1"), QStringLiteral("W")}, true, false, {}); });
       },
       {R"(start {"vakId":"v1","vak":"W","taakId":null,"taak":null,"slot":true})"}},
      {"start, soft, with id and begin",
       [&] {
         // "id" and "begin" stand between the task and "slot", and are left out when not given.
         // The extra 500 µs are dropped, not rounded up: begin stays 1718000000123.
         return sent([] { return Zuvezi::start({}, false, true, {}, QStringLiteral("s9"), at(kAt, 500)); });
       },
       {R"(start {"vakId":null,"vak":null,"taakId":null,"taak":null,"id":"s9","begin":1718000000123,)"
        R"("slot":false,"zacht":true})"}},
      {"a moment 1 µs before 1970", [&] { return sent([] { return Zuvezi::start({}, false, false, {}, {}, at(0, -1)); }); },
       {R"(start {"vakId":null,"vak":null,"taakId":null,"taak":null,"begin":-1,"slot":false})"}},
      {"startBreak", [&] { return sent([] { return Zuvezi::startBreak(15); }); }, {R"(pauze {"minuten":15})"}},
      {"resumeBreak", [&] { return sent([] { return Zuvezi::resumeBreak(); }); }, {"hervat null"}},
      {"lock", [&] { return sent([] { return Zuvezi::lock(); }); }, {"slot null"}},
      {"keepGoing", [&] { return sent([] { return Zuvezi::keepGoing(); }); }, {"doorgaan null"}},
      {"stop", [&] { return sent([] { return Zuvezi::stop(); }); }, {"stop null"}},
      {"tapOutChosen", [&] { return sent([] { return Zuvezi::tapOutChosen(); }); }, {"uittikken null"}},
      {"tableDone", [&] { return sent([] { return Zuvezi::tableDone(); }); }, {"tafelKlaar null"}},
      {"tableMore", [&] { return sent([] { return Zuvezi::tableMore(); }); }, {"tafelNogEven null"}},
      {"tableSeen", [&] { return sent([] { return Zuvezi::tableSeen(); }); }, {"tafelGezien null"}},
      {"adopt", [&] { return sent([&] { return Zuvezi::adopt(session); }); },
       {R"(overnemen {"id":"s1","begin":1718000000123,"deel":null,"blok":25,"pauze":5,"vakId":"v1",)"
        R"("vak":"Wiskunde","taakId":null,"taak":null})"}},
      {"follow a session", [&] { return sent([&] { return Zuvezi::follow(session); }); },
       {R"(volg {"toestel":"ipad","sessie":)" + session.toJson().dump() + "}"}},
      {"follow nothing", [&] { return sent([] { return Zuvezi::follow(std::nullopt); }); }, {R"(volg {"toestel":""})"}},
      {"forgetFreed",
       [&] { return sent([] { return Zuvezi::forgetFreed({QStringLiteral("b"), QStringLiteral("a")}); }); },
       {R"(vrijVergeten {"lopend":["a","b"]})"}},
      {"stopFromElsewhere",
       [&] { return sent([] { return Zuvezi::stopFromElsewhere(at(kAt, 999), QStringLiteral("s1")); }); },
       {R"(stopElders {"sessie":"s1","op":1718000000123.0})"}},
      {"stopFromElsewhere before 1970",
       [&] { return sent([] { return Zuvezi::stopFromElsewhere(at(0, -1), QStringLiteral("s1")); }); },
       {R"(stopElders {"sessie":"s1","op":-1.0})"}},
      {"lastTap", [&] { return sent([] { return Zuvezi::lastTap(); }); }, {"laatsteTik null"}},
      {"sessions", [&] { return sent([] { return Zuvezi::sessions(); }); }, {"sessies null"}},
      {"handled", [&] { return sent([] { return Zuvezi::handled({QStringLiteral("a"), QStringLiteral("b")}); }); },
       {R"(verwerkt {"ids":["a","b"]})"}},
      {"handled nothing", [&] { return sent([] { return Zuvezi::handled({}); }); }, {}},
      {"uncover", [&] { return sent([] { return Zuvezi::uncover(kAt); }); }, {R"(getekend {"op":1718000000123})"}},
      {"planSignals", [&] { return sent([] { return Zuvezi::planSignals(); }); }, {"seintjes null"}},
      {"dndFailure", [&] { return sent([] { return Zuvezi::dndFailure(); }); }, {"nietStorenFout null"}},
      {"setAppTap on, strict", [&] { return sent([] { return Zuvezi::setAppTap(true, true); }); },
       {R"(zonderTikpunt {"aan":true,"streng":true})"}},
      {"setAppTap on", [&] { return sent([] { return Zuvezi::setAppTap(true); }); }, {R"(zonderTikpunt {"aan":true})"}},
      {"setAppTap off, strict", [&] { return sent([] { return Zuvezi::setAppTap(false, true); }); },
       {R"(zonderTikpunt {"aan":false})"}},
      {"tapInApp", [&] { return sent([] { return Zuvezi::tapInApp(); }); }, {"tikAan null"}},
      {"tapInApp with a label", [&] { return sent([] { return Zuvezi::tapInApp(QStringLiteral("Klaar")); }); },
       {R"(tikAan {"klaar":"Klaar"})"}},
      {"setParentMode", [&] { return sent([] { return Zuvezi::setParentMode(true); }); }, {R"(ouderModus {"aan":true})"}},
      {"setIslandTimer", [&] { return sent([] { return Zuvezi::setIslandTimer(false); }); }, {R"(eiland {"aan":false})"}},
      {"setDnd", [&] { return sent([] { return Zuvezi::setDnd(true); }); }, {R"(nietStoren {"aan":true})"}},
      {"setRemovalBlock", [&] { return sent([] { return Zuvezi::setRemovalBlock(false); }); },
       {R"(verwijderBlok {"aan":false})"}},
      {"addRoutine", [&] { return sent([&] { return Zuvezi::addRoutine(untilTouch); }); },
       {R"(routineToevoegen {"routine":{"begin":1320,"totTik":true,"dagen":[1,7],"aan":true}})"}},
      {"changeRoutine", [&] { return sent([] { return Zuvezi::changeRoutine(2, Routine(540, {3}, 1020, false)); }); },
       {R"(routineWijzigen {"index":2,"routine":{"begin":540,"einde":1020,"dagen":[3],"aan":false}})"}},
      {"removeRoutine", [&] { return sent([] { return Zuvezi::removeRoutine(1); }); }, {R"(routineWeg {"index":1})"}},
      {"setRoutineOn", [&] { return sent([] { return Zuvezi::setRoutineOn(0, true); }); },
       {R"(routineAan {"index":0,"aan":true})"}},
      {"pickApps", [&] { return sent([] { return Zuvezi::pickApps(); }); }, {"kiesApps null"}},
      {"chooseApps without names",
       [&] { return sent([] { return Zuvezi::chooseApps({QStringLiteral("nl.b"), QStringLiteral("nl.a")}); }); },
       {R"(kiesApps {"apps":["nl.a","nl.b"]})"}},
      {"chooseApps with names",
       [&] {
         // Without names the "namen" key is missing. The apps are sent in sorted order, so nl.b
         // and nl.a become nl.a and nl.b, as also happens to the ids in forgetFreed, whereas
         // chooseSites keeps the order it was given.
         return sent([] {
           return Zuvezi::chooseApps({QStringLiteral("nl.a")}, {{QStringLiteral("nl.a"), QStringLiteral("Aap")}});
         });
       },
       {R"(kiesApps {"apps":["nl.a"],"namen":{"nl.a":"Aap"}})"}},
      {"chooseSites", [&] { return sent([] { return Zuvezi::chooseSites({QStringLiteral("y.nl"), QStringLiteral("x.nl")}); }); },
       {R"(kiesSites {"sites":["y.nl","x.nl"]})"}},
      {"allow", [&] { return sent([] { return Zuvezi::allow(); }); }, {"toestemming null"}},
      {"notifications", [&] { return sent([] { return Zuvezi::notifications(); }); }, {R"(meldingen {"vraag":false})"}},
      {"notifications, asking", [&] { return sent([] { return Zuvezi::notifications(true); }); },
       {R"(meldingen {"vraag":true})"}},
      {"macChoice", [&] { return sent([] { return Zuvezi::macChoice(); }); }, {"macKeuze null"}},
      {"macApps", [&] { return sent([] { return Zuvezi::macApps(); }); }, {"macApps null"}},
      {"probe", [&] { return sent([] { return Zuvezi::probe(); }); }, {"proeftik null"}},
      {"emergencyStop", [&] { return sent([] { return Zuvezi::emergencyStop(); }); }, {"noodUit null"}},
      {"emergencyPreview", [&] { return sent([] { return Zuvezi::emergencyPreview(); }); }, {"noodWie null"}},
      {"openAtLogin", [&] { return sent([] { return Zuvezi::openAtLogin(false); }); }, {R"(inloggen {"aan":false})"}},
      {"stepsDone", [&] { return sent([] { return Zuvezi::stepsDone(); }); }, {"stappenGezien null"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

}  // namespace
}  // namespace vamsu::app
