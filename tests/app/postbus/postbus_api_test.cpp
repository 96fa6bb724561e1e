// The mailbox API against a real local HTTP server that plays the mailbox.

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/data/postbus/HttpPostbusApi.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/study/ServiceHooks.h"
#include "platform/json/Json.h"
#include "tests/support/FakeTime.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using testing::FakeTime;
using testing::LocalHttpServer;
using Hold = LocalHttpServer::Hold;
using namespace std::chrono_literals;

// However long the local server and the network thread take.
template <typename T>
bool settles(const Future<T>& f) {
  testing::waitUntil([&] { return f.isDone(); });
  return f.isDone();
}

// Every reply still under way has had its head: a head the server sent has
// reached the client, and what the client does on it has run.
bool headsIn(const QNetworkAccessManager& network) {
  // A reply is a child of its manager, which is how it is found here without a handle from the
  // API. An unfinished reply without a status is still waiting for its head. With no replies at
  // all the answer is true, so a caller must know by other means that a request was made.
  for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>()) {
    if (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  }
  return true;
}

// What the fake clock set off on this thread has run: a limit that fell due
// aborts its request at once.
void settleHere() {
  // processEvents takes what is pending and does not wait, so this returns even if nothing
  // happens. Several passes let work that one pass queued run in the next. For an answer from the
  // network use settles(), which does wait.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// What a failed future failed with, as text and kind.
template <typename T>
std::string failure(const Future<T>& f) {
  if (!f.error()) return "ok";
  try {
    // The kind of an error shows by throwing it again and catching it by type. A refusal gives its
    // own text with the status, a reply in the wrong form gets a prefix, and a network failure
    // becomes one fixed word, so no test depends on its text. A type not caught here leaves the
    // function as an exception.
    std::rethrow_exception(f.error());
  } catch (const PostbusError& e) {
    return e.what();
  } catch (const PostbusFormatError& e) {
    return std::string("format: ") + e.what();
  } catch (const PostbusNetworkError&) {
    return "network";
  }
}

// One server, manager and client per test, with one fake clock for the time that is read and the
// limits that run. Declaration order matters: base asks the server for its port, and api, built
// last from the others, is destroyed first.
class PostbusApiTest : public ::testing::Test {
 protected:
  FakeTime time{1'718'000'000'000'000};
  LocalHttpServer server;
  QNetworkAccessManager network;
  QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  HttpPostbusApi api{base, network, time, time};
};

TEST_F(PostbusApiTest, EachRequestCarriesItsMethodPathHeadersAndBody) {
  server.on("/app/register", LocalHttpServer::Reply{200, {}, R"({"user_id":"u1","secret":"s1"})"});
  server.on("/app/ops", LocalHttpServer::Reply{200, {}, R"({"ops":[],"linked":true})"});
  server.on("/app/ack", LocalHttpServer::Reply{204, {}, {}});
  server.on("/app/snapshot", LocalHttpServer::Reply{204, {}, {}});
  // The server looks up the decoded path, so the id stands here with its slash and blank; the
  // escaped form is compared further down, from the recorded request.
  server.on("/app/links/a/b c", LocalHttpServer::Reply{200, {}, R"({"links":[]})"});
  server.on("/app", LocalHttpServer::Reply{204, {}, {}});

  const auto identity = api.registerAccount();
  ASSERT_TRUE(settles(identity));
  ASSERT_TRUE(identity.hasValue()) << failure(identity);
  // The reply holds no address; the client adds the one it was built with.
  EXPECT_EQ(identity.value().url, base.toStdString());
  EXPECT_EQ(identity.value().secret, "s1");
  // Each call is settled before the next is made. Two requests under way together could arrive in
  // either order, and the comparison by index below would fail.
  ASSERT_TRUE(settles(api.ops("geheim", "dev1")));
  ASSERT_TRUE(settles(api.ack("geheim", "dev1", {"a", "b"})));
  ASSERT_TRUE(settles(api.putSnapshot("geheim", R"({"version":1,"tables":{}})")));
  const auto left = api.unlink("geheim", "a/b c");
  ASSERT_TRUE(settles(left));
  EXPECT_TRUE(left.hasValue()) << failure(left);
  ASSERT_TRUE(settles(api.wipe("geheim")));

  struct Expected {
    QByteArray method;
    QString encodedPath;
    QByteArray authorization, device, contentType, body;
  };
  const std::vector<Expected> expected{
      {"POST", "/app/register", "", "", "", ""},
      {"GET", "/app/ops", "Bearer geheim", "dev1", "", ""},
      {"POST", "/app/ack", "Bearer geheim", "dev1", "application/json", R"({"ids":["a","b"]})"},
      {"PUT", "/app/snapshot", "Bearer geheim", "", "application/json", R"({"version":1,"tables":{}})"},
      // The id is one escaped segment: its "/" never makes another path.
      {"DELETE", "/app/links/a%2Fb%20c", "Bearer geheim", "", "", ""},
      {"DELETE", "/app", "Bearer geheim", "", "", ""},
  };
  const auto& seen = server.requests();
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].encodedPath.toStdString());
    EXPECT_EQ(seen[i].method, expected[i].method);
    EXPECT_EQ(seen[i].encodedPath, expected[i].encodedPath);
    EXPECT_EQ(seen[i].header("Authorization"), expected[i].authorization);
    EXPECT_EQ(seen[i].header("X-Vamsu-Device"), expected[i].device);
    EXPECT_EQ(seen[i].header("Content-Type"), expected[i].contentType);
    EXPECT_EQ(seen[i].body, expected[i].body);
  }
}

TEST_F(PostbusApiTest, RepliesBecomeAnObjectAFormatErrorOrARefusal) {
  struct Case {
    const char* name;
    int status;
    LocalHttpServer::Headers headers;
    QByteArray body;
    std::string outcome;
    std::optional<std::chrono::seconds> retryAfter;
  };
  // A 200 reply needs a JSON object; a list or broken JSON is a format error. Retry-After is read
  // as whole seconds: " 120 " gives 120 s, while -5, 1.5 and a date give no wait and leave the
  // refusal as it is. The error field joins the text when it is a string, not when it is the
  // number 5. The Latin-1 row holds the byte e9, which the named charset turns into the UTF-8
  // bytes c3 a9.
  const std::vector<Case> cases{
      {"204 without a body", 204, {}, "", "ok", {}},
      {"200 with an object", 200, {}, R"({"x":1})", "ok", {}},
      {"200 without a body", 200, {}, "", "format: Geen antwoord van de postbus", {}},
      {"200 with an array", 200, {}, "[1]", "format: Geen antwoord van de postbus", {}},
      {"200 with broken JSON", 200, {}, "{", "format: Geen antwoord van de postbus", {}},
      {"429 between blanks", 429, {{"Retry-After", " 120 "}}, "", "PostbusError(429)", 120s},
      {"negative wait", 429, {{"Retry-After", "-5"}}, "", "PostbusError(429)", {}},
      {"fraction", 429, {{"Retry-After", "1.5"}}, "", "PostbusError(429)", {}},
      {"a date", 503, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, "", "PostbusError(503)", {}},
      {"error not text", 404, {}, R"({"error":5})", "PostbusError(404)", {}},
      {"error text", 409, {}, R"({"error":"geen koppeling"})", "PostbusError(409, geen koppeling)", {}},
      {"Latin-1 error", 400, {{"Content-Type", "application/json; charset=ISO-8859-1"}}, "{\"error\":\"caf\xe9\"}",
       "PostbusError(400, caf\xc3\xa9)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/app", LocalHttpServer::Reply{c.status, c.headers, c.body});
    const auto wiped = api.wipe("geheim");
    ASSERT_TRUE(settles(wiped));
    EXPECT_EQ(failure(wiped), c.outcome);
    if (!wiped.error()) continue;
    // The wait is not in the text that failure() gives, so it is read from the exception itself. A
    // format error has no wait and ends in the catch-all; its text was compared above.
    try {
      std::rethrow_exception(wiped.error());
    } catch (const PostbusError& e) {
      EXPECT_EQ(e.retryAfter(), c.retryAfter);
    } catch (...) {
    }
  }
}

TEST_F(PostbusApiTest, AHeldHeadFailsAfterTwentySeconds) {
  server.on("/app/ops", LocalHttpServer::Reply{200, {}, R"({"ops":[]})", Hold::All});
  const auto ops = api.ops("geheim", "dev1");
  testing::waitUntil([&] { return server.held() == 1; });
  time.advance(19s);
  // Gives an abort that came too early the chance to finish the future. Without this, isDone()
  // could be false merely because nothing had run yet.
  settleHere();
  EXPECT_FALSE(ops.isDone());
  time.advance(1s);
  ASSERT_TRUE(settles(ops));
  EXPECT_EQ(failure(ops), "network");
}

// On the fake clock the head comes at 15 s and starts a limit that ends at 35 s. At 21 s the
// head's own limit of 20 s is past and the call is still open, at 34 s it is open as well, and at
// 35 s it fails.
TEST_F(PostbusApiTest, AHeldBodyGetsTwentySecondsOfItsOwnAfterTheHead) {
  server.on("/app/ops", LocalHttpServer::Reply{200, {}, R"({"ops":[]})", Hold::Body});
  const auto ops = api.ops("geheim", "dev1");
  time.advance(15s);  // the head's limit has 5 s left when the head comes
  // held() tells that the server is keeping a reply back, headsIn() that the client has seen its
  // head. If the clock moved on before the client had, the first limit would still be running and
  // fall due at 20 s.
  testing::waitUntil([&] { return server.held() == 1 && headsIn(network); });
  time.advance(6s);
  settleHere();
  EXPECT_FALSE(ops.isDone()) << "the head's limit still ran after the head came";
  time.advance(13s);
  settleHere();
  EXPECT_FALSE(ops.isDone());
  time.advance(1s);
  ASSERT_TRUE(settles(ops));
  EXPECT_EQ(failure(ops), "network");
}

TEST_F(PostbusApiTest, RepliesAreReadLeniently) {
  // Of the four entries a and b are kept. A bad field costs just that field: b has a number as its
  // moment and a list as its arguments, and is still read as an operation without either.
  server.on("/app/ops", LocalHttpServer::Reply{
                            200, {}, R"({"ops":[{"id":"a","tool":"add_task","args":{"id":"t"}},{"id":""},5,
                                   {"id":"b","at":7,"args":[1]}],"linked":1})"});
  // The entry without an id is dropped and three remain. A missing or blank name becomes "AI", and
  // a start that cannot be read becomes the present moment.
  server.on("/app/links", LocalHttpServer::Reply{
                              200, {}, R"({"links":[{"id":"l1"},{"id":"l2","name":"  ","since":"gisteren"},
                                     {"id":"l3","name":" Claude ","since":"2024-06-01T10:00:00Z"},{"name":"x"}]})"});
  const auto ops = api.ops("geheim", "dev1");
  const auto links = api.links("geheim");
  ASSERT_TRUE(settles(ops));
  ASSERT_TRUE(settles(links));
  ASSERT_TRUE(ops.hasValue()) << failure(ops);
  EXPECT_FALSE(ops.value().linked);  // only JSON true links
  ASSERT_EQ(ops.value().ops.size(), 2u);
  EXPECT_EQ(ops.value().ops[0].tool, "add_task");
  EXPECT_FALSE(ops.value().ops[1].at);
  EXPECT_FALSE(ops.value().ops[1].args);
  EXPECT_EQ(ops.value().waiting, 4);  // no "waiting": the raw entries, bad ones too

  ASSERT_TRUE(links.hasValue()) << failure(links);
  ASSERT_EQ(links.value().size(), 3u);
  EXPECT_EQ(links.value()[0].name, "AI");
  EXPECT_EQ(links.value()[1].name, "AI");
  // Exact equality holds because the fake clock stands still until a test moves it.
  EXPECT_EQ(links.value()[1].sinceMicros, time.nowMicros());
  EXPECT_EQ(links.value()[2].name, "Claude");
  EXPECT_EQ(links.value()[2].sinceMicros, 1'717'236'000'000'000);
}

TEST_F(PostbusApiTest, ACodePrefersItsDisplayForm) {
  struct Case {
    QByteArray body;
    std::string outcome;
  };
  // A display text wins over the code, and null falls back to it, but a number there spoils the
  // whole reply. So does an expiry that is not a moment.
  const std::vector<Case> cases{
      {R"({"code":"abc","display":"ABC-123","expires_at":"2024-06-10T07:00:00Z"})", "ABC-123"},
      {R"({"code":"abc","display":null,"expires_at":"2024-06-10T07:00:00Z"})", "abc"},
      {R"({"code":"abc","display":5,"expires_at":"2024-06-10T07:00:00Z"})", "format: Geen koppelcode van de postbus"},
      {R"({"code":"abc","expires_at":"later"})", "format: Geen koppelcode van de postbus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    server.on("/app/code", LocalHttpServer::Reply{200, {}, c.body});
    const auto code = api.code("geheim");
    ASSERT_TRUE(settles(code));
    EXPECT_EQ(code.hasValue() ? code.value().code : failure(code), c.outcome);
    if (code.hasValue()) {
      // 07:00:00Z is 2800 s after the fake clock's 06:13:20Z: 1'718'000'000 + 2800 = 1'718'002'800
      // s.
      EXPECT_EQ(code.value().expiresAtMicros, 1'718'002'800'000'000);
    }
  }
  server.on("/app/register", LocalHttpServer::Reply{200, {}, R"({"user_id":"u1","secret":""})"});
  const auto identity = api.registerAccount();
  ASSERT_TRUE(settles(identity));
  EXPECT_EQ(failure(identity), "format: Geen identiteit van de postbus");
}

TEST(PostbusAddress, TheSecretTravelsOnlyOverTlsOrWithinThisMachine) {
  // HTTPS needs a host too, so the bare scheme is refused. Plain HTTP is accepted for this
  // machine's own loopback names and addresses; an address on a private network is refused like a
  // public one, and so are another scheme and an address without one.
  const std::vector<std::pair<QString, bool>> cases{
      {"https://postbus.example", true},   {"http://127.0.0.1:8080", true}, {"http://localhost:9", true},
      {"http://[::1]:9", true},            {"http://postbus.example", false}, {"http://10.0.0.2", false},
      {"ftp://postbus.example", false},    {"https://", false},              {"postbus.example", false},
  };
  for (const auto& [address, safe] : cases) EXPECT_EQ(HttpPostbusApi::safeAddress(address), safe) << address.toStdString();

  FakeTime time;
  QNetworkAccessManager network;
  HttpPostbusApi api(QStringLiteral("http://postbus.example"), network, time, time);
  const auto ops = api.ops("geheim", "dev1");
  // No event loop has run since the call, so the call itself must have finished the future.
  ASSERT_TRUE(ops.isDone());  // refused before anything is sent
  EXPECT_EQ(failure(ops), "network");
}

TEST(PostbusIdentityOf, MatchesTheTrimmedAddressOfAWholeRow) {
  const auto study = [](Json row) {
    Study s;
    s.put("postbus", Rows{makeRow(std::move(row))});
    return s;
  };
  const Json whole{{"id", "postbus"}, {"url", " https://p.example// "}, {"user_id", "u"}, {"secret", "s"}};
  // Stored with blanks and two slashes, asked for with one slash: both sides are trimmed before
  // they are compared, and the identity holds the trimmed form.
  const auto found = PostbusIdentity::of(study(whole), "https://p.example/");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, "https://p.example");
  EXPECT_EQ(found->secret, "s");

  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{
           {"secret", ""}, {"user_id", ""}, {"id", "other"}, {"secret", 5}, {"url", "https://q.example"}}) {
    // A copy of the whole row with one field changed per turn, so each field is shown to matter by
    // itself. A number as the secret is not turned into text.
    Json row = whole;
    row[key] = value;
    EXPECT_FALSE(PostbusIdentity::of(study(row), "https://p.example")) << key << " " << value.dump();
  }
  EXPECT_FALSE(PostbusIdentity::of(Study{}, "https://p.example"));
  EXPECT_EQ(trimUrl("  https://p.example/x///\t"), "https://p.example/x");
}

}  // namespace
}  // namespace vamsu::app
