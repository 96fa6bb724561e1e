/*
 * Runs the client's tasks one behind another and makes its requests with the secret the study
 * holds at that moment. serial() orders tasks through tail_, while call() does no queueing and
 * does not look at the back-off, so its callers queue it and check waiting() themselves. Failed
 * calls feed failures_ and waitUntil_, or rejectedSecret_ when the secret itself is refused; a
 * successful call clears the first two.
 */
#include "app/data/store/postbus/PostbusLine.h"

#include <algorithm>
#include <vector>

#include "app/data/postbus/PostbusApi.h"
#include "app/data/postbus/PostbusRecords.h"
#include "app/data/store/postbus/PostbusQuiet.h"
#include "app/data/study/LocalBackend.h"

namespace vamsu::app {

PostbusLine::PostbusLine(LocalBackend& backend, QString baseUrl, Clock& clock)
    : backend_(backend), baseUrl_(std::move(baseUrl)), clock_(clock) {}

std::optional<PostbusIdentity> PostbusLine::identity() const { return backend_.postbusIdentity(baseUrl_.toStdString()); }
bool PostbusLine::available() const { return !backend_.needsLink(); }
bool PostbusLine::gone() const {
  const auto id = identity();
  // Compares secrets instead of keeping a flag, so the refusal stops applying as soon as the study
  // holds a different secret.
  return id && rejectedSecret_ == id->secret;
}
bool PostbusLine::canTalk() const { return !closed_ && available() && identity() && !gone(); }
bool PostbusLine::waiting() const { return waitUntil_ && now() < *waitUntil_; }
std::optional<std::string> PostbusLine::accountKey() const {
  const auto id = identity();
  if (!id) return std::nullopt;
  return id->url + " " + id->userId;
}

template <typename T>
Future<T> PostbusLine::serial(std::function<Future<T>()> task) {
  Future<T> result;
  const Future<Done> before = tail_;
  // The tail moves on before the task starts, so anything queued from within the task runs after
  // it. A task must not wait for one it queued itself, as neither would finish.
  tail_ = result.settled();
  before.listen(this, [task = std::move(task), result](const Done*, std::exception_ptr) {
    try {
      // A task may throw before it returns a future; unless that fails the result, the tail would
      // not settle and later tasks would not start.
      task().forward(result);
    } catch (...) {
      result.fail(std::current_exception());
    }
  });
  return result;
}

Future<Done> PostbusLine::quietly(std::function<Future<Done>()> task) {
  return serial<Done>(std::move(task)).recover([](std::exception_ptr) { return Done{}; });
}

template <typename T>
Future<T> PostbusLine::refuse(const std::string& secret) {
  // Set before the signal, so that slots already see gone() as true.
  rejectedSecret_ = secret;
  emit refused();
  return Future<T>::failedWith(PostbusQuiet{});
}

template <typename T>
Future<T> PostbusLine::call(std::function<Future<T>(const std::string&)> task, bool rechecked) {
  const auto id = identity();
  if (!id) return Future<T>::failedWith(PostbusQuiet{postbusNotNow()});
  const std::string secret = id->secret;
  return task(secret)
      .then(this,
            [this](const T& value) {
              failures_ = 0;
              waitUntil_.reset();
              return value;
            })
      .recover(this, [this, task, secret, rechecked](std::exception_ptr error) -> Future<T> {
        try {
          std::rethrow_exception(error);
        } catch (const PostbusError& refusal) {
          const int status = refusal.status();
          if (status == 429 || status >= 500) {
            backoff(refusal.retryAfter());
            return Future<T>::failedWith(PostbusQuiet{postbusNotNow()});
          }
          // Other refusals keep their status for the caller; unlinkNow() relies on this to
          // recognise a 404.
          if (status != 401) return Future<T>::failed(error);
          // The retry passes true here, so a second 401 ends in refuse() instead of another
          // refresh.
          if (rechecked) return refuse<T>(secret);
          // Another device may have stored a new account meanwhile.
          return backend_.refresh().settled().then(this, [this, task, secret](const Done&) -> Future<T> {
            const auto now = identity();
            if (now && now->secret != secret) return call<T>(task, true);
            return refuse<T>(secret);
          });
        } catch (...) {
          return Future<T>::failedWith(PostbusQuiet{postbusNoConnection()});
        }
      });
}

void PostbusLine::backoff(std::optional<std::chrono::seconds> retryAfter) {
  const std::int64_t n = failures_++;
  // Successive failures give 30, 60, 120, 240 and 480 s, then 30 * 32 = 960 cut to 900. Capping
  // the shift at 5 also keeps it from overflowing in a long run of failures.
  std::chrono::seconds wait = std::min(std::chrono::seconds(30 * (std::int64_t{1} << std::min<std::int64_t>(n, 5))),
                                       std::chrono::seconds(900));
  if (retryAfter && *retryAfter > wait) wait = *retryAfter;
  // A server asking for 1200 s after a first failure gets 1200 rather than 30; one asking for
  // 100000 gets 86400.
  wait = std::min(wait, std::chrono::seconds(86400));
  const std::int64_t until = now() + postbusMicros(wait);
  // A wait already running is only ever lengthened.
  if (!waitUntil_ || *waitUntil_ < until) waitUntil_ = until;
  emit waitChanged();
}

// The answers the client's parts ask for.
template Future<Done> PostbusLine::serial<Done>(std::function<Future<Done>()>);
// The template bodies live in this file, so an answer type used elsewhere needs its own line here
// or the program will not link.
template Future<std::optional<QString>> PostbusLine::serial<std::optional<QString>>(
    std::function<Future<std::optional<QString>>()>);
template Future<Done> PostbusLine::call<Done>(std::function<Future<Done>(const std::string&)>, bool);
template Future<PostbusOps> PostbusLine::call<PostbusOps>(std::function<Future<PostbusOps>(const std::string&)>, bool);
template Future<PairCode> PostbusLine::call<PairCode>(std::function<Future<PairCode>(const std::string&)>, bool);
template Future<std::vector<PostbusLink>> PostbusLine::call<std::vector<PostbusLink>>(
    std::function<Future<std::vector<PostbusLink>>(const std::string&)>, bool);

}  // namespace vamsu::app
