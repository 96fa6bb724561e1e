#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/Future.h"
#include "app/data/study/ServiceHooks.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class LocalBackend;

// The mailbox client's line to the server: the account it talks with, the
// one serial queue every request and every change of what the client keeps
// runs through, the calls made with the account's secret, the back-off
// after a rate limit or a failing server, and the secret the server refused
// for good. Closed once the client is disposed: nothing talks after that.
class PostbusLine : public QObject {
  Q_OBJECT

 public:
  PostbusLine(LocalBackend& backend, QString baseUrl, Clock& clock);

  const QString& baseUrl() const { return baseUrl_; }
  std::optional<PostbusIdentity> identity() const;
  // The study is where this device may reach it.
  bool available() const;
  // The server refused the secret the study holds.
  bool gone() const;
  bool canTalk() const;
  // Under a back-off: no request before `waitUntil`.
  bool waiting() const;
  const std::optional<std::int64_t>& waitUntil() const { return waitUntil_; }
  // The account's url and user id, one blank between: what "postbusEigen" names.
  std::optional<std::string> accountKey() const;

  void close() { closed_ = true; }
  bool closed() const { return closed_; }
  // A new account, or none: no secret is refused any more.
  void forgive() { rejectedSecret_.reset(); }

  // Starts `task` once the one queued before it has finished, either way;
  // answers the task's own outcome.
  template <typename T>
  Future<T> serial(std::function<Future<T>()> task);
  // The same, every failure swallowed.
  Future<Done> quietly(std::function<Future<Done>()> task);
  // Runs `task` with the secret of the study's account. A refusal of the
  // server's passes on as `PostbusError`, except rate limits and server
  // failures (a back-off and `PostbusQuiet`) and a refused secret (tried
  // once more when another device stored a new one meanwhile, else the
  // account is gone: `refused`, then `PostbusQuiet` without a message);
  // anything else is `PostbusQuiet` with "no connection".
  template <typename T>
  Future<T> call(std::function<Future<T>(const std::string&)> task, bool rechecked = false);
  // 30 s after the first failure in a row, doubling up to 15 minutes; a
  // longer wait the server asks for is kept, up to a day.
  void backoff(std::optional<std::chrono::seconds> retryAfter);

 signals:
  // The server refused the account's secret for good.
  void refused();
  // A back-off began or grew.
  void waitChanged();

 private:
  std::int64_t now() const { return clock_.nowMicros(); }
  template <typename T>
  Future<T> refuse(const std::string& secret);

  LocalBackend& backend_;
  QString baseUrl_;
  Clock& clock_;
  Future<Done> tail_ = done();
  std::int64_t failures_ = 0;
  std::optional<std::int64_t> waitUntil_;
  std::optional<std::string> rejectedSecret_;
  bool closed_ = false;
};

}  // namespace vamsu::app
