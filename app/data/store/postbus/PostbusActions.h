#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/study/ServiceHooks.h"

namespace vamsu::app {

class LocalBackend;
class PostbusApi;
class PostbusLine;
class PostbusLinks;
class PostbusRounds;
class PostbusSnapshots;

// What the link sheet asks of the mailbox client: a pairing code (making
// the account first when there is none or the server refused it), the
// watch for the assistant to link while the code is open, the list of
// linked assistants and unlinking one, and deleting the account. Each runs
// in the queue and leaves the message it answers (none on success).
class PostbusActions : public QObject {
  Q_OBJECT

 public:
  PostbusActions(LocalBackend& backend, PostbusLine& line, PostbusLinks& links, PostbusSnapshots& snapshots,
                 PostbusRounds& rounds, PostbusApi& api, std::function<bool()> studyReady);

  // A wipe or a new code is running.
  bool busy() const { return busy_; }
  const std::optional<QString>& message() const { return message_; }

  void newCode();
  // Looks once for a newly linked assistant; one look at a time. Never fails.
  Future<Done> pollLinks();
  void loadLinks();
  void unlink(const PostbusLink& link);
  void wipe();

 signals:
  // What the sheet shows of these actions changed.
  void changed();

 private:
  using Answer = std::optional<QString>;

  // Runs one of the sheet's buttons in the queue: busy and without a
  // message meanwhile, then the message it answers ("not now" on failure).
  void whileBusy(std::function<Future<Answer>()> work);
  Future<Answer> newCodeNow();
  Future<Answer> codeWith();
  // A new account this device could not keep goes from the server again.
  void drop(const PostbusIdentity& identity);
  Future<Done> pollNow();
  Future<Done> loadLinksNow();
  Future<Answer> unlinkNow(const std::string& id);
  Future<Answer> wipeNow();
  void resetAccount();

  LocalBackend& backend_;
  PostbusLine& line_;
  PostbusLinks& links_;
  PostbusSnapshots& snapshots_;
  PostbusRounds& rounds_;
  PostbusApi& api_;
  std::function<bool()> studyReady_;

  bool busy_ = false;
  std::optional<QString> message_;
  std::optional<Future<Done>> pollInFlight_;
};

}  // namespace vamsu::app
