#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusApi.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/study/ServiceHooks.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;
class LocalBackend;

// Keeps the study in step with the assistant mailbox: fetches the
// operations an assistant asked for in rounds, has the backend apply them,
// acknowledges them and uploads a snapshot of the study while an assistant
// is linked or a pairing code is open; makes the account, hands out pairing
// codes, unlinks assistants and deletes the account for the link sheet.
//
// Everything that talks to the server or changes what the client keeps runs
// through one serial queue; rounds and link polls are single flight on top
// of it. Steps that come back after the client is gone are dropped.
class PostbusSync : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kRoundLinked{30};
  static constexpr std::chrono::seconds kRoundIdle{120};
  static constexpr std::chrono::seconds kPoll{3};
  static constexpr std::chrono::seconds kUploadDelay{5};
  static constexpr std::chrono::seconds kRoundBudget{40};
  static constexpr std::chrono::seconds kApplyPause{300};
  static constexpr std::chrono::seconds kMissingPause{180};
  static constexpr std::chrono::seconds kMissingLimit{3600};
  static constexpr std::chrono::seconds kMissingMemory{604800};

  PostbusSync(LocalBackend& backend, QString baseUrl, std::shared_ptr<PostbusApi> api, FileMemory& memory,
              std::function<bool()> studyReady, Clock& clock, TimerSource& timers, QObject* parent = nullptr);
  ~PostbusSync() override;

  void start();
  void dispose();

  Future<Done> round();
  Future<Done> pollLinks();
  void loadLinks();
  void uploadSnapshot();
  void newCode();
  void unlink(const PostbusLink& link);
  void wipe();
  Future<std::string> deviceId();

  // The app's window came into view or went out of it.
  void appShown();
  void appHidden();

  std::optional<PostbusIdentity> identity() const;
  bool available() const;
  bool gone() const;
  std::optional<PairCode> code() const;
  QString connectorUrl() const { return baseUrl_ + QStringLiteral("/mcp"); }
  const QString& baseUrl() const { return baseUrl_; }
  bool linked() const { return linked_; }
  const std::optional<std::vector<PostbusLink>>& links() const { return links_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& message() const { return message_; }
  bool disposed() const { return disposed_; }

 signals:
  // Any of what the sheet shows changed.
  void changed();

 private:
  // A failure of the client's own, with the message a user action shows.
  struct Quiet {
    std::optional<QString> message;
  };

  std::int64_t now() const { return clock_.nowMicros(); }
  void notify();
  bool canTalk() const;
  bool codeOpen() const;
  bool waiting() const;
  std::optional<std::string> keyOf() const;
  bool own() const;

  template <typename T>
  Future<T> serial(std::function<Future<T>()> task);
  Future<Done> quietly(std::function<Future<Done>()> task);
  template <typename T>
  Future<T> call(std::function<Future<T>(const std::string&)> task, bool rechecked = false);
  template <typename T>
  Future<T> refuse(const std::string& secret);

  void backoff(std::optional<std::chrono::seconds> retryAfter);
  void plan();
  void cancel(TimerId& timer);
  TimerId at(std::int64_t micros, std::function<void()> fire);
  void repeat(TimerId& timer, std::chrono::milliseconds every, std::function<void()> fire);

  Future<Done> roundNow();
  Future<Done> applyFrom(std::shared_ptr<std::vector<PostbusOp>> ops, std::size_t next, std::int64_t started,
                         std::shared_ptr<std::vector<std::string>> acks);
  bool giveUp(const PostbusOp& op);
  bool holding() const;
  void clearBehind();
  void forgetMissing(const std::vector<std::string>& ids);
  void saveMissing();
  void recallMissing();
  void recallOwn();

  Future<Done> uploadNow(bool force, bool pairing);
  void settled(std::uint64_t count);
  void onChange(const QString& table);
  void onWrite(const QString& table);
  void markOwn();
  void clearOwn();
  void noteChange();
  void remember(const std::string& key, std::optional<Json> value);

  void checkIdentity();
  void setLinked(bool value);
  void resetAccount();

  // Runs one of the sheet's buttons in the queue: busy and without a
  // message meanwhile, then the message it answers ("not now" on failure).
  void whileBusy(std::function<Future<std::optional<QString>>()> work);
  Future<std::optional<QString>> newCodeNow();
  Future<std::optional<QString>> codeWith();
  void drop(const PostbusIdentity& identity);
  Future<Done> pollNow();
  void expire();
  Future<Done> loadLinksNow();
  Future<std::optional<QString>> wipeNow();

  LocalBackend& backend_;
  QString baseUrl_;
  std::shared_ptr<PostbusApi> api_;
  FileMemory& memory_;
  std::function<bool()> studyReady_;
  Clock& clock_;
  TimerSource& timers_;

  bool linked_ = false;
  std::optional<std::vector<PostbusLink>> links_;
  bool busy_ = false;
  std::optional<QString> message_;
  std::optional<PairCode> pairCode_;
  std::optional<std::string> rejectedSecret_;
  bool linkKnown_ = false;
  bool snapshotRefused_ = false;
  std::optional<std::string> lastSent_;
  std::optional<std::string> refusedSnapshot_;
  bool dirty_ = false;
  bool mustUpload_ = false;
  std::optional<std::string> ownKey_;
  std::uint64_t changeCount_ = 0;
  std::optional<PostbusOp> heldOp_;
  std::optional<std::int64_t> heldSince_;
  std::optional<std::int64_t> gaveUpAt_;
  int gaveUpReads_ = 0;
  std::map<std::string, std::string> missing_;
  std::map<std::string, std::int64_t> tries_;
  bool again_ = false;
  std::set<std::string> linksAtCode_;
  std::optional<std::int64_t> waitUntil_;
  std::int64_t failures_ = 0;
  std::optional<std::int64_t> pauseUntil_;
  std::optional<std::string> cachedDeviceId_;
  std::optional<std::string> knownSecret_;
  bool started_ = false, shown_ = false, disposed_ = false;
  TimerId roundTimer_ = 0, pollTimer_ = 0, expiryTimer_ = 0, uploadTimer_ = 0, waitTimer_ = 0;
  std::optional<std::chrono::seconds> roundEvery_;
  std::optional<std::int64_t> waitTimerAt_;
  std::vector<QMetaObject::Connection> subscriptions_;
  Future<Done> tail_ = done();
  std::optional<Future<Done>> roundInFlight_, pollInFlight_;
};

}  // namespace vamsu::app
