/*
 * Checks how a touch is read from JSON and how the last touch is asked for over the lock channel.
 * Reading is strict and throws on some wrong types, while asking turns every failure tried here
 * into an empty answer. The fixture puts its own messenger in place and records the methods asked,
 * so the tests can tell an empty answer from a question never sent.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "app/data/lockmodel/Zuvezi.h"

namespace vamsu::app {
namespace {

using vamsu::testing::ScopedEnv;

TEST(ZuveziTapTest, ReadsATouchOutcome) {
  // Fractions are treated differently per field: op rounds (123.6 ends in 124), while minutes and
  // seconds are cut towards zero (44.9 gives 44, -3.7 gives -3).
  const ZuveziTap tap = ZuveziTap::fromMap(Json::parse(R"({
    "op": 1718000000123.6, "uitkomst": "gestopt", "minuten": 44.9, "seconden": -3.7,
    "vak": "Wiskunde", "slot": true, "code": "4711", "routine": 1, "weerOpSlot": 1718000060000,
    "tafel": true, "beurt": 2, "grens": 3, "verloren": ["sleutel", 7], "toestel": "mac"})"));
  EXPECT_EQ(tap.at, 1718000000124);
  EXPECT_EQ(tap.outcome, "gestopt");
  EXPECT_EQ(tap.minutes, 44);
  EXPECT_EQ(tap.seconds, -3);
  EXPECT_EQ(tap.course, QString("Wiskunde"));
  EXPECT_TRUE(tap.locked);
  EXPECT_EQ(tap.code, QString("4711"));
  EXPECT_FALSE(tap.routine) << "only the boolean true counts";
  // The map holds milliseconds and the helper takes microseconds, hence the extra three zeros.
  EXPECT_EQ(tap.relock, momentOfMicros(1718000060000'000));
  EXPECT_TRUE(tap.table);
  EXPECT_EQ(tap.turn, 2);
  EXPECT_EQ(tap.limit, 3);
  EXPECT_EQ(tap.lost, QStringList({"sleutel", "7"}));
  EXPECT_EQ(tap.device, QString("mac"));

  // An empty course and a relock time that is not a number count as absent, so the result equals a
  // default touch.
  const ZuveziTap empty = ZuveziTap::fromMap(Json::parse(R"({"vak": "", "weerOpSlot": "morgen"})"));
  EXPECT_EQ(empty, ZuveziTap());

  // Unlike the relock time above, a wrong type in these fields, or a top level that is no object,
  // throws.
  for (const char* bad : {R"({"op": "nu"})", R"({"uitkomst": 1})", R"({"minuten": "5"})",
                          R"({"toestel": false})", "[]"}) {
    EXPECT_THROW(ZuveziTap::fromMap(Json::parse(bad)), ZuveziTypeError) << bad;
  }
}

class LastTap : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the marker set, lastTap answers without asking, and the handlers below would not be
    // reached.
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
  }
  // The messenger is a member and dies after this, so the global pointer to it is cleared first.
  void TearDown() override { Messenger::setCurrent(nullptr); }

  // The touch lastTap gives when the lock core answers with `reply`.
  std::optional<std::optional<ZuveziTap>> ask(std::function<void(Responder)> answer) {
    // The answer is captured by copy because the handler stays registered after ask returns.
    messenger.setHandler(channels::kLock, [&, answer](const std::string& method, const Json&, Responder r) {
      asked.push_back(method);
      answer(std::move(r));
    });
    // The outer optional says whether the callback ran, the inner one whether it brought a touch.
    // At most 20 rounds of events are processed, so a callback that stays away gives an empty
    // outer value instead of a hang.
    std::optional<std::optional<ZuveziTap>> got;
    Zuvezi::lastTap([&](std::optional<ZuveziTap> tap) { got = tap; });
    for (int i = 0; i < 20 && !got; ++i) QCoreApplication::processEvents();
    return got;
  }

  ScopedEnv env;
  Messenger messenger;
  std::vector<std::string> asked;
};

TEST_F(LastTap, GivesTheTouchOrNoneWhateverGoesWrong) {
  const auto tap = ask([](Responder r) { r(Json{{"op", 5}, {"uitkomst", "start"}}); });
  ASSERT_TRUE(tap && *tap);
  EXPECT_EQ((*tap)->outcome, "start");
  EXPECT_EQ(asked, std::vector<std::string>{"laatsteTik"});

  // The last case does get a reply, but its op is text, which fromMap refuses; that too must
  // arrive as no touch.
  struct Case {
    const char* name;
    std::function<void(Responder)> answer;
  } cases[] = {
      {"empty reply", [](Responder r) { r(Json()); }},
      {"error", [](Responder r) { r(MethodError{"fout", "kapot", Json()}); }},
      {"not implemented", [](Responder r) { r(NotImplemented{}); }},
      {"not a touch", [](Responder r) { r(Json{{"op", "gisteren"}}); }},
  };
  for (const auto& c : cases) {
    const auto none = ask(c.answer);
    ASSERT_TRUE(none) << c.name;
    EXPECT_FALSE(*none) << c.name;
  }

  // Without a handler on the channel the callback must still come, and come empty.
  messenger.setHandler(channels::kLock, nullptr);
  std::optional<std::optional<ZuveziTap>> missing;
  Zuvezi::lastTap([&](std::optional<ZuveziTap> t) { missing = t; });
  for (int i = 0; i < 20 && !missing; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST_F(LastTap, UnderTheTestMarkerNothingIsAsked) {
  env.set("VAMSU_TEST", "true");
  messenger.setHandler(channels::kLock, [&](const std::string& method, const Json&, Responder r) {
    asked.push_back(method);
    r(Json{{"op", 5}});
  });
  bool answered = false;
  Zuvezi::lastTap([&](std::optional<ZuveziTap> tap) {
    answered = true;
    EXPECT_FALSE(tap);
  });
  // Checked before any events are processed, so the callback must run inside lastTap itself. The
  // round of events after it gives a queued question the chance to show up in asked.
  EXPECT_TRUE(answered) << "the default comes at once";
  QCoreApplication::processEvents();
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(MacSlot::active());
}

}  // namespace
}  // namespace vamsu::app
