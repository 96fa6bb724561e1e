/*
 * Downloads the linked calendar over HTTP, parses it, merges its events through the backend and
 * stores the outcome in the device memory. A wake signal or a caller leads to check, which waits
 * for a run already under way, tests the conditions and starts fetch. The rest runs in future
 * continuations, so the link and the attached flag can change between steps and are tested again
 * along the way. lastAttempt_ and lastCheck_ together pace the automatic checks.
 */
#include "app/data/rooster/RoosterSync.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "app/data/device/FileMemory.h"
#include "app/data/rooster/RoosterMerge.h"
#include "app/data/rooster/RoosterReader.h"
#include "app/data/study/LocalBackend.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// How a download ended: a feed, a page that is no calendar, or nothing to
// record but the attempt.
struct Fetched {
  // False leaves lastCheck_ and error_ as they were, so a new try waits only for the attempt gap.
  // True without a feed records the not-a-calendar error.
  bool completed = false;
  std::optional<RoosterFeed> feed;
};

}  // namespace

RoosterSync::RoosterSync(LocalBackend& backend, FileMemory& memory, Clock& clock, TimerSource& timers,
                         std::function<bool()> ready, QObject* wake, QObject* parent)
    : QObject(parent),
      backend_(backend),
      memory_(memory),
      clock_(clock),
      timers_(timers),
      ready_(std::move(ready)),
      wake_(wake) {}

RoosterSync::~RoosterSync() { detach(); }

RoosterSync*& RoosterSync::current() {
  static RoosterSync* feed = nullptr;
  return feed;
}

// Later calls return at once. A download still running is not aborted, but its result is dropped
// before the merge. wake_ is a plain pointer, so its object must still exist here.
void RoosterSync::detach() {
  if (!attached_) return;
  attached_ = false;
  if (current() == this) current() = nullptr;
  if (wake_) disconnect(wake_, nullptr, this, nullptr);
}

QDateTime RoosterSync::now() const { return QDateTime::fromMSecsSinceEpoch(clock_.nowMillis()); }

// Both gaps must have passed. A completed check at 12:00 holds until 15:00; a failed attempt at
// 16:00 holds until 16:15.
bool RoosterSync::due() const {
  const QDateTime at = now();
  // A moment after now (the clock went back) holds nothing back.
  if (lastCheck_ && *lastCheck_ <= at && lastCheck_->secsTo(at) < std::chrono::seconds(kAfterCheck).count()) {
    return false;
  }
  if (lastAttempt_ && *lastAttempt_ <= at &&
      lastAttempt_->secsTo(at) < std::chrono::seconds(kAfterAttempt).count()) {
    return false;
  }
  return true;
}

void RoosterSync::onWake() {
  if (attached_ && automatic_ && link_ && !running_ && due()) check();
}

// A forced caller looks again after each run, since another waiter may have started a new one
// meanwhile. An unforced caller waits for one run only.
Future<Done> RoosterSync::afterRunning(bool force) {
  if (!running_) return done();
  return running_->settled().then(this, [this, force](const Done&) -> Future<Done> {
    return force ? afterRunning(true) : done();
  });
}

Future<Done> RoosterSync::check(bool force) {
  // Noted now because running_ may be empty by the time the continuation runs. An unforced call
  // that waited settles for that run and starts none itself.
  const bool waited = running_.has_value();
  return afterRunning(force).then(this, [this, force, waited](const Done&) -> Future<Done> {
    if (waited && !force) return done();
    if (!attached_ || !link_ || !ready_ || !ready_()) return done();
    const auto address = roosterUrl(*link_);
    if (!address) return done();
    // Force skips only the automatic switch and the time gaps; the attachment, link and ready
    // tests above still hold.
    if (!force && (!automatic_ || !due())) return done();
    Future<Done> run = fetch(*link_, *address);
    running_ = run;
    run.listen(this, [this](const Done*, std::exception_ptr) { running_.reset(); });
    return run;
  });
}

Future<Done> RoosterSync::fetch(const QString& link, const QUrl& address) {
  // Set before the request, so a failed download also counts towards the attempt gap.
  lastAttempt_ = now();
  if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(address);
  request.setRawHeader("accept", "text/calendar, */*;q=0.5");
  QPointer<QNetworkReply> reply = network_->get(request);
  Future<Fetched> fetched;
  const TimerId limit = timers_.start(kFetchLimit, [fetched, reply] {
    fetched.complete(Fetched{});
    if (reply) reply->abort();
  });
  connect(reply.data(), &QNetworkReply::finished, this, [this, fetched, reply, limit] {
    timers_.cancel(limit);
    if (!reply) return;
    reply->deleteLater();
    // A reply without an HTTP status, as after a network failure, gives 0 and ends in the last
    // branch.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200) {
      try {
        fetched.complete(Fetched{true, parseRooster(QString::fromUtf8(reply->readAll()), now())});
      } catch (const RoosterFormatError&) {
        fetched.complete(Fetched{true, std::nullopt});
      } catch (...) {
        // A calendar cut short is tried again later.
        fetched.complete(Fetched{});
      }
    } else if (status >= 400 && status <= 499 && status != 408 && status != 429) {
      // A 404 counts as a final answer, while 408, 429 and 500 leave the check uncompleted.
      fetched.complete(Fetched{true, std::nullopt});
    } else {
      fetched.complete(Fetched{});
    }
  });
  return fetched.then(this, [this, link](const Fetched& got) -> Future<Done> {
    if (!got.completed || !attached_ || link_ != link) return done();
    // Without a feed the backend is not called, so the events already stored stay.
    Future<bool> merged = got.feed ? backend_.syncRooster(roosterMerge(got.feed->events)) : Future<bool>::ready(true);
    return merged
        .then(this,
              [this, link, hasFeed = got.feed.has_value()](const bool&) -> Future<Done> {
                if (link_ != link) return done();
                error_ = hasFeed ? std::nullopt : std::optional<QString>(QString::fromLatin1(kNotACalendar));
                // Reached only after the merge succeeds; a merge that fails goes to recover and
                // leaves the old check time.
                lastCheck_ = now();
                return remember().then(this, [this](const Done&) {
                  if (attached_) emit changed();
                  return Done{};
                });
              })
        .recover(this, [](std::exception_ptr) { return Done{}; });
  });
}

Future<Done> RoosterSync::remember() {
  Json entry = Json::object();
  entry["link"] = link_ ? Json(link_->toStdString()) : Json(nullptr);
  if (lastCheck_) entry["op"] = lastCheck_->toMSecsSinceEpoch();
  // Only a flag is stored, not the message; without an error the key is absent.
  if (error_) entry["fout"] = true;
  Future<Done> written;
  memory_.write("rooster", std::move(entry), [written] { written.complete(Done{}); });
  return written;
}

}  // namespace vamsu::app
