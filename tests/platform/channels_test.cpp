/*
 * Checks calls between the ends of a named channel, from invoke through the handler and its
 * Responder back to the caller. Replies arrive through the Qt event loop, so each test has to
 * process events before it looks at the result. The outcomes kept apart are a value, an error, not
 * implemented, and no handler at all. Handlers belong to a Messenger, by name and by end.
 */
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

namespace vamsu {
namespace {

// Runs the event loop until the reply is in (replies are always queued).
MethodResult call(Messenger& m, const std::string& channel, const std::string& method,
                  Json args = Json()) {
  std::optional<MethodResult> got;
  m.invoke(channel, method, std::move(args), [&](const MethodResult& r) { got = r; });
  EXPECT_FALSE(got.has_value()) << "a reply must never arrive before invoke returns";
  // The number of rounds is bounded, so a reply that never comes fails the test instead of hanging
  // it.
  for (int i = 0; i < 1000 && !got; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(got.has_value());
  return got.value_or(MethodResult());
}

TEST(Messenger, ValueErrorAndNotImplementedReachTheCaller) {
  Messenger m;
  MethodChannel("x", &m).setMethodCallHandler(
      [](const std::string& method, const Json& args, Responder reply) {
        if (method == "echo") return reply(args);
        if (method == "stuk") return reply(MethodError{"pad", "Geen pad", Json()});
        if (method == "niets") return reply(Json());
        reply(NotImplemented{});
      });

  // Chosen for what a conversion could lose: b stands before a, 6.0 must not become 6, and the
  // last number doesn't fit in 32 bits.
  Json args = {{"b", 1}, {"a", 6.0}, {"op", 1700000000123LL}};
  const MethodResult echoed = call(m, "x", "echo", args);
  ASSERT_TRUE(echoed.ok());
  EXPECT_EQ(echoed.value().dump(), R"({"b":1,"a":6.0,"op":1700000000123})");

  const MethodResult failed = call(m, "x", "stuk");
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().code, "pad");
  EXPECT_EQ(failed.error().message, "Geen pad");

  // A null answer is still a success, distinct from not implemented.
  EXPECT_TRUE(call(m, "x", "niets").ok());
  EXPECT_TRUE(call(m, "x", "niets").value().is_null());
  EXPECT_TRUE(call(m, "x", "onbekend").isNotImplemented());
}

TEST(Messenger, ChannelsWithoutHandlerAnswerMissing) {
  Messenger m;
  for (const char* name : {channels::kWidget, channels::kNotifications, channels::kIsland,
                           channels::kSlot}) {
    EXPECT_TRUE(call(m, name, "zet").isMissingHandler()) << name;
  }
}

TEST(Messenger, HandlerMayAnswerLaterButOnlyOnce) {
  Messenger m;
  Responder kept;
  // The copy outlives the handler's return, which lets the test answer later.
  m.setHandler("later", [&](const std::string&, const Json&, Responder r) { kept = r; });
  int replies = 0;
  Json last;
  m.invoke("later", "m", Json(), [&](const MethodResult& r) {
    ++replies;
    last = r.value();
  });
  QCoreApplication::processEvents();
  ASSERT_TRUE(kept);
  EXPECT_EQ(replies, 0);
  kept(Json(1));
  // A second answer is dropped: the count stays at 1 and the value at 1, not 2.
  kept(Json(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(replies, 1);
  EXPECT_EQ(last, Json(1));
}

TEST(Messenger, RemovedHandlerMeansMissing) {
  Messenger m;
  m.setHandler("x", [](const std::string&, const Json&, Responder r) { r(Json(true)); });
  EXPECT_TRUE(m.hasHandler("x"));
  // Setting a null handler is how one is removed; calls then get the same answer as on a channel
  // that never had one.
  m.setHandler("x", nullptr);
  EXPECT_FALSE(m.hasHandler("x"));
  EXPECT_TRUE(call(m, "x", "m").isMissingHandler());
}

TEST(Messenger, TheTwoEndsOfANameAnswerSideBySide) {
  Messenger m;
  MethodChannel executable("zuvezi", &m);
  MethodChannel app("zuvezi", &m, ChannelEnd::App);
  executable.setMethodCallHandler(
      [](const std::string& method, const Json&, Responder r) { r(Json("executable " + method)); });
  EXPECT_TRUE(m.hasHandler("zuvezi"));
  // Without an end named, hasHandler looks at the executable's; the App end has to be asked for.
  EXPECT_FALSE(m.hasHandler("zuvezi", ChannelEnd::App));
  std::optional<MethodResult> toApp;
  app.invokeMethod("tik", Json(), [&](const MethodResult& r) { toApp = r; });
  for (int i = 0; i < 100 && !toApp; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(toApp);
  EXPECT_TRUE(toApp->isMissingHandler()) << "the executable's handler does not serve App's end";

  app.setMethodCallHandler([](const std::string& method, const Json&, Responder r) { r(Json("app " + method)); });
  EXPECT_TRUE(m.hasHandler("zuvezi", ChannelEnd::App));
  // Repeats the question now that both ends have a handler: the call without an end must still
  // reach the executable's.
  EXPECT_EQ(call(m, "zuvezi", "staat"), MethodResult(Json("executable staat")));
  toApp.reset();
  m.invoke("zuvezi", "tik", Json(), [&](const MethodResult& r) { toApp = r; }, ChannelEnd::App);
  for (int i = 0; i < 100 && !toApp; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(toApp, MethodResult(Json("app tik")));

  app.setMethodCallHandler(nullptr);
  EXPECT_FALSE(m.hasHandler("zuvezi", ChannelEnd::App));
  EXPECT_TRUE(m.hasHandler("zuvezi")) << "removing one end leaves the other";
}

TEST(Messenger, NoReplyAfterMessengerIsGone) {
  auto* m = new Messenger;
  m->setHandler("x", [](const std::string&, const Json&, Responder r) { r(Json(true)); });
  bool replied = false;
  m->invoke("x", "m", Json(), [&](const MethodResult&) { replied = true; });
  // Deleted before any events are processed, so the call is still under way; its callback must
  // then never run.
  delete m;
  QCoreApplication::processEvents();
  EXPECT_FALSE(replied);
}

}  // namespace
}  // namespace vamsu
