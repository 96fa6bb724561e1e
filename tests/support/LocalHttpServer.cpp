/*
 * Answers HTTP requests on the loopback interface from scripts keyed by path. Each request is
 * recorded, then its script's reply is either written whole at once or kept, wholly or from the
 * body on, until `release`. `LocalHttpServer` forwards to the nested `Server`, which holds the
 * scripts, the recorded requests and the held replies.
 */
#include "tests/support/LocalHttpServer.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <utility>

namespace vamsu::testing {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
  using M = QHttpServerRequest::Method;
  switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
  }
}

}  // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    // Names match in any letter case and the first match wins; an absent header compares equal to
    // an empty one.
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// Qt 6.4's responder refers to the request and the socket that the server
// keeps per connection; both live while the client waits on that connection,
// so a held answer is written only while its socket is still there.
class LocalHttpServer::Server final : public QAbstractHttpServer {
 public:
  std::map<QString, Script> scripts;
  std::vector<Request> requests;

  struct Held {
    QPointer<QTcpSocket> socket;
    std::unique_ptr<QHttpServerResponder> responder;
    Reply reply;
  };
  std::vector<Held> held;

  void release() {
    // Takes the list out first, so `held` is already empty while the answers are written.
    std::vector<Held> waiting = std::exchange(held, {});
    for (Held& each : waiting) {
      // The pointer turns null once the socket is deleted; an answer whose client has gone is
      // dropped.
      if (!each.socket || each.socket->state() != QAbstractSocket::ConnectedState) continue;
      // Any other held reply had its head sent in `handleRequest`, so only its body is still due.
      if (each.reply.hold == Hold::All) writeHead(*each.responder, each.reply);
      each.responder->writeBody(each.reply.body);
    }
  }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    // `path` is decoded and leaves out the query, so a request for `/a%20b?x=1` looks up the
    // script for `/a b`; the last field keeps the encoded form.
    Request seen{methodName(request.method()), request.url().path(), request.url().query(QUrl::FullyEncoded),
                 request.headers(), request.body(), request.url().path(QUrl::FullyEncoded)};
    requests.push_back(seen);
    const auto script = scripts.find(seen.path);
    // A path without a script gets an empty 404 at once.
    Reply reply = script == scripts.end() ? Reply{404, {}, {}, Hold::None} : script->second(seen);
    auto responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.hold != Hold::All) writeHead(*responder, reply);
    if (reply.hold == Hold::None) {
      responder->writeBody(reply.body);
    } else {
      held.push_back(Held{socket, std::move(responder), std::move(reply)});
    }
    // True tells Qt the request is taken, even when its answer is still held.
    return true;
  }

  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  // The head ends with its blank line here, so that a client sees the whole
  // head while the body is held.
  static void writeHead(QHttpServerResponder& responder, const Reply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    // Counts the full body even while it is held: with 5 bytes waiting, the client already reads a
    // length of 5.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody("", 0);
  }
};

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<Server>()) {
  // Port 0 lets the system pick a free one, which `port` reads back.
  server_->listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const {
  const QList<quint16> ports = server_->serverPorts();
  return ports.isEmpty() ? 0 : ports.front();
}

QUrl LocalHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::on(const QString& path, Reply reply) {
  // A fixed reply becomes a script that ignores its request; registering a path again replaces
  // what it had.
  server_->scripts[path] = [reply](const Request&) { return reply; };
}

void LocalHttpServer::on(const QString& path, Script script) { server_->scripts[path] = std::move(script); }

const std::vector<LocalHttpServer::Request>& LocalHttpServer::requests() const { return server_->requests; }

std::vector<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QString& path) const {
  std::vector<Request> found;
  for (const Request& request : server_->requests) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

// Includes answers whose client has left, until `release` clears them.
int LocalHttpServer::held() const { return static_cast<int>(server_->held.size()); }

void LocalHttpServer::release() { server_->release(); }

}  // namespace vamsu::testing
