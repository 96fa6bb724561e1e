#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vamsu::testing {

// A real HTTP server in the test's own process (Qt HTTP Server on the loopback
// address, a free port), for code that talks HTTP: it records every request
// whole and answers each path from a script. An answer can be held, whole or
// after its head, until the test releases it, to play a server that is slow
// or never answers. Runs on the test's event loop.
class LocalHttpServer {
 public:
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  struct Request {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // without the query
    QString query;      // what follows "?", undecoded; empty when none
    Headers headers;    // as sent
    QByteArray body;    // raw
    QString encodedPath;  // the path as sent, still percent-encoded
    // The first header of that name, compared without case; empty when none.
    QByteArray header(const QByteArray& name) const;
  };

  enum class Hold {
    None,  // answer at once
    All,   // send nothing until released
    Body,  // send the status line and headers, the body when released
  };

  struct Reply {
    int status = 200;
    Headers headers;  // Content-Length is added
    QByteArray body;
    Hold hold = Hold::None;
  };
  using Script = std::function<Reply(const Request&)>;

  // Listening when made; `port()` is 0 when it could not listen.
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  quint16 port() const;
  // http://127.0.0.1:<port><path>
  QUrl url(const QString& path) const;

  // The answer for a path (without query). A path with neither answers 404.
  void on(const QString& path, Reply reply);
  void on(const QString& path, Script script);

  const std::vector<Request>& requests() const;
  // The requests for one path.
  std::vector<Request> requestsFor(const QString& path) const;
  // Answers not yet (wholly) sent.
  int held() const;
  // Sends every held answer, or what is left of it; an answer whose client
  // went away is dropped.
  void release();

 private:
  class Server;
  std::unique_ptr<Server> server_;
};

}  // namespace vamsu::testing
