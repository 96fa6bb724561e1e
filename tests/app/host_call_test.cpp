/*
 * Checks what a caller of callHost gets back when the other end answers, fails, stays silent or is
 * not asked. Calls go through the current Messenger, which the fixture replaces with its own, and
 * answers arrive through the Qt event loop. The exception is a run marked with VAMSU_TEST, where
 * the default is handed over directly.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

#include "app/core/HostCall.h"
#include "tests/support/ScopedEnv.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"

namespace vamsu::app {
namespace {

using vamsu::testing::ScopedEnv;

class HostCallTest : public ::testing::Test {
 protected:
  void SetUp() override { Messenger::setCurrent(&messenger); }
  // The messenger is a member of the fixture, so it must stop being the current one before it is
  // destroyed.
  void TearDown() override { Messenger::setCurrent(nullptr); }

  // Turns the callback into a return value by running the event loop for at most 100 rounds. No
  // answer by then gives nullopt, so the test fails instead of hanging.
  std::optional<Json> call(const std::string& channel, const std::string& method,
                           Json fallback) {
    std::optional<Json> got;
    callHost(channel, method, Json(), std::move(fallback), [&](const Json& j) { got = j; });
    for (int i = 0; i < 100 && !got; ++i) QCoreApplication::processEvents();
    return got;
  }

  Messenger messenger;
  int handled = 0;
};

TEST_F(HostCallTest, ChannelsWithoutHandlerGiveTheDefault) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  EXPECT_EQ(call(channels::kWidget, "zet", Json(false)), Json(false));
  EXPECT_EQ(call(channels::kNotifications, "plan", Json::object()), Json::object());
}

// A null answer counts as no answer, just like an error or an unknown method.
TEST_F(HostCallTest, ErrorsUnknownMethodsAndEmptyAnswersGiveTheDefault) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  messenger.setHandler("vamsu/app", [](const std::string& m, const Json&, Responder r) {
    if (m == "info") return r(Json{{"versie", "1.0"}});
    if (m == "stuk") return r(MethodError{"lezen", "kapot", Json()});
    if (m == "leeg") return r(Json());
    r(NotImplemented{});
  });
  EXPECT_EQ(call("vamsu/app", "info", Json()), (Json{{"versie", "1.0"}}));
  EXPECT_EQ(call("vamsu/app", "stuk", Json("d")), Json("d"));
  EXPECT_EQ(call("vamsu/app", "leeg", Json("d")), Json("d"));
  EXPECT_EQ(call("vamsu/app", "update", Json("d")), Json("d"));
}

TEST_F(HostCallTest, UnderTestTheDefaultComesAtOnceAndNothingIsSent) {
  ScopedEnv env;
  env.set("VAMSU_TEST", "true");
  messenger.setHandler("vamsu/app", [&](const std::string&, const Json&, Responder r) {
    ++handled;
    r(Json(1));
  });
  std::optional<Json> got;
  callHost("vamsu/app", "info", Json(), Json("standaard"), [&](const Json& j) { got = j; });
  EXPECT_EQ(got, Json("standaard")) << "given before callHost returns";
  // Gives a call that was queued after all the chance to arrive before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace vamsu::app
