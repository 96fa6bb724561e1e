/*
 * Checks what the lock interface makes of the replies on its platform channel, field by field. A
 * test sets the reply for a method, calls the matching member through valueOf() and compares the
 * typed result; where a type error is due, judge() looks at the settled future instead. Depending
 * on the field, a mistyped value falls back to a default, drops its entry or throws. The last test
 * serves a second channel, vamsu/slot, with a handler of its own.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Slot.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using testing::FakeLock;
using testing::Got;
using testing::judge;
using testing::settle;

class Read : public ::testing::Test {
 protected:
  void SetUp() override {
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
    ZuveziState::resetPlatform();
  }
  void TearDown() override {
    Messenger::setCurrent(nullptr);
    ZuveziState::resetPlatform();
    // Some tests switch the language for the whole process; Dutch is put back for the tests that
    // follow.
    useAppLocale(QStringLiteral("nl"));
  }

  // The value of a member whose method is answered with `reply`.
  template <typename F>
  auto valueOf(const char* method, Json reply, F member) {
    // The reply has to be in place before the member is called. The check below is an EXPECT
    // because an ASSERT cannot stand in a function that returns a value.
    fake.replies[method] = MethodResult(std::move(reply));
    auto future = settle(member());
    EXPECT_TRUE(future.hasValue()) << method;
    return future.value();
  }

  testing::ScopedEnv env;
  Messenger messenger;
  FakeLock fake{messenger};
};

TEST_F(Read, StopReplies) {
  // An empty course becomes none, 25.9 is cut to 25, and missing fields give the outcome "uit" and
  // zero seconds.
  EXPECT_EQ(valueOf("stop", Json::parse(R"({"vak": "", "minuten": 25.9})"), [] { return Zuvezi::stop(); }),
            (StopResult{std::nullopt, 25, QStringLiteral("uit"), 0}));
  EXPECT_EQ(valueOf("uittikken", Json::parse(R"({"vak": "Wis", "minuten": -3.5, "uitkomst": "gestopt", "seconden": 12})"),
                    [] { return Zuvezi::tapOutChosen(); }),
            (StopResult{QStringLiteral("Wis"), -3, QStringLiteral("gestopt"), 12}));
  EXPECT_EQ(valueOf("tafelKlaar", Json(), [] { return Zuvezi::tableDone(); }), StopResult{});
  EXPECT_EQ(valueOf("stop", Json::parse(R"({"uitkomst": 4, "minuten": "5", "seconden": 1e300})"),
                    [] { return Zuvezi::stop(); }),
            StopResult{})
      << "other mistyped values fall back";

  // The course is the strict field: a number there throws, where a mistyped outcome or time falls
  // back.
  fake.replies["stop"] = MethodResult(Json::parse(R"({"vak": 3})"));
  EXPECT_EQ(judge(settle(Zuvezi::stop())), Got::TypeError) << "a course that is a number";
}

TEST_F(Read, StartAndAdoptReplies) {
  const StartResult started =
      valueOf("start", Json::parse(R"({"uitkomst": "aan", "actief": true, "start": 1000})"),
              [] { return Zuvezi::start({}, true, false, {}); });
  EXPECT_EQ(started.outcome, "aan");
  ASSERT_TRUE(started.state);
  EXPECT_TRUE(started.state->active);
  EXPECT_EQ(valueOf("pauze", Json::parse(R"({"uitkomst": 5})"), [] { return Zuvezi::startBreak(5); }).outcome, "uit");
  EXPECT_EQ(valueOf("slot", Json(), [] { return Zuvezi::lock(); }), StartResult{});

  const FocusSession session;
  // When adopting, the flag decides and not the reply's own outcome: true gives "overgenomen",
  // while an absent flag or the text "ja" gives "niet".
  const StartResult adopted = valueOf("overnemen", Json::parse(R"({"overgenomen": true, "uitkomst": "aan"})"),
                                      [&] { return Zuvezi::adopt(session); });
  EXPECT_EQ(adopted.outcome, "overgenomen");
  EXPECT_TRUE(adopted.state);
  EXPECT_EQ(valueOf("overnemen", Json::parse(R"({"uitkomst": "aan"})"), [&] { return Zuvezi::adopt(session); }).outcome,
            "niet");
  EXPECT_EQ(valueOf("overnemen", Json::parse(R"({"overgenomen": "ja"})"), [&] { return Zuvezi::adopt(session); }).outcome,
            "niet");
  // An empty reply is kept apart from a refusal: the outcome is "uit", without a state, and not
  // "niet".
  EXPECT_EQ(valueOf("overnemen", Json(), [&] { return Zuvezi::adopt(session); }),
            (StartResult{QStringLiteral("uit"), std::nullopt}));
}

TEST_F(Read, NotificationsDndAndProbe) {
  // "nee" is a known answer; an unknown word or a boolean gives none.
  EXPECT_EQ(valueOf("meldingen", Json("maybe"), [] { return Zuvezi::notifications(); }), std::nullopt);
  EXPECT_EQ(valueOf("meldingen", Json("nee"), [] { return Zuvezi::notifications(true); }), QString("nee"));
  EXPECT_EQ(valueOf("meldingen", Json(true), [] { return Zuvezi::notifications(); }), std::nullopt);

  // Half a millisecond rounds up, so 123.5 at the end becomes 124, written here in microseconds.
  EXPECT_EQ(valueOf("nietStorenFout", Json(1718000000123.5), [] { return Zuvezi::dndFailure(); }),
            momentOfMicros(1718000000124'000));
  EXPECT_EQ(valueOf("nietStorenFout", Json("gisteren"), [] { return Zuvezi::dndFailure(); }), std::nullopt);
  EXPECT_EQ(valueOf("nietStorenFout", Json(1e300), [] { return Zuvezi::dndFailure(); }), std::nullopt);

  // An error makes the whole probe none, even with a piece beside it; an unknown piece still gives
  // a result, with no piece inside.
  EXPECT_EQ(valueOf("proeftik", Json::parse(R"({"fout": "x", "stuk": "pas"})"), [] { return Zuvezi::probe(); }),
            std::nullopt);
  EXPECT_EQ(valueOf("proeftik", Json::parse(R"({"stuk": "onbekend"})"), [] { return Zuvezi::probe(); }),
            ProbeResult{std::nullopt});
  EXPECT_EQ(valueOf("proeftik", Json::parse(R"({"stuk": "pas"})"), [] { return Zuvezi::probe(); }),
            ProbeResult{TikpuntPiece::Pas});
  EXPECT_EQ(valueOf("proeftik", Json::array(), [] { return Zuvezi::probe(); }), std::nullopt);
}

TEST_F(Read, EmergencyPreviewNamesEachPointByItsKind) {
  // The entry with id 7 and the bare text are left out. "naam" is not used: p1 has no piece and
  // gets the general phrase. The turn 2.7 is cut to 2, and a missing or textual turn counts as 1.
  const Json reply = Json::parse(R"({"bekend": "p2", "tikpunten": [
      {"id": "p1", "naam": "Mijn pas"},
      {"id": 7, "stuk": "pas"},
      "p9",
      {"id": "p2", "stuk": "pas", "beurt": 2.7},
      {"id": "p3", "stuk": "blok", "beurt": "twee"},
      {"id": "p4", "stuk": "sleutelhanger"}]})");
  const auto preview = valueOf("noodWie", reply, [] { return Zuvezi::emergencyPreview(); });
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->limit, 3) << "no \"grens\"";
  EXPECT_EQ(preview->known, QString("p2"));
  EXPECT_EQ(preview->points, (std::vector<EmergencyPoint>{{"p1", "dit tikpunt", 1},
                                                          {"p2", "deze tikpas", 2},
                                                          {"p3", "dit tikblok", 1},
                                                          {"p4", "deze tiksleutelhanger", 1}}));

  // The phrases are made while the reply is read, so the language has to be set before the call.
  useAppLocale(QStringLiteral("en"));
  const auto english = valueOf("noodWie", Json::parse(R"({"grens": 5, "tikpunten": [{"id": "p", "stuk": "pas"}]})"),
                               [] { return Zuvezi::emergencyPreview(); });
  ASSERT_TRUE(english);
  EXPECT_EQ(english->limit, 5);
  EXPECT_EQ(english->points.at(0).name, "this touch card");
  useAppLocale(QStringLiteral("fr"));
  EXPECT_EQ(pointPhrase(std::nullopt), QString::fromUtf8("cette balise"));
  useAppLocale(QStringLiteral("de"));
  EXPECT_EQ(pointPhrase(TikpuntPiece::Sleutelhanger), QString::fromUtf8("dieser Tipp-Anhänger"));

  EXPECT_EQ(valueOf("noodWie", Json(), [] { return Zuvezi::emergencyPreview(); }), std::nullopt);
}

TEST_F(Read, EmergencyStop) {
  const EmergencyResult result = valueOf(
      "noodUit",
      Json::parse(R"({"uitkomst": "gestopt", "minuten": 12, "vak": "Wis", "seconden": 9, "beurt": 2, "grens": 3,
                      "verloren": ["p1", 3, null], "weerOpSlot": 1718000000123.5})"),
      [] { return Zuvezi::emergencyStop(); });
  // The reply has 9 seconds, yet the stop part keeps 0: an emergency stop does not take them over.
  EXPECT_EQ(result.stop, (StopResult{QStringLiteral("Wis"), 12, QStringLiteral("gestopt"), 0}));
  EXPECT_EQ(result.lost, QStringList{"p1"});
  EXPECT_EQ(result.relock, momentOfMicros(1718000000124'000));
  EXPECT_EQ(valueOf("noodUit", Json::parse(R"({"uitkomst": "routineUit", "vak": "", "weerOpSlot": "x"})"),
                    [] { return Zuvezi::emergencyStop(); }),
            (EmergencyResult{{}, std::nullopt, StopResult{std::nullopt, 0, QStringLiteral("routineUit"), 0}}));
  EXPECT_EQ(valueOf("noodUit", Json(), [] { return Zuvezi::emergencyStop(); }), EmergencyResult{});
}

TEST_F(Read, SessionsTapsAndTheComputersChoice) {
  // The bare 5 is skipped without harm to its neighbours; the wrong end and the empty course of
  // the last entry become none.
  const auto sessions = valueOf(
      "sessies", Json::parse(R"([{"id": "a", "start": 1000.4, "minuten": 25, "vak": "Wis", "sessie": "f1"},
                                 5, {"id": "b", "start": 2000, "eind": "x", "vak": ""}])"),
      [] { return Zuvezi::sessions(); });
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].course, QString("Wis"));
  EXPECT_EQ(sessions[0].session, QString("f1"));
  EXPECT_EQ(sessions[0].start, momentOfMicros(1'000'000));
  EXPECT_EQ(sessions[1].id, "b");
  EXPECT_EQ(sessions[1].end, std::nullopt);
  EXPECT_EQ(sessions[1].course, std::nullopt);

  // A map with a wrong id is not skipped like the bare 5; it fails the whole list.
  fake.replies["sessies"] = MethodResult(Json::parse(R"([{"id": 4}])"));
  EXPECT_EQ(judge(settle(Zuvezi::sessions())), Got::TypeError);

  const auto tap = valueOf("laatsteTik", Json::parse(R"({"op": 5, "uitkomst": "aan"})"), [] { return Zuvezi::lastTap(); });
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->outcome, "aan");

  // Entries become text: 3 turns into "3" and true into "true". The apps are a set, so the
  // repeated one counts once, while the sites are a list.
  const MacChoice choice = valueOf("macKeuze", Json::parse(R"({"apps": ["nl.b", 3, "nl.b"], "sites": ["x.nl", true]})"),
                                   [] { return Zuvezi::macChoice(); });
  EXPECT_EQ(choice.apps, (std::set<QString>{"3", "nl.b"}));
  EXPECT_EQ(choice.sites, (QStringList{"x.nl", "true"}));
  EXPECT_EQ(valueOf("macKeuze", Json::parse(R"({"apps": "nl.b"})"), [] { return Zuvezi::macChoice(); }), MacChoice{});
}

TEST_F(Read, InstalledApps) {
  // An entry needs a textual "pakket"; without a textual name, that package stands in for it.
  Json reply = Json::parse(R"([{"pakket": "nl.x", "naam": "X"}, {"pakket": "nl.y"}, {"naam": "z"},
                               {"pakket": 5}, 4, {"pakket": "nl.w", "naam": 3}])");
  // JSON text cannot hold raw bytes, so the icon is added after parsing.
  reply[0]["pictogram"] = Json::binary({0x89, 0x50, 0x4e, 0x47});
  const auto apps = valueOf("macApps", reply, [] { return Zuvezi::macApps(); });
  EXPECT_EQ(apps, (std::vector<SlotApp>{{"nl.x", "X", QByteArray("\x89PNG")},
                                        {"nl.y", "nl.y", std::nullopt},
                                        {"nl.w", "nl.w", std::nullopt}}));
  EXPECT_EQ(valueOf("macApps", Json(), [] { return Zuvezi::macApps(); }), std::vector<SlotApp>{});
}

TEST_F(Read, ThePhoneChannelGivesItsDefaultsWhateverHappens) {
  for (const bool underTest : {false, true}) {
    testing::ScopedEnv marker;
    if (underTest) marker.set("VAMSU_TEST", "true");
    EXPECT_EQ(judge(settle(Slot::apps())), Got::Default) << "nobody serves vamsu/slot";
    EXPECT_EQ(judge(settle(Slot::stand())), Got::Default);
  }

  std::vector<std::string> asked;
  // The handler reads this variable by reference, so a new value further down changes the reply
  // without another handler.
  MethodResult answer = MethodError{"stuk", "kapot", Json()};
  messenger.setHandler(channels::kSlot, [&](const std::string& m, const Json&, Responder r) {
    asked.push_back(m);
    r(answer);
  });
  EXPECT_EQ(judge(settle(Slot::apps())), Got::Default) << "an error answer";
  EXPECT_EQ(judge(settle(Slot::stand())), Got::Default);
  EXPECT_EQ(asked, (std::vector<std::string>{"apps", "stand"}));

  // The first three flags need a real true, so 1 and an absent field give false. Alarms work the
  // other way round: null leaves them true, and an explicit false clears them. The number among
  // the chosen apps is dropped, not turned into text.
  answer = Json::parse(R"({"gebruik": true, "overlay": 1, "wekker": null, "gekozen": ["a", 2, "b"]})");
  const auto stand = settle(Slot::stand());
  ASSERT_TRUE(stand.hasValue());
  EXPECT_EQ(stand.value(), (SlotStand{true, false, false, true, {"a", "b"}}));
  answer = Json::parse(R"({"wekker": false})");
  EXPECT_FALSE(settle(Slot::stand()).value()->alarms);
  answer = Json::parse(R"([{"pakket": "com.x"}])");
  EXPECT_EQ(settle(Slot::apps()).value(), (std::vector<SlotApp>{{"com.x", "com.x", std::nullopt}}));
  // The handler holds references to locals of this test, while messenger lives on past them until
  // the fixture is destroyed.
  messenger.setHandler(channels::kSlot, nullptr);
}

}  // namespace
}  // namespace vamsu::app
