#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/Future.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class LocalBackend;
class PostbusApi;
class PostbusLine;
class PostbusLinks;
class PostbusMemory;
class PostbusMissing;

// The study's snapshot on the server: uploaded 5 s after the last change
// while an assistant is linked or a code is open, never twice with the same
// text unless forced, and not while the server refuses it. Follows the
// study's changes, and whether this device made some that are not uploaded
// yet ("postbusEigen": those go up even when nothing else asks for it).
class PostbusSnapshots : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kUploadDelay{5};

  PostbusSnapshots(LocalBackend& backend, PostbusLine& line, PostbusLinks& links, PostbusMissing& missing,
                   PostbusMemory& memory, PostbusApi& api, std::function<bool()> studyReady, TimerSource& timers);
  ~PostbusSnapshots() override;

  // Queues an upload.
  void upload();
  // Uploads now, inside a queued task. `force` sends the text even when the
  // server has it; `pairing` sends it past an operation held back.
  Future<Done> uploadNow(bool force, bool pairing);

  // The study changed: an upload follows.
  void noteChange();
  // This device changed it.
  void ownChange();
  // Operations were acknowledged: the server must see their outcome.
  void acked() { mustUpload_ = true; }
  // Another account, or none: nothing is known of what its server has.
  void forget();
  // A new code: its assistant gets the snapshot whatever was sent before.
  void codeMade();
  void unsend() { lastSent_.reset(); }

  void recallOwn();
  void clearOwn();

  void shown();
  // An upload waiting for its delay goes at once.
  void hidden();
  void stop();

 private:
  bool own() const;
  void settled(std::uint64_t count);
  void markOwn();
  void onTold(bool linked, bool news);
  void cancelTimer();

  LocalBackend& backend_;
  PostbusLine& line_;
  PostbusLinks& links_;
  PostbusMissing& missing_;
  PostbusMemory& memory_;
  PostbusApi& api_;
  std::function<bool()> studyReady_;
  TimerSource& timers_;

  // The server refused snapshots (409) until a link is seen again.
  bool snapshotRefused_ = false;
  std::optional<std::string> lastSent_;
  std::optional<std::string> refusedSnapshot_;
  bool dirty_ = false;
  bool mustUpload_ = false;
  std::optional<std::string> ownKey_;
  std::uint64_t changeCount_ = 0;
  TimerId uploadTimer_ = 0;
};

}  // namespace vamsu::app
