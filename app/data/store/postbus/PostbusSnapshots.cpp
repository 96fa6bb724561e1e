/*
 * Decides when the study's text goes to the server and remembers what became of it. Changes start
 * a delay timer that queues uploadNow(), which rounds also call directly; it refreshes the study,
 * compares the text with the last one sent and the last one refused, and sends it if needed.
 * Reasons to upload are cleared through settled(), and only if no change came in meanwhile. Word
 * from the links about an assistant resets part of this memory.
 */
#include "app/data/store/postbus/PostbusSnapshots.h"

#include "app/data/postbus/PostbusApi.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/store/postbus/PostbusLine.h"
#include "app/data/store/postbus/PostbusLinks.h"
#include "app/data/store/postbus/PostbusMemory.h"
#include "app/data/store/postbus/PostbusMissing.h"
#include "app/data/study/LocalBackend.h"

namespace vamsu::app {
namespace {

constexpr const char* kOwnKey = "postbusEigen";

}  // namespace

PostbusSnapshots::PostbusSnapshots(LocalBackend& backend, PostbusLine& line, PostbusLinks& links,
                                   PostbusMissing& missing, PostbusMemory& memory, PostbusApi& api,
                                   std::function<bool()> studyReady, TimerSource& timers)
    : backend_(backend),
      line_(line),
      links_(links),
      missing_(missing),
      memory_(memory),
      api_(api),
      studyReady_(std::move(studyReady)),
      timers_(timers) {
  connect(&links_, &PostbusLinks::told, this, &PostbusSnapshots::onTold);
}

PostbusSnapshots::~PostbusSnapshots() { cancelTimer(); }

void PostbusSnapshots::upload() {
  line_.quietly([this] { return uploadNow(false, false); });
}

Future<Done> PostbusSnapshots::uploadNow(bool force, bool pairing) {
  // Needs both permission to send and a reason: force, an owed upload, a change noted here, or a
  // stored mark of this device's own changes for the present account.
  if (!line_.canTalk() || snapshotRefused_ || !(links_.linked() || links_.codeOpen()) || line_.waiting() ||
      !studyReady_() || !(force || mustUpload_ || dirty_ || own())) {
    return done();
  }
  if (!pairing && missing_.holdsUploads()) return done();
  // Noted before the asynchronous work, so settled() can tell whether the study changed while the
  // upload was under way.
  const std::uint64_t count = changeCount_;
  return backend_.refresh()
      .then(this,
            [this, force, count](const Done&) -> Future<Done> {
              // Asked again because the study may have stopped being ready during the refresh.
              const auto tables = studyReady_() ? backend_.postbusStudy() : std::nullopt;
              if (!tables) return done();
              const std::string text = snapshotText(*tables);
              // A text the server refused is not sent again, even when forced; a changed study
              // gives another text and gets its try.
              if (refusedSnapshot_ == text) {
                mustUpload_ = false;
                settled(count);
                return done();
              }
              if (!force && !mustUpload_ && lastSent_ == text) {
                settled(count);
                return done();
              }
              return line_.call<Done>([this, text](const std::string& secret) { return api_.putSnapshot(secret, text); })
                  .then(this,
                        [this, text, count](const Done&) {
                          lastSent_ = text;
                          mustUpload_ = false;
                          settled(count);
                          return Done{};
                        })
                  .recover(this, [this, text, count](std::exception_ptr error) {
                    try {
                      std::rethrow_exception(error);
                    } catch (const PostbusError& refusal) {
                      // 400 and 413 are taken as refusals of this text alone, whereas 409 stops
                      // all uploads until a link is reported or a new code is made.
                      if (refusal.status() == 400 || refusal.status() == 413) {
                        refusedSnapshot_ = text;
                        mustUpload_ = false;
                        settled(count);
                      } else if (refusal.status() == 409) {
                        snapshotRefused_ = true;
                        links_.setLinked(false);
                      }
                    } catch (...) {
                      // A later upload tries again.
                    }
                    return Done{};
                  });
            })
      .recover([](std::exception_ptr) { return Done{}; });
}

void PostbusSnapshots::settled(std::uint64_t count) {
  // With a count of 7 at the start and a change during the upload, the counter is 8 and the marks
  // stay, so the later change still goes up.
  if (changeCount_ != count) return;
  dirty_ = false;
  clearOwn();
}

void PostbusSnapshots::noteChange() {
  ++changeCount_;
  dirty_ = true;
  // Each change starts the delay over: changes at 0 s and 3 s lead to one upload at 8 s.
  cancelTimer();
  uploadTimer_ = timers_.start(kUploadDelay, [this] {
    uploadTimer_ = 0;
    upload();
  });
}

void PostbusSnapshots::ownChange() {
  markOwn();
  noteChange();
}

void PostbusSnapshots::forget() {
  snapshotRefused_ = false;
  lastSent_.reset();
  refusedSnapshot_.reset();
  mustUpload_ = false;
}

// Unlike forget(), this keeps the refused text and any owed upload, since the account is the same.
void PostbusSnapshots::codeMade() {
  snapshotRefused_ = false;
  lastSent_.reset();
}

void PostbusSnapshots::onTold(bool linked, bool news) {
  if (linked) {
    snapshotRefused_ = false;
  } else if (news) {
    // On news that no assistant is linked the last text is forgotten, so a later link gets the
    // snapshot even if the study did not change.
    lastSent_.reset();
  }
}

// A mark left by another account does not count, as its key differs from the present one.
bool PostbusSnapshots::own() const {
  const auto key = line_.accountKey();
  return key && ownKey_ == key;
}

void PostbusSnapshots::markOwn() {
  const auto key = line_.accountKey();
  if (!key || ownKey_ == key) return;
  ownKey_ = key;
  memory_.rememberText(kOwnKey, key);
}

void PostbusSnapshots::recallOwn() {
  // A mark already set in this process is newer than the stored one and is kept.
  if (ownKey_) return;
  ownKey_ = memory_.text(kOwnKey);
}

void PostbusSnapshots::clearOwn() {
  if (!ownKey_) return;
  ownKey_.reset();
  memory_.rememberText(kOwnKey, std::nullopt);
}

void PostbusSnapshots::shown() {
  // Without a pending timer the change note is dropped, but this device's own unsent changes still
  // count through own().
  if (!uploadTimer_) dirty_ = false;
}

void PostbusSnapshots::hidden() {
  if (!uploadTimer_) return;
  // Cancelled before queuing, so the same change does not cause a second upload when the delay
  // ends.
  cancelTimer();
  upload();
}

void PostbusSnapshots::stop() { cancelTimer(); }

void PostbusSnapshots::cancelTimer() {
  if (uploadTimer_) timers_.cancel(uploadTimer_);
  uploadTimer_ = 0;
}

}  // namespace vamsu::app
