/*
 * Covers the other direction of the lock channel, where a touch is reported to the app.
 * Zuvezi::taps() installs a handler on the channel's App end; invoking "tik" there is answered
 * with null, and the touch comes out as the tapped signal once the call has returned. The tests
 * also cover arguments that are no touch, the executable's handler on the same channel, and the
 * test marker.
 */
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

class Touches : public ::testing::Test {
 protected:
  void SetUp() override {
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
  }
  void TearDown() override { Messenger::setCurrent(nullptr); }

  // Calls App's end of the lock channel as the executable does.
  std::optional<MethodResult> tik(const std::string& method, Json arguments, bool* returned = nullptr) {
    std::optional<MethodResult> reply;
    // Names the App end explicitly, since the same channel also has the executable's end, where
    // FakeLock answers.
    messenger.invoke(
        channels::kLock, method, std::move(arguments), [&](const MethodResult& r) { reply = r; }, ChannelEnd::App);
    // Raised after invoke but before the event rounds, so a listener run inside the call still
    // sees false.
    if (returned) *returned = true;
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return reply;
  }

  testing::ScopedEnv env;
  Messenger messenger;
};

TEST_F(Touches, ATouchReachesEveryListenerAfterTheCallHasReturned) {
  ZuveziTaps& taps = Zuvezi::taps();
  EXPECT_TRUE(messenger.hasHandler(channels::kLock, ChannelEnd::App));
  QSignalSpy first(&taps, &ZuveziTaps::tapped);
  std::vector<ZuveziTap> second;
  bool returned = false;
  bool seenBeforeReturn = false;
  const auto connection = QObject::connect(&taps, &ZuveziTaps::tapped, [&](const ZuveziTap& tap) {
    seenBeforeReturn = seenBeforeReturn || !returned;
    second.push_back(tap);
  });

  const auto reply = tik("tik", Json::parse(R"({"op": 1718000000123, "uitkomst": "aan", "vak": "Wis", "slot": true})"),
                         &returned);
  // The lambda refers to locals of this test, while taps is not owned by it, so the connection is
  // cut before they go.
  QObject::disconnect(connection);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, MethodResult(Json())) << "answered with null";
  ASSERT_EQ(first.count(), 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_FALSE(seenBeforeReturn);
  EXPECT_EQ(second[0].outcome, "aan");
  EXPECT_EQ(second[0].course, QString("Wis"));
  EXPECT_EQ(second[0].at, 1718000000123);
  EXPECT_EQ(first.at(0).at(0).value<ZuveziTap>(), second[0]);
}

// An unreadable moment, such as "nu" or 1e300, makes the whole touch be ignored, yet the sender
// still gets null instead of an error. A missing "op" is accepted, as the test below shows.
TEST_F(Touches, AnythingButATouchMapIsIgnoredAndAnsweredWithNull) {
  ZuveziTaps& taps = Zuvezi::taps();
  QSignalSpy spy(&taps, &ZuveziTaps::tapped);
  struct Case {
    const char* name;
    std::string method;
    Json arguments;
  } cases[] = {
      {"a list", "tik", Json::array({Json::object({{"uitkomst", "aan"}})})},
      {"no argument", "tik", Json()},
      {"a text", "tik", Json("aan")},
      {"another method", "staat", Json::object({{"uitkomst", "aan"}})},
      {"a touch that cannot be read", "tik", Json::object({{"op", "nu"}})},
      {"a touch beyond every moment", "tik", Json::object({{"op", 1e300}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tik(c.method, c.arguments), MethodResult(Json())) << c.name;
  }
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(Touches, TheExecutablesHandlerAndAppsAnswerSideBySide) {
  testing::FakeLock fake(messenger);
  fake.replies["staat"] = MethodResult(Json::parse(R"({"actief": true})"));
  ZuveziTaps& taps = Zuvezi::taps();
  QSignalSpy spy(&taps, &ZuveziTaps::tapped);

  const auto state = testing::settle(Zuvezi::state());
  ASSERT_TRUE(state.hasValue());
  EXPECT_TRUE(state.value()->active);
  EXPECT_EQ(tik("tik", Json::object({{"uitkomst", "gestopt"}})), MethodResult(Json()));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(fake.calls.size(), 1u) << "the touch never reached the executable's handler";
  EXPECT_TRUE(messenger.hasHandler(channels::kLock));
  EXPECT_TRUE(messenger.hasHandler(channels::kLock, ChannelEnd::App));
}

TEST_F(Touches, UnderTheTestMarkerNoHandlerIsInstalled) {
  // Must be set before taps() is called, since that is when the handler would be installed. With
  // none there, the reply reports a missing handler instead of null.
  env.set("VAMSU_TEST", "true");
  Zuvezi::taps();
  EXPECT_FALSE(messenger.hasHandler(channels::kLock, ChannelEnd::App));
  EXPECT_TRUE(tik("tik", Json::object())->isMissingHandler());
}

}  // namespace
}  // namespace vamsu::app
