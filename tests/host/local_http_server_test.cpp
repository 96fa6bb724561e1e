// The tests' local web server: what other suites rely on when they play a
// web service with it.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"

namespace vamsu::testing {
namespace {

using Hold = LocalHttpServer::Hold;

// The manager is also the reply's Qt parent and would delete it, so the reply has to go first: the
// tests declare the manager before the replies.
std::unique_ptr<QNetworkReply> post(QNetworkAccessManager& network, const QUrl& url, const QByteArray& body) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader("X-Vamsu-Device", "mac-1");
  return std::unique_ptr<QNetworkReply>(network.post(request, body));
}

TEST(LocalHttpServerTest, RecordsEachRequestAndAnswersFromTheScript) {
  LocalHttpServer server;
  // Port 0 means the server is not listening, and no request below could reach it.
  ASSERT_NE(server.port(), 0);
  server.on(QStringLiteral("/app/ops"), [](const LocalHttpServer::Request& request) {
    return LocalHttpServer::Reply{429, {{"Retry-After", "120"}}, "slow down " + request.body, Hold::None};
  });
  QNetworkAccessManager network;
  // The server splits path and query at the question mark and keeps the query as it was sent: the
  // %20 is not turned into a space.
  auto reply = post(network, server.url(QStringLiteral("/app/ops?x=a%20b")), R"({"a":1})");
  waitUntil([&] { return reply->isFinished(); });
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
  EXPECT_EQ(reply->rawHeader("Retry-After"), "120");
  EXPECT_EQ(reply->readAll(), R"(slow down {"a":1})");

  ASSERT_EQ(server.requests().size(), 1u);
  const auto& seen = server.requests().front();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/app/ops");
  EXPECT_EQ(seen.query, "x=a%20b");
  // Sent as X-Vamsu-Device and asked for in small letters: looking up a header ignores case.
  EXPECT_EQ(seen.header("x-vamsu-device"), "mac-1");
  EXPECT_EQ(seen.body, R"({"a":1})");

  auto missing = std::unique_ptr<QNetworkReply>(network.get(QNetworkRequest(server.url(QStringLiteral("/nope")))));
  waitUntil([&] { return missing->isFinished(); });
  // A path without a script gets a 404, yet its request is recorded like any other.
  EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
  EXPECT_EQ(server.requestsFor(QStringLiteral("/nope")).size(), 1u);
}

TEST(LocalHttpServerTest, HoldsTheWholeAnswerOrItsBodyUntilReleased) {
  LocalHttpServer server;
  server.on(QStringLiteral("/whole"), LocalHttpServer::Reply{200, {}, "late", Hold::All});
  server.on(QStringLiteral("/body"), LocalHttpServer::Reply{200, {{"X-Head", "1"}}, "later", Hold::Body});
  QNetworkAccessManager network;
  auto whole = std::unique_ptr<QNetworkReply>(network.get(QNetworkRequest(server.url(QStringLiteral("/whole")))));
  auto body = std::unique_ptr<QNetworkReply>(network.get(QNetworkRequest(server.url(QStringLiteral("/body")))));
  bool headSeen = false;
  // Connected before the event loop first turns, so the signal for the header lines cannot be
  // missed.
  QObject::connect(body.get(), &QNetworkReply::metaDataChanged, [&] { headSeen = true; });

  // Both answers count as held, also the one whose header lines have already gone out; headSeen
  // waits for those to arrive.
  waitUntil([&] { return server.held() == 2 && headSeen; });
  // An answer the server sends after them has come: what it had sent of
  // them has come too.
  server.on(QStringLiteral("/ping"), LocalHttpServer::Reply{200, {}, "pong", Hold::None});
  auto ping = std::unique_ptr<QNetworkReply>(network.get(QNetworkRequest(server.url(QStringLiteral("/ping")))));
  waitUntil([&] { return ping->isFinished(); });
  // With Hold::All the request stays open; with Hold::Body it stays open too, but its header lines
  // can already be read.
  EXPECT_FALSE(whole->isFinished());
  EXPECT_FALSE(body->isFinished());
  EXPECT_EQ(body->rawHeader("X-Head"), "1");

  // One call lets go of both answers, after which none counts as held.
  server.release();
  waitUntil([&] { return whole->isFinished() && body->isFinished(); });
  EXPECT_EQ(whole->readAll(), "late");
  EXPECT_EQ(body->readAll(), "later");
  EXPECT_EQ(server.held(), 0);
}

}  // namespace
}  // namespace vamsu::testing
