/*
 * Drives AppUpdate with a fake clock, a settings file in a temporary folder and a local server
 * that plays the version feed. SetUp answers the device's "info" call with the installed version,
 * serve() sets what the feed returns, and make() builds an AppUpdate that asks it. The tests then
 * judge the number of feed requests, the stored "update" record and whether the card would show.
 * The memory outlives the AppUpdate objects, so a second one continues from the first one's
 * record.
 */
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/AppDevice.h"
#include "app/data/device/FileMemory.h"
#include "app/data/update/AppUpdate.h"
#include "platform/json/Json.h"
#include "tests/support/FakeTime.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"

// The update check against a real local web server.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;

// Runs the event loop, waiting for the socket's events, until the future
// settles, however long that takes.
template <typename T>
bool settle(const Future<T>& f) {
  testing::waitUntil([&] { return f.isDone(); });
  return f.isDone();
}

class AppUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppDevice::setCaller([this](const std::string& method, std::function<void(const Json&)> done) {
      // Reads installed when the call comes, not when the caller is set; without a version the
      // answer is a null Json.
      done(method == "info" && installed ? Json{{"versie", *installed}, {"build", "7"}, {"os", "Linux"}} : Json());
    });
  }
  // The caller captures this fixture, so it is taken out before the fixture goes.
  void TearDown() override { AppDevice::setCaller(nullptr); }

  std::unique_ptr<AppUpdate> make() {
    return std::make_unique<AppUpdate>(memory, time, time, server.url(QStringLiteral("/")));
  }
  void serve(LocalHttpServer::Reply reply) { server.on(QStringLiteral("/mac/versie.json"), std::move(reply)); }
  static LocalHttpServer::Reply feed(const Json& body) { return {200, {}, QByteArray::fromStdString(body.dump()), {}}; }
  std::size_t gets() const { return server.requestsFor(QStringLiteral("/mac/versie.json")).size(); }

  std::optional<std::string> installed = "1.4";
  QTemporaryDir dir;
  FileMemory memory{[this] { return dir.path(); }};
  testing::FakeTime time;
  LocalHttpServer server;
};

TEST_F(AppUpdateTest, LooksUpOnceADayAndKeepsTheTrimmedVersion) {
  serve(feed({{"versie", " 2.0.1 "}}));
  auto update = make();
  ASSERT_TRUE(settle(update->check()));
  ASSERT_EQ(gets(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(memory.read("update"), (Json{{"op", time.nowMillis()}, {"versie", "2.0.1"}}));
  EXPECT_EQ(update->page(UpdateStore::Mac), server.url(QStringLiteral("/mac/")).toString());

  // One second short of a day, 86,400 s, the stored lookup still stands; the second added below
  // makes it due.
  time.advance(86'399s);
  ASSERT_TRUE(settle(update->check()));
  EXPECT_EQ(gets(), 1u);
  // Another run reads the day's lookup from the setting.
  auto next = make();
  ASSERT_TRUE(settle(next->check()));
  EXPECT_EQ(gets(), 1u);
  time.advance(1s);
  ASSERT_TRUE(settle(next->check()));
  EXPECT_EQ(gets(), 2u);
}

TEST_F(AppUpdateTest, AFeedWithoutAVersionAMissingPageOrASilentServerChangesNothing) {
  struct Case {
    const char* name;
    LocalHttpServer::Reply reply;
  };
  // The first four versions break the expected form, while the 404 and the held reply carry a good
  // one, so there the status or the silence must turn it down. No case leaves a record, so the
  // next one is due without moving the clock.
  const std::vector<Case> cases{
      {"a letter", feed({{"versie", "2.0-beta"}})},
      {"an empty part", feed({{"versie", "2..0"}})},
      {"ten digits", feed({{"versie", "1.1234567890"}})},
      {"a number", feed({{"versie", 2}})},
      {"not found", {404, {}, R"({"versie":"2.0"})", {}}},
      {"held past 15 s", {200, {}, R"({"versie":"2.0"})", LocalHttpServer::Hold::All}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.reply);
    auto update = make();
    Future<Done> check = update->check();
    if (c.reply.hold == LocalHttpServer::Hold::All) {
      testing::waitUntil([&] { return server.held() > 0; });
      ASSERT_EQ(server.held(), 1);
      EXPECT_FALSE(check.isDone());
      // The limit passes on the fake clock, without any real waiting.
      time.advance(15s);
    }
    ASSERT_TRUE(settle(check));
    EXPECT_FALSE(memory.read("update"));
    EXPECT_FALSE(update->newest());
    server.release();
  }
}

TEST_F(AppUpdateTest, TheCardShowsForANewerVersionOutsideFocus) {
  struct Case {
    const char* installed;
    const char* newest;
    bool shown;
  };
  // Parts compare as numbers, so 1.10 is newer than 1.4 (10 against 4), and 1.4.0 is no newer than
  // 1.4.
  for (const Case c : {Case{"1.4", "1.10", true}, Case{"1.4", "1.4.0", false}, Case{"2.0", "1.10", false}}) {
    SCOPED_TRACE(std::string(c.installed) + " " + c.newest);
    installed = c.installed;
    SetUp();  // a fresh answer to "info"
    // The cases share one memory, so the previous lookup has to age before this check asks the
    // server again.
    time.advance(UpdateCheck::kEvery);
    serve(feed({{"versie", c.newest}}));
    auto update = make();
    ASSERT_TRUE(settle(update->check()));
    EXPECT_EQ(update->visible(false), c.shown);
    EXPECT_FALSE(update->visible(true)) << "never in focus";
  }
}

TEST_F(AppUpdateTest, ADismissedVersionStaysHiddenUntilANewerOneComes) {
  serve(feed({{"versie", "1.10"}}));
  auto update = make();
  ASSERT_TRUE(settle(update->check()));
  ASSERT_TRUE(update->visible(false));
  ASSERT_TRUE(settle(update->dismiss()));
  EXPECT_FALSE(update->visible(false));
  EXPECT_EQ(memory.read("update").value()["weg"], "1.10");
  serve(feed({{"versie", "1.11"}}));
  time.advance(UpdateCheck::kEvery);
  ASSERT_TRUE(settle(update->check()));
  EXPECT_TRUE(update->visible(false));
}

TEST_F(AppUpdateTest, WithoutAnInstalledVersionNothingIsLookedUp) {
  installed.reset();
  serve(feed({{"versie", "9.0"}}));
  auto update = make();
  ASSERT_TRUE(settle(update->check()));
  EXPECT_EQ(gets(), 0u);
  EXPECT_FALSE(update->visible(false));
}

TEST(UpdateCheckRules, DueOnceADayOrWhenTheClockWentBack) {
  const std::int64_t day = 86'400'000;
  EXPECT_TRUE(UpdateCheck::due(std::nullopt, 0));
  EXPECT_FALSE(UpdateCheck::due(0, day - 1));
  EXPECT_TRUE(UpdateCheck::due(0, day));
  // A last lookup that lies after now means the clock was set back; waiting to catch up with it
  // could take very long.
  EXPECT_TRUE(UpdateCheck::due(day, 0));
  // The arguments are the newest version, the dismissed one, the installed one and whether focus
  // is on.
  EXPECT_TRUE(UpdateCheck::show("1.2", "1.1", "1.0", false));
  EXPECT_FALSE(UpdateCheck::show("1.2", "1.2.0", "1.0", false)) << "dismissed";
  EXPECT_TRUE(UpdateCheck::show("1.3", "1.2", "1.0", false)) << "a newer one than dismissed";
}

}  // namespace
}  // namespace vamsu::app
