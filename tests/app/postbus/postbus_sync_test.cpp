// The mailbox client end to end: a real study folder and backend, the real
// HTTP API, and the local server playing the mailbox.

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>

#include "app/data/device/FileMemory.h"
#include "app/data/postbus/HttpPostbusApi.h"
#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/study/StudyTime.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"
#include "tests/support/StudyFolder.h"

namespace vamsu::app {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

// Tests hand this out as the account's secret, and TearDown searches logs, device memory and
// snapshots for it. The text must stay distinctive, or a chance match would fail the search.
const std::string kSecret = "S3CRET-9f2c-bearer";

// A Qt message handler is a plain function without a context pointer, so the running fixture
// leaves the address of its list here. It is null outside a test, and keep then drops the message.
std::vector<QString>* captured = nullptr;
// Every message of the process but the test server's own: that one plays
// the mailbox, which is meant to see the secret.
void keep(QtMsgType, const QMessageLogContext& context, const QString& text) {
  // Qt may pass a null category, which becomes an empty string here so that the prefix check and
  // the joined text still work.
  const QString category = QString::fromUtf8(context.category ? context.category : "");
  if (captured && !category.startsWith(QLatin1String("qt.httpserver"))) captured->push_back(category + ": " + text);
}

// The default routes read links, ops and opsReply when a request arrives, so a test changes the
// mailbox's next answer by assigning to those members. A test that needs more registers its own
// handler for the path before it starts the sync.
class PostbusSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    captured = &messages_;
    previous_ = qInstallMessageHandler(keep);
    // Debug output is switched on for all categories, so that the search for the secret in
    // TearDown covers what would normally stay silent.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    server.on("/app/register", [](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply{200, {}, QByteArray::fromStdString(Json{{"user_id", "u1"}, {"secret", kSecret}}.dump())};
    });
    server.on("/app/links", [this](const LocalHttpServer::Request&) {
      return LocalHttpServer::Reply{200, {}, QByteArray::fromStdString(Json{{"links", links}}.dump())};
    });
    server.on("/app/code", [this](const LocalHttpServer::Request&) {
      // The code expires 600'000'000 microseconds, ten minutes, after the fake clock's present
      // moment.
      const Json reply{{"code", "K7Q-2M9"}, {"expires_at", isoMoment(folder.time.nowMicros() + 600'000'000)}};
      return LocalHttpServer::Reply{200, {}, QByteArray::fromStdString(reply.dump())};
    });
    server.on("/app/ops", [this](const LocalHttpServer::Request&) {
      // While opsReply is set it replaces the whole answer, which is how tests play a refusal or a
      // rate limit.
      if (opsReply) return *opsReply;
      const Json reply{{"ops", ops}, {"linked", !links.empty()}, {"waiting", ops.size()}};
      return LocalHttpServer::Reply{200, {}, QByteArray::fromStdString(reply.dump())};
    });
    // Any acknowledgement empties the whole list, whichever ids it names, so the next round finds
    // nothing waiting. A test that cares about the ids must look at the request body.
    server.on("/app/ack", [this](const LocalHttpServer::Request&) {
      ops = Json::array();
      return LocalHttpServer::Reply{204, {}, {}};
    });
    server.on("/app/snapshot", LocalHttpServer::Reply{204, {}, {}});
  }

  void TearDown() override {
    // The sync goes while the handler is still installed, so what it logs on its way out is
    // searched too. After that captured must be cleared, because messages_ dies with the fixture.
    sync.reset();
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
    captured = nullptr;
    // The secret goes only into the Authorization header.
    const QString secret = QString::fromStdString(kSecret);
    for (const QString& m : messages_) EXPECT_FALSE(m.contains(secret)) << m.toStdString();
    EXPECT_FALSE(testing::readBytes(folder.dir.filePath(FileMemory::kFileName)).contains(kSecret.c_str()));
    for (const auto& request : server.requestsFor("/app/snapshot")) {
      EXPECT_FALSE(request.body.contains(kSecret.c_str()));
    }
  }

  // The url ends in a slash that base lacks. Tests starting from this row thus also need the sync
  // to treat both forms as the same server, or it would send nothing.
  Json identityRow() const {
    return Json{{"id", "postbus"}, {"url", base.toStdString() + "/"}, {"user_id", "u1"}, {"secret", kSecret}};
  }

  // Puts the tables on disk before the backend opens them, and builds the sync without starting
  // it. Between open and start a test can still replace routes and answers.
  void open(Json tables) {
    folder.write(tables);
    backend = folder.openBackend();
    memory = std::make_unique<FileMemory>([dir = folder.dir.path()] { return dir; });
    auto api = std::make_shared<HttpPostbusApi>(base, network, folder.time, folder.time);
    sync = std::make_unique<PostbusSync>(*backend, base, api, *memory, [] { return true; }, folder.time, folder.time);
  }

  // However long the local server and the network thread take.
  bool until(const std::function<bool()>& condition) {
    // Keeps the condition's last result, so that the caller can assert on whether it came true.
    bool came = false;
    testing::waitUntil([&] {
      testing::turn();
      return came = condition();
    });
    return came;
  }
  // What the clock set off has run to its end: each request it sent reached
  // the server, and each answer that was not held came back and was handled.
  void settle() {
    // The first spin gives fired timers the chance to send their requests; without it quiet()
    // could be true before anything had left. The spin after the wait does the same for handled
    // replies, which may send a next request, and the loop then looks again.
    testing::spin(3);
    while (!quiet()) {
      testing::waitUntil([&] { return quiet(); });
      testing::spin(3);
    }
  }
  bool quiet() const {
    int underWay = 0;
    // The access manager is the parent of its replies, so its children include finished ones not
    // yet deleted, and these must not count. With one request held by the server and another still
    // travelling, 2 differs from 1 and the wait goes on.
    for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>()) underWay += !reply->isFinished();
    return underWay == server.held();
  }
  // Moves the fake clock in steps, letting requests and replies through.
  void pass(std::chrono::seconds by, std::chrono::seconds step = 10s) {
    for (auto gone = 0s; gone < by; gone += step) {
      // The last step is cut to what remains: 179 s in steps of 10 s makes seventeen full steps
      // and one of 9 s, so the clock never overshoots.
      folder.time.advance(std::min(step, by - gone));
      settle();
    }
  }
  // Counts from the start of the test, not since the last call.
  std::size_t sent(const char* path) const { return server.requestsFor(QString::fromLatin1(path)).size(); }

  testing::StudyFolder folder;
  LocalHttpServer server;
  QNetworkAccessManager network;
  // Needs the port of the server, which must therefore stay declared above it.
  QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<FileMemory> memory;
  std::unique_ptr<PostbusSync> sync;

  Json links = Json::array();
  Json ops = Json::array();
  std::optional<LocalHttpServer::Reply> opsReply;

 private:
  std::vector<QString> messages_;
  QtMessageHandler previous_ = nullptr;
};

// Has no postbus table, so a sync opened on it has no account. The folder_path is there to be
// missed in the snapshot, and the empty tasks list makes an added task the first one.
const Json kStudy = Json::parse(R"({
  "programs": [{"id": "p1", "name": "Rechten"}],
  "courses": [{"id": "c1", "name": "Chemie", "folder_path": "/home/x/Chemie"}],
  "tasks": []
})");

Json operation(const std::string& id, const std::string& tool, Json args) {
  return Json{{"id", id}, {"at", "2024-06-10T06:00:00Z"}, {"actor", "Claude"}, {"tool", tool},
              {"summary", "van Claude"}, {"args", std::move(args)}};
}

TEST_F(PostbusSyncTest, ACodeLinksTheAssistantWhoseOperationsLandInTheStudy) {
  open(kStudy);
  sync->start();
  settle();
  EXPECT_TRUE(server.requests().empty()) << "no account yet: nothing to ask";

  // With no account stored, asking for a code first registers one and then requests the code with
  // the new secret. Registering itself carries no Authorization, as there is no secret yet.
  sync->newCode();
  ASSERT_TRUE(until([&] { return !sync->busy(); }));
  EXPECT_FALSE(sync->message()) << sync->message()->toStdString();
  ASSERT_TRUE(sync->code());
  EXPECT_EQ(sync->code()->code, "K7Q-2M9");
  EXPECT_EQ(server.requestsFor("/app/register").front().header("Authorization"), "");
  EXPECT_EQ(server.requestsFor("/app/code").front().header("Authorization"), QByteArray::fromStdString("Bearer " + kSecret));
  const Json stored = folder.stored()["postbus"];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["secret"], kSecret);
  EXPECT_EQ(stored[0]["url"], base.toStdString());

  links = Json::array({Json{{"id", "L1"}, {"name", "Claude"}}});
  ops = Json::array({operation("op1", "add_task", Json{{"id", "t-new"}, {"title", "Samenvatten"}, {"course_id", "c1"}}),
                     operation("op2", "log_study_time",
                               Json{{"id", "s-new"}, {"started_at", "2024-06-10T05:00:00Z"}, {"minutes", 45}})});
  // Making the account may already have uploaded a snapshot, so the test waits for one more than
  // this count. That later one has to contain the new task.
  const std::size_t snapshotsBefore = sent("/app/snapshot");
  // One step of three seconds has to be enough for a round while a code is out, since the clock
  // stands still during the wait that follows.
  pass(3s, 3s);
  ASSERT_TRUE(until([&] { return sent("/app/ack") == 1 && sent("/app/snapshot") > snapshotsBefore; }));
  EXPECT_FALSE(sync->code());
  EXPECT_TRUE(sync->linked());

  const auto ack = server.requestsFor("/app/ack").front();
  // Both operations are confirmed in one request, in the order in which they were served.
  EXPECT_EQ(ack.body, R"({"ids":["op1","op2"]})");
  // The device id is 32 lowercase hex digits, the same in both requests, and is kept in the
  // device's own memory rather than in the shared study.
  const QByteArray device = server.requestsFor("/app/ops").front().header("X-Vamsu-Device");
  EXPECT_TRUE(std::regex_match(device.toStdString(), std::regex("^[0-9a-f]{32}$"))) << device.toStdString();
  EXPECT_EQ(ack.header("X-Vamsu-Device"), device);
  EXPECT_EQ(memory->read("toestel"), Json(device.toStdString()));

  const Json snapshot = Json::parse(server.requestsFor("/app/snapshot").back().body.toStdString());
  EXPECT_EQ(snapshot["version"], 1);
  EXPECT_EQ(snapshot["tables"]["tasks"][0]["id"], "t-new");
  // What stays home: the activity log, the row with the secret, and the path of a folder on this
  // machine.
  EXPECT_FALSE(snapshot["tables"].contains("activity"));
  EXPECT_FALSE(snapshot["tables"].contains("postbus"));
  EXPECT_FALSE(snapshot["tables"]["courses"][0].contains("folder_path"));

  const Json study = folder.stored();
  EXPECT_EQ(study["tasks"][0]["id"], "t-new");
  EXPECT_EQ(study["study_sessions"][0]["minutes"], 45);
  // The study records each operation under its id, in the order of execution.
  ASSERT_EQ(study["activity"].size(), 2u);
  EXPECT_EQ(study["activity"][0]["op_id"], "op1");
  EXPECT_EQ(study["activity"][1]["op_id"], "op2");
}

TEST_F(PostbusSyncTest, AnOperationOnAMissingCourseHoldsTheRoundsForThreeMinutes) {
  Json tables = kStudy;
  tables["postbus"] = Json::array({identityRow()});
  open(tables);
  links = Json::array({Json{{"id", "L1"}}});
  // The first operation names a course that kStudy lacks. The second could run by itself, but has
  // to wait its turn behind the first.
  ops = Json::array({operation("lost", "add_task", Json{{"id", "t"}, {"title", "x"}, {"course_id", "gone"}}),
                     operation("later", "add_task", Json{{"id", "t2"}, {"title", "y"}})});
  sync->start();
  // The sent request alone is too early a sign: the note in the device memory shows that the reply
  // was handled and the hold has begun.
  ASSERT_TRUE(until([&] { return sent("/app/ops") == 1 && memory->read("postbusMist"); }));
  EXPECT_TRUE(memory->read("postbusMist")->contains("lost"));
  pass(179s);
  EXPECT_EQ(sent("/app/ops"), 1u) << "a round ran while held";
  // Steps of one second carry the clock from 179 to 181 s, across the end of the three minutes.
  pass(2s, 1s);
  ASSERT_TRUE(until([&] { return sent("/app/ops") == 2; }));
  settle();
  EXPECT_EQ(sent("/app/ack"), 0u) << "neither the held operation nor the one behind it is done";
  EXPECT_FALSE(folder.stored().contains("activity"));
}

TEST_F(PostbusSyncTest, ARefusedSecretWithoutAnotherEndsAllTalk) {
  Json tables = kStudy;
  tables["postbus"] = Json::array({identityRow()});
  open(tables);
  opsReply = LocalHttpServer::Reply{401, {}, R"({"error":"onbekend"})"};
  sync->start();
  ASSERT_TRUE(until([&] { return sync->gone(); }));
  // One request in all: the stored row still holds the refused secret, so there is no other to
  // try.
  const std::size_t count = server.requests().size();
  EXPECT_EQ(count, 1u);
  // Neither direct calls nor ten minutes of timers may reach the server once the account is gone.
  sync->round();
  sync->loadLinks();
  sync->uploadSnapshot();
  pass(600s, 30s);
  EXPECT_EQ(server.requests().size(), count);
  EXPECT_FALSE(sync->message());

  // Wiping while gone forgets the stored account without asking the server.
  sync->wipe();
  ASSERT_TRUE(until([&] { return !sync->busy(); }));
  EXPECT_EQ(server.requests().size(), count);
  EXPECT_FALSE(folder.stored().contains("postbus"));
}

TEST_F(PostbusSyncTest, ARateLimitWaitsAsLongAsTheServerAsks) {
  Json tables = kStudy;
  tables["postbus"] = Json::array({identityRow()});
  open(tables);
  opsReply = LocalHttpServer::Reply{429, {{"Retry-After", "120"}}, {}};
  sync->start();
  ASSERT_TRUE(until([&] { return sent("/app/ops") == 1; }));
  // The reply must be handled before the clock moves, so that the 120 s count from the moment of
  // the request. Lifting the override afterwards lets the next round succeed.
  settle();
  opsReply.reset();
  pass(119s);
  EXPECT_EQ(sent("/app/ops"), 1u) << "asked again before the server's wait ended";
  // 119 s plus 1 s lands exactly on the 120 s asked for, and that moment already counts as waited.
  pass(1s, 1s);
  ASSERT_TRUE(until([&] { return sent("/app/ops") == 2; }));
}


TEST_F(PostbusSyncTest, ARefusedSecretIsTriedOnceWithTheOneAnotherDeviceStored) {
  Json tables = kStudy;
  Json old = identityRow();
  old["secret"] = "oud-geheim";
  tables["postbus"] = Json::array({old});
  open(tables);
  server.on("/app/ops", [&](const LocalHttpServer::Request& request) {
    if (request.header("Authorization") == "Bearer oud-geheim") {
      // Meanwhile another device made a new account in the shared study.
      Json now = kStudy;
      now["postbus"] = Json::array({identityRow()});
      // The file changes under the open backend while the request is being answered. The sync has
      // to read the study afresh after the refusal to find the new secret.
      folder.write(now);
      return LocalHttpServer::Reply{401, {}, {}};
    }
    return LocalHttpServer::Reply{200, {}, R"({"ops":[],"linked":true,"waiting":0})"};
  });
  sync->start();
  ASSERT_TRUE(until([&] { return sent("/app/ops") == 2; }));
  settle();
  EXPECT_EQ(server.requestsFor("/app/ops").back().header("Authorization"), QByteArray::fromStdString("Bearer " + kSecret));
  EXPECT_FALSE(sync->gone());
  EXPECT_TRUE(sync->linked());
}

TEST_F(PostbusSyncTest, ServerFailuresInARowWaitLongerEachTimeUpToFifteenMinutes) {
  Json tables = kStudy;
  tables["postbus"] = Json::array({identityRow()});
  open(tables);
  std::vector<std::int64_t> asked;
  server.on("/app/ops", [&](const LocalHttpServer::Request&) {
    asked.push_back(folder.time.nowMicros());
    return LocalHttpServer::Reply{503, {}, {}};
  });
  sync->start();
  // From timer to timer, each reply handled before the clock moves on.
  while (asked.size() < 7 && folder.time.nowMicros() < 1'718'000'000'000'000 + 4'000'000'000LL) {
    const std::size_t before = asked.size();
    settle();
    // A request just came in, so the loop settles again before it picks the next timer.
    if (asked.size() != before) continue;
    const auto due = folder.time.nextDue();
    ASSERT_TRUE(due) << "no timer left to ask again";
    // Jumps straight to the earliest timer, which need not be the one that asks; the loop simply
    // goes on to the next.
    folder.time.advance(std::chrono::microseconds(*due - folder.time.nowMicros()));
  }
  ASSERT_EQ(asked.size(), 7u);
  std::vector<std::int64_t> waits;
  for (std::size_t i = 1; i < asked.size(); ++i) waits.push_back((asked[i] - asked[i - 1]) / 1'000'000);
  // The wait doubles from 30 s, and the sixth is 900 where doubling would give 960. Six waits lie
  // between seven requests.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{30, 60, 120, 240, 480, 900}));
}

}  // namespace
}  // namespace vamsu::app
