/*
 * Carries out the sheet's requests for pairing codes, links and account deletion, and turns their
 * outcome into message_ and the changed signal. The public methods queue work on PostbusLine, and
 * the private steps ending in Now run inside that queue. Those steps call each other directly,
 * because one that queued another and waited for it would wait for itself. Server replies go to
 * PostbusLinks, which decides whether an assistant is linked, and a newly found link starts a
 * round at once.
 */
#include "app/data/store/postbus/PostbusActions.h"

#include <memory>
#include <string>
#include <vector>

#include "app/data/AppError.h"
#include "app/data/postbus/PostbusApi.h"
#include "app/data/store/postbus/PostbusLine.h"
#include "app/data/store/postbus/PostbusLinks.h"
#include "app/data/store/postbus/PostbusQuiet.h"
#include "app/data/store/postbus/PostbusRounds.h"
#include "app/data/store/postbus/PostbusSnapshots.h"
#include "app/data/study/LocalBackend.h"

namespace vamsu::app {
namespace {

template <typename T>
Future<T> ready(T value) {
  return Future<T>::ready(std::move(value));
}

}  // namespace

PostbusActions::PostbusActions(LocalBackend& backend, PostbusLine& line, PostbusLinks& links,
                               PostbusSnapshots& snapshots, PostbusRounds& rounds, PostbusApi& api,
                               std::function<bool()> studyReady)
    : backend_(backend),
      line_(line),
      links_(links),
      snapshots_(snapshots),
      rounds_(rounds),
      api_(api),
      studyReady_(std::move(studyReady)) {}

void PostbusActions::whileBusy(std::function<Future<Answer>()> work) {
  // busy_ is set before the work is queued, so a second press is ignored even while the first
  // still waits behind another task.
  if (busy_ || line_.closed()) return;
  busy_ = true;
  message_.reset();
  emit changed();
  // The recovery stands before the last step so that failed work also reaches the line that clears
  // busy_; otherwise later presses would be ignored.
  line_.serial<Answer>(std::move(work))
      .recover([](std::exception_ptr) { return Answer(postbusNotNow()); })
      .then(this, [this](const Answer& message) {
        message_ = message;
        busy_ = false;
        emit changed();
        return Done{};
      });
}

// ---- A new pairing code ----

void PostbusActions::newCode() {
  whileBusy([this] { return newCodeNow(); });
}

// Reuses an account the server has not refused, and otherwise registers one and stores it in the
// study before asking for a code. Storing comes first because line_.call() takes its secret from
// the study.
Future<PostbusActions::Answer> PostbusActions::newCodeNow() {
  if (!studyReady_() || !backend_.postbusStudy()) return ready<Answer>(errors::unreadable());
  if (backend_.needsLink()) return ready<Answer>(postbusNotNow());
  const auto old = line_.identity();
  if (old && !line_.gone()) return codeWith();

  // The recovery below must answer an identity, so the message travels beside it in this shared
  // slot; an empty identity tells the next step to read it.
  auto failure = std::make_shared<Answer>();
  return api_.registerAccount()
      .then([](const PostbusIdentity& fresh) { return std::optional(fresh); })
      .recover(this,
               [this, failure](std::exception_ptr error) {
                 try {
                   std::rethrow_exception(error);
                 } catch (const PostbusError& refusal) {
                   // Registration has no secret yet and so bypasses line_.call(), which would
                   // otherwise start the back-off for these statuses.
                   if (refusal.status() == 429 || refusal.status() >= 500) line_.backoff(refusal.retryAfter());
                   *failure = postbusNotNow();
                 } catch (...) {
                   *failure = postbusNoConnection();
                 }
                 return std::optional<PostbusIdentity>();
               })
      .then(this, [this, old, failure](const std::optional<PostbusIdentity>& fresh) -> Future<Answer> {
        if (!fresh) return ready<Answer>(*failure);
        auto saveError = std::make_shared<std::exception_ptr>();
        // Passes along the secret being replaced, or an empty string when there was none. The
        // outcome becomes a number so that an exception stays apart from a plain refusal to save:
        // 1 is saved, 0 is not saved, -1 is an error kept in saveError.
        return backend_.savePostbusIdentity(*fresh, old ? old->secret : std::string())
            .then([](const bool& saved) { return saved ? 1 : 0; })
            .recover([saveError](std::exception_ptr error) {
              *saveError = error;
              return -1;
            })
            .then(this, [this, fresh = *fresh, saveError](const int& saved) -> Future<Answer> {
              if (saved < 0) {
                drop(fresh);
                return ready<Answer>(friendlyError(*saveError));
              }
              if (saved == 1) {
                // adopt() makes the new secret the known one, so that a later checkIdentity() does
                // not take this device's own account for a foreign change and clear the code.
                links_.adopt(fresh.secret);
                line_.forgive();
                snapshots_.unsend();
                return codeWith();
              }
              // Another device stored an account meanwhile: use that one.
              drop(fresh);
              // Lets go of the code and links held for the former secret before asking for a code
              // with the one now in the study.
              links_.checkIdentity();
              if (!line_.canTalk()) return ready<Answer>(postbusNotNow());
              return codeWith();
            });
      });
}

Future<PostbusActions::Answer> PostbusActions::codeWith() {
  Future<Done> listed = done();
  // open() notes the ids in the held list as already linked, so a missing list is fetched first.
  // Without it, an assistant linked long ago would look new at the next poll.
  if (!links_.links()) {
    listed = line_.call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_.links(secret); })
                 .then(this, [this](const std::vector<PostbusLink>& list) {
                   links_.listed(list);
                   return Done{};
                 });
  }
  return listed
      .then(this,
            [this](const Done&) {
              return line_.call<PairCode>([this](const std::string& secret) { return api_.code(secret); });
            })
      .then(this,
            [this](const PairCode& code) {
              snapshots_.codeMade();
              links_.open(code);
              // The code is already open at this point, so a failed upload is swallowed and the
              // code still counts as a success.
              return snapshots_.uploadNow(true, true)
                  .recover([](std::exception_ptr) { return Done{}; })
                  .then([](const Done&) { return Answer(); });
            })
      .recover([](std::exception_ptr error) -> Answer {
        try {
          std::rethrow_exception(error);
        } catch (const PostbusQuiet& quiet) {
          // After a refused secret this message is empty, so the sheet shows no text for it.
          return quiet.message;
        } catch (...) {
          return postbusNotNow();
        }
      });
}

void PostbusActions::drop(const PostbusIdentity& identity) {
  // Uses the identity's own secret instead of line_.call(), which would send the secret the study
  // holds and so wipe the wrong account. Nobody waits for the outcome.
  api_.wipe(identity.secret).recover([](std::exception_ptr) { return Done{}; });
}

// ---- Watching for the link ----

Future<Done> PostbusActions::pollLinks() {
  if (pollInFlight_) return *pollInFlight_;
  const Future<Done> running;
  // Stored before the task is queued, so that a call made meanwhile gets the same future instead
  // of a second request.
  pollInFlight_ = running;
  line_.quietly([this] { return pollNow(); }).forward(running);
  running.listen(this, [this](const Done*, std::exception_ptr) { pollInFlight_.reset(); });
  return running;
}

Future<Done> PostbusActions::pollNow() {
  if (!links_.codeOpen()) {
    links_.expire();
    return done();
  }
  // A back-off leaves the code open, so a later poll can still find the link.
  if (line_.waiting() || !line_.canTalk()) return done();
  return line_.call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_.links(secret); })
      .then(this, [this](const std::vector<PostbusLink>& list) -> Future<Done> {
        // The assistant linked: its operations may be waiting already.
        if (links_.polled(list)) return rounds_.roundNow();
        return done();
      });
}

// ---- The linked assistants ----

void PostbusActions::loadLinks() {
  if (message_) {
    message_.reset();
    emit changed();
  }
  line_.quietly([this] { return loadLinksNow(); });
}

// Runs from the queue and also from unlinkNow(), which is already inside it, and therefore does no
// queueing itself.
Future<Done> PostbusActions::loadLinksNow() {
  if (!line_.canTalk()) return done();
  return line_.call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_.links(secret); })
      .then(this, [this](const std::vector<PostbusLink>& list) {
        links_.listed(list);
        // listed() emits its own changed only when the linked state flips or was unknown; going
        // from two links to one needs this signal.
        emit changed();
        return Done{};
      });
}

void PostbusActions::unlink(const PostbusLink& link) {
  if (line_.closed()) return;
  message_.reset();
  emit changed();
  // Copies the id because the caller's link may be gone by the time the task starts. busy_ is not
  // touched here, so several unlinks can queue up, each leaving its own message.
  line_.serial<Answer>([this, id = link.id] { return unlinkNow(id); })
      .recover([](std::exception_ptr) { return Answer(postbusNotNow()); })
      .then(this, [this](const Answer& message) {
        message_ = message;
        emit changed();
        return Done{};
      });
}

Future<PostbusActions::Answer> PostbusActions::unlinkNow(const std::string& id) {
  return line_
      .call<std::vector<PostbusLink>>([this, id](const std::string& secret) { return api_.unlink(secret, id); })
      .then(this,
            [this](const std::vector<PostbusLink>& remaining) {
              links_.listed(remaining);
              return Answer();
            })
      .recover(this, [this](std::exception_ptr error) -> Future<Answer> {
        try {
          std::rethrow_exception(error);
        } catch (const PostbusQuiet& quiet) {
          return ready<Answer>(quiet.message);
        } catch (const PostbusError& refusal) {
          // Already gone on the server: show the list as it is now.
          if (refusal.status() == 404) {
            // A 404 ends without a message once the list is reloaded. If the reload fails, the
            // error reaches unlink(), which shows "not now".
            return loadLinksNow().then([](const Done&) { return Answer(); });
          }
          return ready<Answer>(postbusNotNow());
        } catch (...) {
          return ready<Answer>(postbusNotNow());
        }
      });
}

// ---- Deleting the account ----

void PostbusActions::wipe() {
  whileBusy([this] { return wipeNow(); });
}

// Deletes on the server first and in the study second, since the secret is needed for the request.
// When the server step fails the identity stays, so the wipe can be tried again.
Future<PostbusActions::Answer> PostbusActions::wipeNow() {
  if (!line_.identity()) return ready<Answer>(std::nullopt);
  auto answer = std::make_shared<Answer>();
  // A secret the server refused has nothing left to delete there.
  Future<bool> server = line_.gone()
                            ? ready(true)
                            : line_.call<Done>([this](const std::string& secret) { return api_.wipe(secret); })
                                  .then([](const Done&) { return true; })
                                  .recover(this, [this, answer](std::exception_ptr error) {
                                    try {
                                      std::rethrow_exception(error);
                                    } catch (const PostbusQuiet& quiet) {
                                      // The secret may have been refused during this very call;
                                      // that counts as deleted, just like one refused earlier.
                                      if (line_.gone()) return true;
                                      *answer = quiet.message;
                                    } catch (...) {
                                      *answer = postbusNotNow();
                                    }
                                    return false;
                                  });
  return server.then(this, [this, answer](const bool& goOn) -> Future<Answer> {
    if (!goOn) return ready<Answer>(*answer);
    // Read again because line_.call() may have refreshed the study and retried with another
    // device's secret; the identity to remove is the present one.
    const auto id = line_.identity();
    if (!id) return ready<Answer>(std::nullopt);
    return backend_.removePostbusIdentity(id->secret)
        .then(this,
              [this](const Done&) {
                resetAccount();
                return Answer();
              })
        .recover([](std::exception_ptr error) { return Answer(friendlyError(error)); });
  });
}

void PostbusActions::resetAccount() {
  line_.forgive();
  snapshots_.clearOwn();
  // Comes last because it emits accountChanged(false), and its listeners should find the refusal
  // already forgiven.
  links_.forgetAccount();
}

}  // namespace vamsu::app
