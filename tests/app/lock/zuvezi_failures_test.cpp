/*
 * Runs the members of the lock interface against a platform channel that is absent, refuses, fails
 * or answers nonsense. An outcome is reduced to a Got kind, such as default, value, type error or
 * channel error, and compared by name so that a failure reads well. Members for which
 * passesErrors() holds behave differently: they hand on a channel error and ignore the test
 * marker. The fixture installs its own Messenger as the current one, and a FakeLock has to be
 * built on it before a member can get an answer.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/data/lockmodel/Zuvezi.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using testing::allMembers;
using testing::FakeLock;
using testing::Got;
using testing::nameOf;
using testing::passesErrors;

class Failures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The marker may be set in the surrounding environment, and with it members would return their
    // default without sending.
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
  }
  void TearDown() override {
    // The current messenger is shared by the process and this one dies with the fixture, so the
    // pointer must go first.
    Messenger::setCurrent(nullptr);
    ZuveziState::resetPlatform();
  }

  testing::ScopedEnv env;
  Messenger messenger;
};

TEST_F(Failures, NoHandlerNotImplementedAndErrorsGiveTheDefault) {
  for (const auto& m : allMembers()) {
    EXPECT_EQ(nameOf(m.run(true)), nameOf(Got::Default)) << m.name << ": nobody serves the channel";
  }

  FakeLock fake(messenger);
  fake.answerAll = [](const std::string&) { return MethodResult(NotImplemented{}); };
  for (const auto& m : allMembers()) {
    EXPECT_EQ(nameOf(m.run(true)), nameOf(Got::Default)) << m.name << ": not implemented";
  }

  // The first loop ran without the fake, so just the second one is counted, and no member may
  // retry.
  EXPECT_EQ(fake.calls.size(), allMembers().size()) << "each member called once";

  fake.answerAll = [](const std::string&) { return MethodResult(MethodError{"fout", "kapot", Json()}); };
  for (const auto& m : allMembers()) {
    // The two groups part here: members that pass errors hand on the channel error, the others
    // hide it behind their default.
    const Got expected = passesErrors(m) ? Got::ChannelError : Got::Default;
    EXPECT_EQ(nameOf(m.run(true)), nameOf(expected)) << m.name << ": an error answer";
  }
}

TEST_F(Failures, UnderTheTestMarkerTheDefaultComesAtOnceAndNothingIsSent) {
  env.set("VAMSU_TEST", "true");
  FakeLock fake(messenger);
  // These replies would read as real values, shaped per method, so a default further down cannot
  // be explained by what the channel answered.
  fake.answerAll = [](const std::string& method) {
    if (method == "macApps") return MethodResult(Json::parse(R"([{"pakket": "nl.x"}])"));
    if (method == "macKeuze") return MethodResult(Json::parse(R"({"apps": ["nl.x"]})"));
    return MethodResult(Json::parse(R"({"actief": true, "uitkomst": "aan"})"));
  };
  std::vector<std::string> expectedCalls;
  for (const auto& m : allMembers()) {
    if (passesErrors(m)) {
      EXPECT_EQ(nameOf(m.run(true)), nameOf(Got::Value)) << m.name << " never looks at the marker";
      expectedCalls.push_back(m.method);
    } else {
      // Not settled first: the default has to be there when the member returns, without a turn of
      // the event loop.
      EXPECT_EQ(nameOf(m.run(false)), nameOf(Got::Default)) << m.name << ": before the member returns";
    }
  }
  // A send that is still queued gets its chance to arrive before the calls are compared, so a late
  // one would show up.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  std::vector<std::string> calls;
  for (const auto& c : fake.calls) calls.push_back(c.method);
  EXPECT_EQ(calls, expectedCalls);
}

// Whatever the lock core answers, a member gives its default, a value or the
// type error; nothing else escapes and the process goes on.
TEST_F(Failures, MalformedRepliesGiveDefaultsOrTheTypeError) {
  // Finite, yet far beyond int and 64-bit integers, where an unchecked cast from double is
  // undefined.
  const double huge = 1e300;
  const char* keys[] = {"op", "uitkomst", "minuten", "seconden", "vak", "slot", "code", "routine", "weerOpSlot",
                        "tafel", "beurt", "grens", "verloren", "toestel", "id", "start", "eind", "sessie", "taak",
                        "actief", "toestemming", "apps", "categorieen", "sites", "blok", "pauze", "plan", "vast",
                        "geweigerd", "tikpunten", "stopverzoek", "deelStart", "slotSinds", "laatsteTik",
                        "startVamsu", "vrijOp", "stopOp", "opSlot", "pauzes", "volg", "vrijgemaakt", "tafelKlaar",
                        "tafelVraag", "routines", "routineSlot", "overgenomen", "bekend", "stuk", "pakket",
                        "pictogram", "fout", "mac", "camera", "nfc"};
  std::vector<std::pair<std::string, Json>> replies = {
      {"a list", Json::array({1, "twee"})},
      {"a text", Json("x")},
      {"a number", Json(huge)},
      {"a negative number", Json(-huge)},
      {"a boolean", Json(true)},
      {"an empty map", Json::object()},
      {"not a number", Json(std::numeric_limits<double>::quiet_NaN())},
  };
  // The integer limits stand beside the doubles: the largest unsigned value does not fit a signed
  // 64-bit number, and the smallest signed one would overflow when scaled from milliseconds to
  // microseconds.
  for (const Json& value : {Json(huge), Json(-huge), Json(std::numeric_limits<double>::infinity()),
                            Json(std::numeric_limits<std::uint64_t>::max()), Json(std::numeric_limits<std::int64_t>::min()),
                            Json::array({Json(huge)}), Json::object({{"x", huge}}), Json("tekst"), Json(false)}) {
    Json everywhere = Json::object();
    for (const char* key : keys) everywhere[key] = value;
    replies.push_back({"every key " + value.dump(), everywhere});
    // The list form holds both the map and the bare value, so readers of lists meet an entry of
    // the expected kind and an odd one.
    replies.push_back({"a list of " + value.dump(), Json::array({everywhere, value})});
  }
  // The readers of maps inside maps.
  Json nested = Json::parse(R"({"plan": {"einde": {"soort": "vrij", "minuten": 1e300}, "blok": -1e300},
                               "opSlot": {"apps": 1e300}, "tafelKlaar": {"minuten": -1e300, "eind": 1e300},
                               "routineSlot": {"sinds": 1e300, "tot": 5}, "vrijgemaakt": [{"sessie": "s", "op": 1e300}],
                               "routines": [{"begin": 1e300, "einde": 5}, {"begin": 5, "einde": 1e300},
                                            {"begin": 5, "totTik": true, "dagen": [1e300, -1e300]}],
                               "tikpunten": [{"id": "p", "beurt": 1e300}], "pauzes": [[1e300, -1e300], [0, 1e300]]})");
  // The maps built in the loop hold no known key at a second level, so the numbers inside plan,
  // routine and point entries are reached through this reply.
  replies.push_back({"nested numbers", nested});

  FakeLock fake(messenger);
  for (const auto& [name, reply] : replies) {
    // The init capture makes a copy; a structured binding cannot be captured by its name alone in
    // C++17.
    fake.answerAll = [reply = reply](const std::string&) { return MethodResult(reply); };
    for (const auto& m : allMembers()) {
      const Got got = m.run(true);
      EXPECT_TRUE(got == Got::Default || got == Got::Value || got == Got::TypeError)
          << m.name << " answered " << name << ": " << nameOf(got);
    }
  }
}

TEST_F(Failures, ReadersThatMustFailDoAndTheOthersFallBack) {
  FakeLock fake(messenger);
  // A case pairs one reply with one reader. In the state, a permission of the wrong kind raises
  // the type error, while the other mistyped fields fall back and still give a value. Minutes of
  // 3e9 fail because an int ends at 2147483647.
  struct Case {
    const char* name;
    const char* method;
    Json reply;
    std::function<Got()> run;
    Got expected;
  } cases[] = {
      {"state that is a list", "staat", Json::array(), [] { return testing::judge(testing::settle(Zuvezi::state())); },
       Got::TypeError},
      {"permission that is a number", "staat", Json{{"toestemming", 1}},
       [] { return testing::judge(testing::settle(Zuvezi::state())); }, Got::TypeError},
      {"refusal that is a list", "zonderTikpunt", Json{{"geweigerd", Json::array()}},
       [] { return testing::judge(testing::settle(Zuvezi::setAppTap(true))); }, Got::TypeError},
      {"followed device that is a boolean", "volg", Json{{"volg", true}},
       [] { return testing::judge(testing::settle(Zuvezi::follow(std::nullopt))); }, Got::TypeError},
      {"other state values of another kind", "staat",
       Json{{"blok", "vijftig"}, {"start", "nu"}, {"plan", 4}, {"routines", "elke dag"}, {"actief", 1}},
       [] { return testing::judge(testing::settle(Zuvezi::state())); }, Got::Value},
      {"start that is a text", "start", Json("aan"),
       [] { return testing::judge(testing::settle(Zuvezi::start({}, true, false, {}))); }, Got::TypeError},
      {"stop that is a list", "stop", Json::array(), [] { return testing::judge(testing::settle(Zuvezi::stop())); },
       Got::TypeError},
      {"touch whose time is beyond every moment", "laatsteTik", Json{{"op", 1e300}},
       [] { return testing::judge(testing::settle(Zuvezi::lastTap())); }, Got::TypeError},
      {"touch whose minutes are beyond an int", "laatsteTik", Json{{"minuten", 3e9}},
       [] { return testing::judge(testing::settle(Zuvezi::lastTap())); }, Got::TypeError},
      {"touch that is a list", "laatsteTik", Json::array(),
       [] { return testing::judge(testing::settle(Zuvezi::lastTap())); }, Got::TypeError},
      {"finished session starting beyond every moment", "sessies", Json::array({Json{{"start", -1e300}}}),
       [] { return testing::judge(testing::settle(Zuvezi::sessions())); }, Got::TypeError},
      {"finished sessions in a map", "sessies", Json::object(),
       [] { return testing::judge(testing::settle(Zuvezi::sessions())); }, Got::TypeError},
      {"preview that is a text", "noodWie", Json("p1"),
       [] { return testing::judge(testing::settle(Zuvezi::emergencyPreview())); }, Got::TypeError},
  };
  for (const auto& c : cases) {
    // Replies stay in the fake between cases and several cases share a method, so the reply is set
    // right before the run.
    fake.replies[c.method] = MethodResult(c.reply);
    EXPECT_EQ(nameOf(c.run()), nameOf(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace vamsu::app
