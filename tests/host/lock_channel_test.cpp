/*
 * Drives the lock channel from the app's end and checks the replies, the "tik" messages sent back,
 * and what is left in the engine and in the stored preferences. A call goes through the messenger
 * to the front, which works on the engine with a recording planning, a scripted camera and
 * scripted pickers. Many replies are the state map with extra keys merged in. Camera and pickers
 * answer a turn of the event loop later, so calls are waited for while the loop turns. Tables for
 * the argument readers, the outcome maps and the site names come first.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "host/lock/ChannelArgs.h"
#include "host/lock/LockChannelParts.h"
#include "host/lock/LoginItem.h"
#include "host/lock/MacZuvezi.h"
#include "host/lock/OutcomeMap.h"
#include "host/lock/PlainPrefs.h"
#include "host/lock/SiteDomain.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/channels/ChannelNames.h"
#include "platform/files/FileSystem.h"
#include "tests/lock/core/CoreFixture.h"
#include "tests/support/FakeNotificationCenter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

using lock::Outcome;
using lock::testing::minutes;
using lock::testing::pointCode;
namespace keys = lock::keys;

// --- What the front is given: a camera and pickers that answer as scripted.

class ScriptedCamera final : public TouchCamera {
 public:
  void run(std::function<void(const QString&)> done) override {
    ++runs;
    if (hold) {
      held = std::move(done);
      return;
    }
    // The real camera answers later, from its window.
    QTimer::singleShot(0, [done = std::move(done), answer = answer] { done(answer); });
  }
  bool paired() const override { return isPaired; }

  // What a touch ends in: "ok" when it was made, "weg" or "kanNiet" when it was not. It is copied
  // as a run starts, so a change reaches the next run and not one under way.
  QString answer = QStringLiteral("ok");
  bool isPaired = false;
  bool hold = false;
  std::function<void(const QString&)> held;
  int runs = 0;
};

// Answers for the app list and the pickers. An empty optional as the choice stands for a picker
// the user cancelled, an empty list for a choice of nothing.
class ScriptedPickers final : public SlotPickers {
 public:
  std::vector<InstalledApp> installedApps() const override {
    // Notes the calling thread, so that a test can tell whether the listing was kept off the UI
    // thread. The field is mutable because this method is const.
    listedOn = QThread::currentThread();
    return apps;
  }
  void rememberNames(const std::map<std::string, std::string>& given) override {
    // A name given again replaces the old one; ids that are not in the call keep theirs.
    for (const auto& [id, name] : given) stored[id] = name;
  }
  std::vector<std::string> names(const std::vector<std::string>& ids) const override {
    std::vector<std::string> out;
    // An id without a stored name stands for itself. The sort below runs over names, so the result
    // does not follow the order of the ids.
    for (const std::string& id : ids) out.push_back(stored.contains(id) ? stored.at(id) : id);
    std::sort(out.begin(), out.end());
    return out;
  }
  void chooseApps(Reply reply) override {
    ++appPickers;
    QTimer::singleShot(0, [reply, choice = appChoice] { reply(choice); });
  }
  void chooseSites(const std::vector<std::string>& current, Reply reply) override {
    // Keeps the list the picker was opened with, so that a test can check what the user would have
    // seen as chosen.
    sitesShown = current;
    QTimer::singleShot(0, [reply, choice = siteChoice] { reply(choice); });
  }
  std::vector<std::string> browsersWithoutExtension() const override { return withoutExtension; }

  std::vector<InstalledApp> apps;
  mutable QThread* listedOn = nullptr;
  std::map<std::string, std::string> stored;
  std::optional<std::vector<std::string>> appChoice, siteChoice;
  std::vector<std::string> sitesShown;
  std::vector<std::string> withoutExtension;
  int appPickers = 0;
};

// The real engine over a preferences file of its own and fake clocks, the
// recording planning, the front on a messenger whose App end records every
// "tik", and the standard preferences in the same folder.
class LockChannel : public lock::testing::CoreFixture {
 protected:
  // Takes the App end of the channel before the front opens on its own end, so a touch has
  // somewhere to arrive from the start. This handler and call() both add to order, which shows
  // whether a message came before the answer.
  LockChannel() {
    messenger.setHandler(
        channels::kLock,
        [this](const std::string& method, const Json& arguments, Responder respond) {
          // Another method name arriving at this end fails the test that caused it.
          EXPECT_EQ(method, "tik");
          heard.push_back(arguments);
          order.push_back("tik");
          respond(Json());
        },
        ChannelEnd::App);
    front.open(messenger, &camera, &pickers);
  }

  // One call, answered however long the channel takes.
  MethodResult call(const std::string& method, Json arguments = Json::object()) {
    std::optional<MethodResult> reply;
    messenger.invoke(channels::kLock, method, std::move(arguments), [&](const MethodResult& r) {
      reply = r;
      order.push_back("antwoord");
    });
    testing::waitUntil([&] { return reply.has_value(); });
    return reply.value_or(MethodResult(MissingHandler{}));
  }
  // For calls that have to succeed. An error fails the test but reads as null here, so the checks
  // after it still run.
  Json value(const std::string& method, Json arguments = Json::object()) {
    const MethodResult r = call(method, std::move(arguments));
    EXPECT_TRUE(r.ok()) << method;
    return r.ok() ? r.value() : Json();
  }
  // Turns the loop a fixed number of times without waiting for something, which is what it takes
  // to show that a reply has not come yet.
  void spin(int turns = 20) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
  }
  // The raw bytes of the engine's preferences, to compare before and after a call that should
  // write nothing. A file that cannot be opened reads as empty.
  QByteArray groupFile() const {
    QFile f(core.defaults.file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Stores a touch in the form the front keeps it, with its moment in milliseconds under "op".
  void storeLastTap(double millis) {
    ASSERT_TRUE(standard.set(MacZuvezi::kLastTapKey, PrefValue(PrefMap{{"uitkomst", "aan"}, {"op", millis}})));
  }
  // The division keeps the fraction: the clock counts microseconds, the channel milliseconds.
  double nowMillis() const { return static_cast<double>(wall.nowMicros()) / 1000.0; }
  // Lets time pass on the wall and the boot clock alike, as it passes.
  void pass(lock::Seconds by) {
    // The wall clock is set to an absolute moment in seconds while the boot clock moves by a
    // difference; both get the same span, so they stay in step.
    setWallSeconds(static_cast<double>(wall.nowMicros()) / 1e6 + by.count());
    boot.advance(by.count());
  }
  // Writes the value out and parses it into a plain nlohmann::json, which sorts the keys of its
  // objects, so a comparison does not depend on the order of keys.
  static nlohmann::json unordered(const Json& value) { return nlohmann::json::parse(value.dump()); }

  QTemporaryDir home;
  Messenger messenger;
  PreferenceStore standard{home.filePath("voorkeuren.json")};
  testing::FakeNotificationCenter center;
  LoginItem login{FileSystem::real(), home.filePath("autostart/nl.vamsu.tirlu.desktop"),
                  QStringLiteral("/opt/TIRLU met spatie/TIRLU")};
  ScriptedCamera camera;
  ScriptedPickers pickers;
  // Works with the members above, and the constructor hands it the messenger, camera and pickers
  // as well. Being declared after them, it is destroyed before them.
  MacZuvezi front{MacZuveziServices{core, standard, center, login, wall}};
  std::vector<Json> heard;
  // Messages to the app and answers to calls in one list, in the order they came.
  std::vector<std::string> order;
  testing::ScopedEnv env;
};

// --- The readers and the outcome map.

TEST(LockChannelValues, EachArgumentFormReadsOnlyItsOwnKind) {
  const Json args = Json::parse(R"({
    "waar": true, "nul": null, "heel": 15, "kommaNul": 15.0, "komma": 15.7, "min": -15.7,
    "tekst": "x", "groot": 1e300, "lijst": ["a", "b"], "gemengd": ["a", 1],
    "namen": {"a": "A"}, "rommel": {"a": 1}, "op": 1718000000123.75})");
  using namespace channel_args;
  EXPECT_EQ(boolean(args, "waar"), true);
  EXPECT_EQ(boolean(args, "heel"), std::nullopt) << "a number is no boolean";
  EXPECT_EQ(boolean(args, "tekst"), std::nullopt);
  // A whole value passes in either form, 15 or 15.0, while 15.7 is refused. The looser reader
  // below cuts 15.7 to 15 instead. Both refuse 1e300, which does not fit in a 64-bit integer.
  EXPECT_EQ(integer(args, "heel"), 15);
  EXPECT_EQ(integer(args, "kommaNul"), 15);
  EXPECT_EQ(integer(args, "komma"), std::nullopt);
  EXPECT_EQ(integer(args, "groot"), std::nullopt);
  EXPECT_EQ(number(args, "komma"), 15);
  EXPECT_EQ(number(args, "min"), -15) << "cut toward zero";
  EXPECT_EQ(number(args, "groot"), std::nullopt) << "no cast out of range";
  EXPECT_EQ(number(args, "tekst"), std::nullopt);
  EXPECT_EQ(string(args, "tekst"), "x");
  EXPECT_EQ(string(args, "heel"), std::nullopt);
  EXPECT_EQ(stringList(args, "lijst"), (std::vector<std::string>{"a", "b"}));
  // One element of the wrong kind refuses the whole list, and the same goes for the map of names
  // below; nothing is passed on in part.
  EXPECT_EQ(stringList(args, "gemengd"), std::nullopt);
  EXPECT_EQ(stringMap(args, "namen"), (std::map<std::string, std::string>{{"a", "A"}}));
  EXPECT_EQ(stringMap(args, "rommel"), std::nullopt);
  // Gives a pointer, which is null when the value under the key is not a map.
  EXPECT_NE(map(args, "namen"), nullptr);
  EXPECT_EQ(map(args, "lijst"), nullptr);
  EXPECT_TRUE(has(args, "nul")) << "null counts as present";
  EXPECT_FALSE(has(args, "weg"));
  // The channel's milliseconds divided by 1000 with the fraction kept: 1718000000123.75 becomes
  // 1718000000.12375 seconds.
  EXPECT_EQ(time(args, "op"), lock::dateFromSeconds(1718000000.12375)) << "unrounded";
  EXPECT_EQ(time(args, "heel"), lock::dateFromSeconds(0.015));
  EXPECT_EQ(time(args, "tekst"), std::nullopt);
  EXPECT_EQ(time(args, "nul"), std::nullopt);
  EXPECT_EQ(mapOf(Json::array({1})), Json::object()) << "arguments that are no map are an empty one";
}

TEST(LockChannelValues, EveryOutcomeHasItsMap) {
  // Half a millisecond on purpose: the maps below expect 1718000000063, so a moment is rounded to
  // whole milliseconds on its way out, although it is read unrounded.
  const lock::Date next = lock::dateFromSeconds(1718000000.0625);  // 1718000000062.5 ms
  // No outcome at all reads as "uit". A missing subject becomes an empty string, but a lock that
  // has no moment to come back leaves weerOpSlot out altogether.
  struct Case {
    std::optional<Outcome> outcome;
    const char* map;
  } cases[] = {
      {std::nullopt, R"({"uitkomst": "uit"})"},
      {Outcome::elsewhere("iPad"), R"({"uitkomst": "elders", "toestel": "iPad"})"},
      {Outcome::started(std::nullopt, true), R"({"uitkomst": "aan", "vak": "", "slot": true})"},
      {Outcome::started("Wiskunde", false), R"({"uitkomst": "aan", "vak": "Wiskunde", "slot": false})"},
      {Outcome::stopped(40, "Frans"), R"({"uitkomst": "gestopt", "minuten": 40, "vak": "Frans"})"},
      {Outcome::wait(30), R"({"uitkomst": "wacht", "seconden": 30})"},
      {Outcome::locked(0), R"({"uitkomst": "slot", "minuten": 0})"},
      {Outcome::released(std::nullopt, std::nullopt), R"({"uitkomst": "routineUit", "routine": true})"},
      {Outcome::released(Outcome::Stopped{25, std::nullopt}, next),
       R"({"uitkomst": "gestopt", "minuten": 25, "vak": "", "routine": true, "weerOpSlot": 1718000000063.0})"},
      {Outcome::onBreak(next), R"({"uitkomst": "pauze", "tot": 1718000000063.0})"},
      {Outcome::undone(), R"({"uitkomst": "ongedaan"})"},
      {Outcome::lockOn(), R"({"uitkomst": "slotErop"})"},
      {Outcome::lockOff(), R"({"uitkomst": "slotEraf"})"},
      {Outcome::needsSetup(), R"({"uitkomst": "instellen"})"},
      {Outcome::refused(), R"({"uitkomst": "geweigerd"})"},
      {Outcome::choose(), R"({"uitkomst": "kiezen"})"},
      {Outcome::resumed(), R"({"uitkomst": "hervat"})"},
  };
  for (const Case& c : cases) {
    const Json map = describe(c.outcome);
    EXPECT_EQ(map, Json::parse(c.map)) << map.dump();
    // Moments are floating-point numbers, counts and minutes integers.
    for (const char* time : {"tot", "weerOpSlot"}) {
      // The comparison above takes 5 and 5.0 as equal, so the kind of number has to be checked by
      // itself.
      if (map.contains(time)) {
        EXPECT_TRUE(map[time].is_number_float()) << time;
      }
    }
    for (const char* count : {"minuten", "seconden"}) {
      if (map.contains(count)) {
        EXPECT_TRUE(map[count].is_number_integer()) << count;
      }
    }
  }
}

TEST(LockChannelValues, SiteDomains) {
  struct Case {
    const char* text;
    std::optional<std::string> domain;
  } cases[] = {
      {"HTTPS://WWW.Example.ORG/Path", "example.org"},
      {"  www.youtube.com:8080/watch?v=1\n", "youtube.com"},
      {"m.youtube.com", "m.youtube.com"},
      {"example.org?x=1", "example.org?x=1"},
      {"about:blank", std::nullopt},
      {"?", std::nullopt},
      {"", std::nullopt},
      {"woord", std::nullopt},
      {"twee woorden.nl", std::nullopt},
      {"https://", std::nullopt},
      {"   ", std::nullopt},
      {"a b.com", std::nullopt},
      {"https://www.x.nl/y", "x.nl"},
      {"X.NL:8080", "x.nl"},
      {"HTTPS://WWW.Sub.Example.ORG:8443/p?q=1", "sub.example.org"},
  };
  for (const Case& c : cases) EXPECT_EQ(siteDomain(c.text), c.domain) << c.text;
}

// --- The state map, the choice and the last touch.

TEST_F(LockChannel, TheStateCarriesThisComputersKeys) {
  // A paired camera counts as one touch point while no other is known: paired with none gives 1,
  // paired with two stays 2 and does not become 3. The flag apparaat is true as soon as the count
  // is above zero.
  struct Case {
    const char* name;
    bool paired;
    int points;
    std::int64_t tikpunten;
    bool apparaat;
  } cases[] = {
      {"unpaired, none known", false, 0, 0, false},
      {"unpaired, two known", false, 2, 2, true},
      {"paired, none known", true, 0, 1, true},
      {"paired, two known", true, 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera.isPaired = c.paired;
    for (int i = 0; i < c.points; ++i) core.touchpoints.remember(pointCode(i), std::nullopt, std::nullopt, core.trustedNow());
    const Json state = value("staat");
    EXPECT_EQ(state["nfc"], true);
    EXPECT_EQ(state["camera"], true);
    EXPECT_EQ(state["mac"], true);
    EXPECT_EQ(state["cameraGekoppeld"], c.paired);
    EXPECT_EQ(state["tikpunten"], c.tikpunten);
    EXPECT_EQ(state["apparaat"], c.apparaat);
    EXPECT_EQ(state["sitesNamen"], Json::array());
    EXPECT_EQ(state["appsNamen"], Json::array());
    EXPECT_EQ(state["browsersZonderExtensie"], Json::array());
    // Forgets the points again, so that the next case starts from none.
    storeRaw(keys::known.name, std::nullopt);
  }
}

TEST_F(LockChannel, TheStateNamesTheBrowsersWhereLockedSitesStayOpen) {
  // The names reach the state in the order in which the pickers gave them.
  pickers.withoutExtension = {"Chromium", "Firefox"};
  EXPECT_EQ(value("staat")["browsersZonderExtensie"], Json::parse(R"(["Chromium", "Firefox"])"));
}

TEST_F(LockChannel, TheStepsCountAsSeenOnceMarkedOrInAScreenshotRun) {
  // Taken away first, as the shell that runs the tests may have it set.
  env.unset("VAMSU_FOTO");
  EXPECT_EQ(value("staat")["stappen"], false);
  env.set("VAMSU_FOTO", "");
  EXPECT_EQ(value("staat")["stappen"], true) << "present, though empty";
  // Taken away again, so that the next true can come only from the stored mark.
  env.unset("VAMSU_FOTO");
  EXPECT_EQ(value("stappenGezien")["stappen"], true);
  EXPECT_EQ(standard.boolValue(MacZuvezi::kStepsKey), true);
}

TEST_F(LockChannel, ChosenAppsGoByTheirRememberedNames) {
  const Json state = value("kiesApps", Json::parse(R"({"apps": ["org.b", "org.a", "org.c"],
                                                        "namen": {"org.a": "Zebra", "org.b": "Aap"}})"));
  // org.c came without a name and stands for itself. The sort goes by bytes, which puts its small
  // o after the capital Z.
  EXPECT_EQ(state["appsNamen"], Json::parse(R"(["Aap", "Zebra", "org.c"])"));
  EXPECT_EQ(state["apps"], 3);
  EXPECT_FALSE(state.contains("geweigerd"));
  EXPECT_FALSE(planning.named("ensureScheduled").empty()) << "the schedules follow a choice";
}

TEST_F(LockChannel, AChoiceIsReplacedKindByKind) {
  // Something of each kind is stored first, so that a call about one kind shows whether it leaves
  // the others alone.
  lock::FamilyActivitySelection stored;
  stored.applicationTokens = {{"org.a"}, {"org.b"}};
  stored.categoryTokens = {{"spel"}};
  stored.webDomainTokens = {{"a.nl"}};
  ASSERT_TRUE(core.selected.setSelection(stored));

  // A list holding a value that is not a string opens the picker.
  pickers.appChoice = std::vector<std::string>{"org.z"};
  EXPECT_EQ(value("kiesApps", Json::parse(R"({"apps": ["org.x", 5]})"))["apps"], 1);
  EXPECT_EQ(pickers.appPickers, 1);
  pickers.appChoice = std::nullopt;
  EXPECT_EQ(value("kiesApps")["apps"], 1) << "a cancelled picker changes nothing";

  // An empty list is a choice as well: it clears the apps, while the category and the site stay.
  const Json cleared = value("kiesApps", Json::parse(R"({"apps": []})"));
  EXPECT_EQ(cleared["apps"], 0);
  EXPECT_EQ(cleared["categorieen"], 1);
  EXPECT_EQ(cleared["sites"], 1);

  // "?" gives no domain and is dropped; the other address is cut down to its domain and takes the
  // place of the stored a.nl.
  const Json sites = value("kiesSites", Json::parse(R"({"sites": ["HTTPS://WWW.Example.ORG/Path", "?"]})"));
  EXPECT_EQ(sites["sitesNamen"], Json::parse(R"(["example.org"])"));
  EXPECT_EQ(core.selection().categoryTokens.size(), 1u);
  EXPECT_EQ(value("macKeuze"), Json::parse(R"({"apps": [], "sites": ["example.org"]})"));

  // Without a list the picker shows what is locked now, sorted.
  value("kiesSites", Json::parse(R"({"sites": ["b.nl", "a.nl"]})"));
  pickers.siteChoice = std::vector<std::string>{"c.nl"};
  EXPECT_EQ(value("kiesSites")["sitesNamen"], Json::parse(R"(["c.nl"])"));
  EXPECT_EQ(pickers.sitesShown, (std::vector<std::string>{"a.nl", "b.nl"}));
  // The list was there, though nothing in it was usable. That clears the sites and does not open
  // the picker, which would have answered c.nl.
  EXPECT_EQ(value("kiesSites", Json::parse(R"({"sites": ["?"]})"))["sitesNamen"], Json::array());
}

TEST_F(LockChannel, AChoiceOverTheLimitIsRefusedAndStillPlansTheSchedules) {
  Json apps = Json::array();
  for (int i = 0; i < 51; ++i) apps.push_back("org.app" + std::to_string(i));
  const Json state = value("kiesApps", Json{{"apps", apps}});
  // The refusal comes as a key beside the state. None of the 51 apps is stored, not even the first
  // ones, as the count of 0 below shows.
  EXPECT_EQ(state["geweigerd"], "teveelApps");
  EXPECT_EQ(state["apps"], 0);
  EXPECT_EQ(planning.named("ensureScheduled").size(), 1u);
}

TEST_F(LockChannel, TheLastTouchIsHandedOverOnceWithinAMinute) {
  // The age limit is exclusive: 59.9 seconds still counts and 60.0 is too old. A moment ahead of
  // the clock, as after the clock was set back, counts as recent.
  struct Case {
    const char* name;
    double age;  // seconds
    bool returned;
  } cases[] = {
      {"59.9 s old", 59.9, true},
      {"exactly 60 s old", 60.0, false},
      {"in the future", -30.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeLastTap(nowMillis() - c.age * 1000.0);
    const Json tap = value("laatsteTik");
    EXPECT_EQ(tap.is_null(), !c.returned) << tap.dump();
    if (c.returned) {
      EXPECT_EQ(tap["uitkomst"], "aan");
    }
    EXPECT_FALSE(standard.value(MacZuvezi::kLastTapKey).has_value()) << "the key goes every time";
    EXPECT_TRUE(value("laatsteTik").is_null()) << "only once";
  }
  // Without "op" the age cannot be told, so the touch is not handed over; the key is removed all
  // the same.
  ASSERT_TRUE(standard.set(MacZuvezi::kLastTapKey, PrefValue(PrefMap{{"uitkomst", "aan"}})));
  EXPECT_TRUE(value("laatsteTik").is_null()) << "without a moment";
  EXPECT_FALSE(standard.value(MacZuvezi::kLastTapKey).has_value());
}

// --- The method table.

TEST_F(LockChannel, ABreakTakesTheMinutesCutToWholeOnesOrTen) {
  // 15.7 is cut to 15. A missing value and the string "5" both give the default of 10, since a
  // string is not read as a number.
  struct Case {
    Json args;
    double minutes;
  } cases[] = {{Json::object(), 10}, {Json{{"minuten", 15.7}}, 15}, {Json{{"minuten", "5"}}, 10}};
  select(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // A locked session offers a break at a touch after its first minute.
    ASSERT_TRUE(core.tap(core.trustedNow()).is<Outcome::Started>());
    // Well past the first minute, in which a second touch would undo the start instead of offering
    // the choice.
    pass(minutes(10));
    const lock::Date at = core.trustedNow();
    ASSERT_EQ(core.tap(at), Outcome::choose());
    const Json reply = value("pauze", c.args);
    EXPECT_EQ(reply["uitkomst"], "pauze");
    // The break ends the given minutes after the touch that offered it, not after the start of the
    // session.
    EXPECT_EQ(reply["tot"], channel_args::millis(at + minutes(c.minutes)));
    EXPECT_EQ(reply["actief"], true) << "merged into the state";
    // Ends the session, so that the next case can start one of its own.
    core.ending.finish(core.trustedNow(), false, false);
  }
}

TEST_F(LockChannel, PlanningArgumentsChangeOnlyWhatTheyName) {
  // Asked once beforehand, so that whatever this call may write is already in the file when its
  // bytes are taken.
  value("staat");
  const QByteArray before = groupFile();
  value("plan");
  EXPECT_EQ(groupFile(), before) << "an empty plan changes nothing";

  value("plan", Json::parse(R"({"vakId": "v1", "vak": "Frans", "blok": 25.9})"));
  EXPECT_EQ(core.defaults.get(keys::suggestionName), "Frans");
  // 25.9 was sent: the block is cut to whole minutes, not rounded.
  EXPECT_EQ(value("staat")["plan"]["blok"], 25);
  // A key sent as null is a key: the suggestion goes.
  value("plan", Json::parse(R"({"vakId": null})"));
  EXPECT_FALSE(core.defaults.exists(keys::suggestionName.name));
}

TEST_F(LockChannel, TheEndRuleIsSetClearedOrRefusedWhileLocked) {
  // Three cases follow: an end that is given is stored, a call without one leaves the stored one,
  // and the kind "vrij" takes it away.
  value("instellen", Json::parse(R"({"einde": {"soort": "af", "minuten": 30}})"));
  EXPECT_EQ(unordered(value("staat")["plan"]["einde"]), unordered(Json::parse(R"({"soort": "af", "minuten": 30})")));
  value("instellen", Json::parse(R"({"blok": 50})"));
  EXPECT_TRUE(value("staat")["plan"].contains("einde")) << "without an end the stored one stays";
  const Json cleared = value("instellen", Json::parse(R"({"einde": {"soort": "vrij", "minuten": 0}})"));
  EXPECT_FALSE(cleared["plan"].contains("einde")) << cleared["plan"].dump();
  EXPECT_FALSE(cleared.contains("geweigerd"));

  // Puts a routine lock in force that began five minutes ago and has no end; from here on the
  // setting is refused.
  planning.routine = [](lock::Date now) { return lock::RoutineLock{now - minutes(5), std::nullopt}; };
  EXPECT_EQ(value("instellen", Json::parse(R"({"vast": true})"))["geweigerd"], "opSlot");
}

TEST_F(LockChannel, StartWhileASessionRunsPlansNothing) {
  const Json first = value("start", Json::parse(R"({"vakId": "v", "vak": "Frans", "slot": true})"));
  EXPECT_EQ(first["uitkomst"], "aan");
  EXPECT_EQ(first["vak"], "Frans");
  EXPECT_EQ(first["actief"], true);
  EXPECT_EQ(planning.named("nextPlanning").size(), 1u);

  // Emptied, so that the check at the end counts what the second start planned and not the first.
  planning.calls.clear();
  const Json again = value("start", Json::parse(R"({"vakId": "w", "vak": "Duits"})"));
  // The running session is reported as it is: the subject stays Frans although Duits was asked
  // for.
  EXPECT_EQ(again["uitkomst"], "loopt");
  EXPECT_EQ(again["vak"], "Frans");
  EXPECT_TRUE(planning.named("nextPlanning").empty());
}

TEST_F(LockChannel, StartAnswersOnlyOnceItsPlanningHasRun) {
  // A future in the test's own hands: started but not finished, it keeps the planning open until
  // reportFinished is called.
  QFutureInterface<void> run(QFutureInterfaceBase::Started);
  planning.planningRun = [&] { return run.future(); };
  std::optional<MethodResult> reply;
  // Invoked directly, because call() would wait here for a reply that can come only after the
  // future is finished further down.
  messenger.invoke(channels::kLock, "start", Json::object(), [&](const MethodResult& r) { reply = r; });
  spin(50);
  EXPECT_FALSE(reply.has_value());
  EXPECT_TRUE(core.defaults.flag(keys::active)) << "the session itself starts at once";
  run.reportFinished();
  spin(50);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->value()["uitkomst"], "aan");
}

TEST_F(LockChannel, AnswersWithoutTheLockCore) {
  // An unknown name is the one case here that gets "not implemented"; the known methods below get
  // null, the state or a fixed answer, so the app does not take them for missing.
  EXPECT_EQ(call("bestaatNiet"), MethodResult(NotImplemented{}));
  for (const char* method : {"nietStorenFout", "getekend", "seintjes"}) EXPECT_EQ(value(method), Json()) << method;
  for (const char* method : {"eiland", "nietStoren", "verwijderBlok", "tafelGezien", "doorgaan"}) {
    EXPECT_EQ(value(method, Json{{"aan", true}})["mac"], true) << method;
  }
  // No session is running, so there is nothing to stop or to tell: the outcome is "uit", the
  // preview null and the list empty.
  EXPECT_EQ(value("tafelKlaar"), Json::parse(R"({"uitkomst": "uit"})"));
  EXPECT_EQ(value("noodUit"), Json::parse(R"({"uitkomst": "uit"})"));
  EXPECT_TRUE(value("noodWie").is_null());
  EXPECT_EQ(value("sessies"), Json::array());
}

TEST_F(LockChannel, AnEmergencyStopIsToldInFull) {
  const std::string point = pointCode(3);
  const lock::Date start = core.trustedNow();
  ASSERT_TRUE(core.tap(start, point).is<Outcome::Started>());
  pass(minutes(12));
  // The preview says what an emergency stop would count as without counting it: the turn is 1
  // here, and the real stop below is still turn 1.
  const Json preview = value("noodWie");
  EXPECT_EQ(preview["grens"], 3);
  EXPECT_EQ(preview["bekend"], point);
  ASSERT_EQ(preview["tikpunten"].size(), 1u);
  EXPECT_EQ(preview["tikpunten"][0]["beurt"], 1);
  EXPECT_TRUE(preview["tikpunten"][0]["stuk"].is_string());

  const Json stop = value("noodUit");
  EXPECT_EQ(stop["uitkomst"], "gestopt");
  EXPECT_EQ(stop["minuten"], 12);
  EXPECT_EQ(stop["vak"], "");
  EXPECT_EQ(stop["beurt"], 1);
  EXPECT_EQ(stop["verloren"], Json::array());
  EXPECT_FALSE(stop.contains("weerOpSlot"));
  const Json sessions = value("sessies");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["minuten"], 12);
  // A finished session stays in the list until the app reports its id as handled; only then is the
  // list empty.
  value("verwerkt", Json{{"ids", Json::array({sessions[0]["id"]})}});
  EXPECT_EQ(value("sessies"), Json::array());
}

// --- The camera touch.

TEST_F(LockChannel, ATouchThatIsNotMadeLeavesEverythingAsItWas) {
  // A recent touch is stored beforehand, so the last check can show that a touch which was not
  // made does not wipe it.
  storeLastTap(nowMillis());
  const QByteArray before = groupFile();
  for (const char* answer : {"weg", "kanNiet"}) {
    camera.answer = QString::fromLatin1(answer);
    EXPECT_EQ(value("tikAan"), Json()) << answer;
  }
  // The camera was really asked both times, so the unchanged state does not come from a call that
  // gave up before reaching it.
  EXPECT_EQ(camera.runs, 2);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(planning.calls.empty());
  EXPECT_EQ(groupFile(), before);
  EXPECT_TRUE(standard.value(MacZuvezi::kLastTapKey).has_value());
}

TEST_F(LockChannel, AStartingTouchIsToldBeforeTheAnswerWhichWaitsForThePlanning) {
  // Held open by the test, so that the message to the app and the answer to the call can be told
  // apart in time.
  QFutureInterface<void> run(QFutureInterfaceBase::Started);
  planning.planningRun = [&] { return run.future(); };
  // A suggestion that holds for another hour; the touch takes its subject, Frans, from here.
  core.suggest(std::string("v"), std::string("Frans"), core.trustedNow() + minutes(60), std::nullopt, std::nullopt);
  std::optional<MethodResult> reply;
  messenger.invoke(channels::kLock, "tikAan", Json::object(), [&](const MethodResult& r) {
    reply = r;
    order.push_back("antwoord");
  });
  spin(50);
  ASSERT_EQ(heard.size(), 1u);
  const Json tap = heard[0];
  EXPECT_EQ(tap["uitkomst"], "aan");
  EXPECT_EQ(tap["vak"], "Frans");
  EXPECT_EQ(tap["slot"], false);
  EXPECT_EQ(tap["op"], channel_args::millis(core.trustedNow()));
  EXPECT_TRUE(tap["op"].is_number_float());
  EXPECT_FALSE(tap.contains("tafel"));
  EXPECT_FALSE(reply.has_value()) << "not before the planning has run";
  run.reportFinished();
  spin(50);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->value()["actief"], true);
  EXPECT_FALSE(reply->value().contains("uitkomst")) << "the answer is the state alone";
  EXPECT_EQ(order, (std::vector<std::string>{"tik", "antwoord"}));
  EXPECT_EQ(unordered(plainJson(*standard.value(MacZuvezi::kLastTapKey))), unordered(tap)) << "kept as the last touch";

  // A second touch within the minute undoes it, quietly.
  planning.planningRun = nullptr;
  // The fake clocks have not moved since the first touch, so this one falls within the minute.
  const Json undone = value("tikAan");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], (Json{{"uitkomst", "stilGestopt"}, {"op", tap["op"]}}));
  EXPECT_EQ(undone["actief"], false);
  // An undone touch is not kept, or laatsteTik would later hand over a start that no longer holds.
  EXPECT_FALSE(standard.value(MacZuvezi::kLastTapKey).has_value());
}

TEST_F(LockChannel, OnlyATouchOnAMealCarriesTheTableFlag) {
  const lock::Date start = core.trustedNow();
  // A table's code is made here from a point code by putting zt in place of its first two
  // characters.
  core.life.begin(start, {.source = "tik", .tapped = true, .table = "zt" + pointCode(7).substr(2)});
  // Past the first minute, so the touch ends the session instead of undoing it.
  pass(minutes(30));
  value("tikAan");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]["tafel"], true) << heard[0].dump();
  EXPECT_FALSE(core.defaults.flag(keys::active)) << "the touch ended the meal";

  // The same session without a table: the flag is then left out, not sent as false.
  core.life.begin(core.trustedNow(), {.source = "tik", .tapped = true});
  pass(minutes(30));
  value("tikAan");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1]["uitkomst"], "gestopt");
  EXPECT_FALSE(heard[1].contains("tafel")) << heard[1].dump();
}

TEST_F(LockChannel, AProbeAsksTheCameraAlone) {
  // A probe that succeeds answers with a map and a failed one with null, so the app can tell them
  // apart, while no session starts and nothing is planned in either case.
  EXPECT_EQ(value("proeftik"), Json::parse(R"({"stuk": ""})"));
  camera.answer = QStringLiteral("weg");
  EXPECT_TRUE(value("proeftik").is_null());
  EXPECT_TRUE(planning.calls.empty());
  EXPECT_FALSE(core.defaults.flag(keys::active));
}

// --- Routines.

TEST_F(LockChannel, RoutineChangesAreCheckedAndEveryRefusalCarriesTheState) {
  const Json routine = Json::parse(R"({"begin": 480, "einde": 600.0, "dagen": [1, 2], "aan": true})");
  // Five routines fit. The first case in the table below offers a sixth, which is valid by itself
  // and is refused as "vol".
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(value("routineToevoegen", Json{{"routine", routine}}).contains("geweigerd"));
  EXPECT_EQ(value("routines").size(), 5u);
  EXPECT_EQ(value("routines")[0], Json::parse(R"({"aan": true, "begin": 480, "dagen": [1, 2], "einde": 600})"));

  // Besides the full list, the refusals cover a routine with parts missing, an index past the end,
  // no index at all, and switching without saying on or off.
  struct Case {
    const char* method;
    Json args;
    const char* refusal;
  } cases[] = {
      {"routineToevoegen", Json{{"routine", routine}}, "vol"},
      {"routineToevoegen", Json::parse(R"({"routine": {"einde": 600, "dagen": [1]}})"), "ongeldig"},
      {"routineWeg", Json{{"index", 7}}, "ongeldig"},
      {"routineWeg", Json::object(), "ongeldig"},
      {"routineAan", Json{{"index", 0}}, "ongeldig"},
      {"routineWijzigen", Json{{"index", 0}, {"routine", Json{{"begin", 480}}}}, "ongeldig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.args.dump());
    // Taken before each call, so the comparison below also shows that the refused change has left
    // no trace in the state.
    const Json before = value("staat");
    const Json reply = value(c.method, c.args);
    EXPECT_EQ(reply["geweigerd"], c.refusal);
    Json rest = reply;
    rest.erase("geweigerd");
    EXPECT_EQ(rest, before) << "the whole state, with the refusal as its one extra key";
  }
  EXPECT_EQ(value("routines").size(), 5u);

  // The index is cut like other numbers: 4.9 means 4, the last of the five, and is accepted.
  EXPECT_FALSE(value("routineWeg", Json{{"index", 4.9}}).contains("geweigerd"));
  EXPECT_EQ(value("routines").size(), 4u);
  EXPECT_FALSE(value("routineAan", Json{{"index", 0}, {"aan", false}}).contains("geweigerd"));
  EXPECT_EQ(value("routines")[0]["aan"], false);
}

TEST_F(LockChannel, UnderARoutineLockRoutinesCanOnlyBeAdded) {
  const Json routine = Json::parse(R"({"begin": 480, "einde": 600, "dagen": [1], "aan": true})");
  value("routineToevoegen", Json{{"routine", routine}});
  // From here on a routine lock is in force, begun five minutes ago and without an end.
  planning.routine = [](lock::Date now) { return lock::RoutineLock{now - minutes(5), std::nullopt}; };
  EXPECT_EQ(value("routineWeg", Json{{"index", 0}})["geweigerd"], "opSlot");
  EXPECT_FALSE(value("routineWijzigen", Json{{"index", 0}, {"routine", routine}}).contains("geweigerd"))
      << "the same routine changes nothing";
  // Differs from the stored routine in its begin alone, 500 instead of 480. That is enough to be
  // refused as a change, yet the same routine is taken as an addition.
  Json later = routine;
  later["begin"] = 500;
  EXPECT_EQ(value("routineWijzigen", Json{{"index", 0}, {"routine", later}})["geweigerd"], "opSlot");
  EXPECT_FALSE(value("routineToevoegen", Json{{"routine", later}}).contains("geweigerd"));
  EXPECT_EQ(value("routines").size(), 2u);
}

// --- The executable's own answers: notifications, installed apps, login.

TEST_F(LockChannel, NotificationsAreAskedForOnlyWhenTheAppSaysSo) {
  // The user is asked only when the status is undecided and "vraag" is true. Each "ja" also plans
  // the signals once, also when permission was given before; "open" and "nee" plan nothing. A
  // provisional permission counts as "ja".
  struct Case {
    const char* name;
    NotificationAuthorization status;
    Json args;
    std::optional<NotificationAuthorization> user;
    const char* answer;
    int requests;
    std::size_t plannings;
  } cases[] = {
      {"undecided, not asking", NotificationAuthorization::notDetermined, Json::object(),
       NotificationAuthorization::authorized, "open", 0, 0},
      {"undecided, the user allows", NotificationAuthorization::notDetermined, Json{{"vraag", true}},
       NotificationAuthorization::authorized, "ja", 1, 1},
      {"undecided, the user refuses", NotificationAuthorization::notDetermined, Json{{"vraag", true}},
       NotificationAuthorization::denied, "nee", 1, 0},
      {"allowed before", NotificationAuthorization::provisional, Json{{"vraag", true}}, std::nullopt, "ja", 0, 1},
      {"refused before", NotificationAuthorization::denied, Json{{"vraag", true}}, std::nullopt, "nee", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    center.status = c.status;
    center.userAnswer = c.user;
    // Request count and recorded plannings start from zero in each case, as all cases share one
    // fixture.
    center.requests = 0;
    planning.calls.clear();
    EXPECT_EQ(value("meldingen", c.args), c.answer);
    EXPECT_EQ(center.requests, c.requests);
    EXPECT_EQ(planning.named("nextPlanning").size(), c.plannings) << "the signals are planned once allowed";
  }
}

// A desktop has no permission to grant: asking leaves the status undecided.
// Once the user has answered the question it reads as refused, on this run
// and the next, until the status changes; then it may be asked again.
TEST_F(LockChannel, AQuestionAnsweredIsNotPutAgainUntilTheStatusChanges) {
  center.status = NotificationAuthorization::notDetermined;
  // With no answer scripted, asking leaves the status undecided, so the front has to remember by
  // itself that the question was put.
  center.userAnswer = std::nullopt;
  EXPECT_EQ(value("meldingen"), "open");
  EXPECT_EQ(value("meldingen", Json{{"vraag", true}}), "nee") << "answered, still undecided";
  EXPECT_EQ(value("meldingen"), "nee");

  // The next start: a new front on the same preferences.
  Messenger restarted;
  // Opens the same file as a second store, which shows that the answer was saved to disk and not
  // merely held in memory by the first front.
  PreferenceStore again{home.filePath("voorkeuren.json")};
  MacZuvezi next{MacZuveziServices{core, again, center, login, wall}};
  next.open(restarted, &camera, &pickers);
  std::optional<MethodResult> reply;
  restarted.invoke(channels::kLock, "meldingen", Json::object(), [&](const MethodResult& r) { reply = r; });
  testing::waitUntil([&] { return reply.has_value(); });
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), "nee");

  // The status goes to allowed and back again. Undecided after such a change counts as a question
  // that was not put yet, so the stored answer no longer holds.
  center.status = NotificationAuthorization::authorized;
  EXPECT_EQ(value("meldingen"), "ja");
  center.status = NotificationAuthorization::notDetermined;
  EXPECT_EQ(value("meldingen"), "open") << "the status changed since the answer";
}

TEST_F(LockChannel, InstalledAppsAreListedOffTheUiThread) {
  pickers.apps = {{"org.a", "Aap", QByteArray("\x89PNG", 4)}, {"org.b", "Beer", QByteArray()}};
  const Json list = value("macApps");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["pakket"], "org.a");
  EXPECT_EQ(list[0]["naam"], "Aap");
  // The icon travels as bytes, not as text; the four scripted bytes arrive as four.
  ASSERT_TRUE(list[0]["pictogram"].is_binary());
  EXPECT_EQ(list[0]["pictogram"].get_binary().size(), 4u);
  EXPECT_FALSE(list[1].contains("pictogram")) << "no icon, no key";
  // Checked by itself, since a null pointer also differs from the current thread and would pass
  // the next line although nothing was listed.
  EXPECT_NE(pickers.listedOn, nullptr);
  EXPECT_NE(pickers.listedOn, QThread::currentThread());
}

TEST_F(LockChannel, TheLoginItemIsAnAutostartEntry) {
  EXPECT_EQ(value("inloggen", Json{{"aan", true}}), Json());
  QFile entry(login.entry());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray text = entry.readAll();
  // The path has a space in it, so it has to stand in quotes, or the desktop would read it as a
  // program and an argument.
  EXPECT_TRUE(text.contains("Exec=\"/opt/TIRLU met spatie/TIRLU\"\n")) << text.toStdString();
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // Without the validator the test fails and is not skipped, so the format check cannot drop out
  // unnoticed.
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is one of the packages";
  const auto valid = [&](const QString& path) {
    QProcess validate;
    validate.start(validator, {path});
    EXPECT_TRUE(validate.waitForFinished(-1));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  };
  valid(login.entry());
  // Characters the desktop would read as its own stay part of the path.
  LoginItem odd(FileSystem::real(), home.filePath("oneven/t.desktop"), QStringLiteral(R"(/opt/a"b\c$d%e`f)"));
  // An empty optional means that the entry was written; a failure would come back as a value.
  ASSERT_EQ(odd.set(true), std::nullopt);
  valid(odd.entry());
  // Two layers of escaping on top of each other: quoting puts a backslash before a quote,
  // backslash, dollar or backtick, and the file's own rule for strings then doubles each
  // backslash. One backslash in the path thus ends as four, and a dollar gets two before it. A
  // percent sign is doubled, as a single one would start a field code.
  EXPECT_TRUE(LoginItem::desktopEntry(QStringLiteral(R"(/opt/a"b\c$d%e`f)"))
                  .contains(QStringLiteral(R"(Exec="/opt/a\\"b\\\\c\\$d%%e\\`f")")));

  EXPECT_EQ(value("inloggen", Json{{"aan", false}}), Json());
  EXPECT_FALSE(QFile::exists(login.entry()));
  EXPECT_EQ(value("inloggen", Json{{"aan", false}}), Json()) << "already gone";

  // A file where the autostart folder should be: nothing can be written.
  QFile inTheWay(home.filePath("autostart"));
  // Works only on an empty folder, which it is now that the entry is gone; the name is then free
  // for a file.
  ASSERT_TRUE(QDir().rmdir(home.filePath("autostart")));
  ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
  inTheWay.close();
  // Success is answered with null, so a failed write has to come back as an error: its code is the
  // method's name, and it carries a message.
  const MethodResult failed = call("inloggen", Json{{"aan", true}});
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().code, "inloggen");
  EXPECT_FALSE(failed.error().message.empty());
}

}  // namespace
}  // namespace vamsu::host
