#include "app/data/store/postbus/PostbusSync.h"

#include <QRandomGenerator>

#include <algorithm>

#include "app/data/AppError.h"
#include "app/data/device/FileMemory.h"
#include "app/data/postbus/ApplyOp.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

QString notNow() { return QStringLiteral("Lukt nu niet."); }
QString noConnection() { return QStringLiteral("Geen verbinding."); }

constexpr std::int64_t micros(std::chrono::seconds s) { return s.count() * 1'000'000; }

template <typename T>
Future<T> ready(T value) {
  return Future<T>::ready(std::move(value));
}

}  // namespace

PostbusSync::PostbusSync(LocalBackend& backend, QString baseUrl, std::shared_ptr<PostbusApi> api, FileMemory& memory,
                         std::function<bool()> studyReady, Clock& clock, TimerSource& timers, QObject* parent)
    : QObject(parent),
      backend_(backend),
      baseUrl_(std::move(baseUrl)),
      api_(std::move(api)),
      memory_(memory),
      studyReady_(std::move(studyReady)),
      clock_(clock),
      timers_(timers) {}

PostbusSync::~PostbusSync() {
  for (TimerId* timer : {&roundTimer_, &pollTimer_, &expiryTimer_, &uploadTimer_, &waitTimer_}) cancel(*timer);
}

// ---- State ----

std::optional<PostbusIdentity> PostbusSync::identity() const { return backend_.postbusIdentity(baseUrl_.toStdString()); }
bool PostbusSync::available() const { return !backend_.needsLink(); }
bool PostbusSync::gone() const {
  const auto id = identity();
  return id && rejectedSecret_ == id->secret;
}
bool PostbusSync::canTalk() const { return !disposed_ && available() && identity() && !gone(); }
bool PostbusSync::codeOpen() const { return pairCode_ && now() < pairCode_->expiresAtMicros; }
std::optional<PairCode> PostbusSync::code() const { return codeOpen() ? pairCode_ : std::nullopt; }
bool PostbusSync::waiting() const { return waitUntil_ && now() < *waitUntil_; }
std::optional<std::string> PostbusSync::keyOf() const {
  const auto id = identity();
  if (!id) return std::nullopt;
  return id->url + " " + id->userId;
}
bool PostbusSync::own() const {
  const auto key = keyOf();
  return key && ownKey_ == key;
}

void PostbusSync::notify() {
  if (!disposed_) emit changed();
}

// ---- The queue and calls ----

template <typename T>
Future<T> PostbusSync::serial(std::function<Future<T>()> task) {
  Future<T> result;
  const Future<Done> before = tail_;
  tail_ = result.settled();
  before.listen(this, [task = std::move(task), result](const Done*, std::exception_ptr) {
    try {
      task().forward(result);
    } catch (...) {
      result.fail(std::current_exception());
    }
  });
  return result;
}

Future<Done> PostbusSync::quietly(std::function<Future<Done>()> task) {
  return serial<Done>(std::move(task)).recover([](std::exception_ptr) { return Done{}; });
}

template <typename T>
Future<T> PostbusSync::refuse(const std::string& secret) {
  rejectedSecret_ = secret;
  linked_ = false;
  links_.reset();
  plan();
  notify();
  return Future<T>::failedWith(Quiet{});
}

template <typename T>
Future<T> PostbusSync::call(std::function<Future<T>(const std::string&)> task, bool rechecked) {
  const auto id = identity();
  if (!id) return Future<T>::failedWith(Quiet{notNow()});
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
        } catch (const PostbusError& refused) {
          const int status = refused.status();
          if (status == 429 || status >= 500) {
            backoff(refused.retryAfter());
            return Future<T>::failedWith(Quiet{notNow()});
          }
          if (status != 401) return Future<T>::failed(error);
          if (rechecked) return refuse<T>(secret);
          // Another device may have stored a new account meanwhile.
          return backend_.refresh().settled().then(this, [this, task, secret](const Done&) -> Future<T> {
            const auto now = identity();
            if (now && now->secret != secret) return call<T>(task, true);
            return refuse<T>(secret);
          });
        } catch (...) {
          return Future<T>::failedWith(Quiet{noConnection()});
        }
      });
}

void PostbusSync::backoff(std::optional<std::chrono::seconds> retryAfter) {
  const std::int64_t n = failures_++;
  std::chrono::seconds wait = std::min(std::chrono::seconds(30 * (std::int64_t{1} << std::min<std::int64_t>(n, 5))),
                                       std::chrono::seconds(900));
  if (retryAfter && *retryAfter > wait) wait = *retryAfter;
  wait = std::min(wait, std::chrono::seconds(86400));
  const std::int64_t until = now() + micros(wait);
  if (!waitUntil_ || *waitUntil_ < until) waitUntil_ = until;
  plan();
}

// ---- Timers ----

void PostbusSync::cancel(TimerId& timer) {
  if (timer) timers_.cancel(timer);
  timer = 0;
}

TimerId PostbusSync::at(std::int64_t moment, std::function<void()> fire) {
  const std::int64_t delay = std::max<std::int64_t>(0, (moment - now() + 999) / 1000);
  return timers_.start(std::chrono::milliseconds(delay), std::move(fire));
}

void PostbusSync::repeat(TimerId& timer, std::chrono::milliseconds every, std::function<void()> fire) {
  timer = timers_.start(every, [this, &timer, every, fire] {
    repeat(timer, every, fire);
    fire();
  });
}

void PostbusSync::plan() {
  if (disposed_) return;
  const bool active = started_ && shown_ && canTalk();
  std::optional<std::chrono::seconds> period;
  if (active) period = !linkKnown_ || linked_ || codeOpen() ? kRoundLinked : kRoundIdle;
  if (period != roundEvery_) {
    cancel(roundTimer_);
    if (period) repeat(roundTimer_, *period, [this] { round(); });
    roundEvery_ = period;
  }
  if (active && codeOpen()) {
    if (!pollTimer_) repeat(pollTimer_, kPoll, [this] { pollLinks(); });
  } else {
    cancel(pollTimer_);
  }
  cancel(expiryTimer_);
  if (started_ && pairCode_) {
    expiryTimer_ = at(pairCode_->expiresAtMicros, [this] {
      expiryTimer_ = 0;
      expire();
    });
  }
  const std::optional<std::int64_t> waitAt = active && waiting() ? waitUntil_ : std::nullopt;
  if (waitAt == waitTimerAt_) return;
  cancel(waitTimer_);
  waitTimerAt_ = waitAt;
  if (waitAt) {
    waitTimer_ = at(*waitAt, [this] {
      waitTimer_ = 0;
      waitTimerAt_.reset();
      round();
    });
  }
}

// ---- Lifecycle ----

void PostbusSync::start() {
  if (started_ || disposed_) return;
  started_ = true;
  shown_ = true;
  const auto id = identity();
  knownSecret_ = id ? std::optional(id->secret) : std::nullopt;
  subscriptions_.push_back(connect(&backend_, &LocalBackend::changes, this, &PostbusSync::onChange));
  subscriptions_.push_back(connect(&backend_, &LocalBackend::written, this, &PostbusSync::onWrite));
  plan();
  quietly([this] {
    recallOwn();
    return done();
  });
  quietly([this] {
    recallMissing();
    return done();
  });
  round();
}

void PostbusSync::appShown() {
  if (!started_ || disposed_) return;
  shown_ = true;
  tries_.clear();
  if (!uploadTimer_) dirty_ = false;
  plan();
  round();
  if (codeOpen()) pollLinks();
}

void PostbusSync::appHidden() {
  if (!started_ || disposed_) return;
  shown_ = false;
  plan();
  if (uploadTimer_) {
    cancel(uploadTimer_);
    uploadSnapshot();
  }
}

void PostbusSync::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (TimerId* timer : {&roundTimer_, &pollTimer_, &expiryTimer_, &uploadTimer_, &waitTimer_}) cancel(*timer);
  for (const auto& subscription : subscriptions_) disconnect(subscription);
  subscriptions_.clear();
}

// ---- Rounds ----

Future<Done> PostbusSync::round() {
  if (roundInFlight_) return *roundInFlight_;
  // In flight before it starts: a round that runs at once may ask for
  // another (a new identity) and must get itself.
  const Future<Done> running;
  roundInFlight_ = running;
  quietly([this] { return roundNow(); }).forward(running);
  running.listen(this, [this](const Done*, std::exception_ptr) {
    roundInFlight_.reset();
    if (again_ && !disposed_) {
      again_ = false;
      round();
    }
  });
  return running;
}

Future<Done> PostbusSync::roundNow() {
  if (!canTalk() || !studyReady_() || waiting() || (pauseUntil_ && *pauseUntil_ > now())) return done();
  checkIdentity();
  return deviceId().then(this, [this](const std::string& device) {
    return call<PostbusOps>([this, device](const std::string& secret) { return api_->ops(secret, device); })
        .then(this, [this, device](const PostbusOps& reply) {
          const std::int64_t started = now();
          setLinked(reply.linked);
          if (!reply.ops.empty() || reply.waiting == 0) {
            std::vector<std::string> gone;
            for (const auto& entry : missing_) {
              const bool asked = std::any_of(reply.ops.begin(), reply.ops.end(),
                                             [&](const PostbusOp& op) { return op.id == entry.first; });
              if (!asked) gone.push_back(entry.first);
            }
            forgetMissing(gone);
          }
          auto ops = std::make_shared<std::vector<PostbusOp>>(reply.ops);
          auto acks = std::make_shared<std::vector<std::string>>();
          return applyFrom(ops, 0, started, acks).then(this, [this, device, acks](const Done&) {
            Future<Done> acked = done();
            if (!acks->empty()) {
              acked = call<Done>([this, device, ids = *acks](const std::string& secret) {
                        return api_->ack(secret, device, ids);
                      })
                          .then(this,
                                [this](const Done&) {
                                  mustUpload_ = true;
                                  return Done{};
                                })
                          .recover([](std::exception_ptr) { return Done{}; });
            }
            return acked.then(this, [this, force = !acks->empty()](const Done&) { return uploadNow(force, false); });
          });
        });
  });
}

Future<Done> PostbusSync::applyFrom(std::shared_ptr<std::vector<PostbusOp>> ops, std::size_t next,
                                    std::int64_t started, std::shared_ptr<std::vector<std::string>> acks) {
  if (next >= ops->size()) return done();
  if (now() - started >= micros(kRoundBudget)) {
    again_ = true;
    return done();
  }
  const PostbusOp op = (*ops)[next];
  Clock* clock = &clock_;
  return backend_.applyPostbusOp([op, clock](const Study& tables) { return applyOp(tables, op, clock->nowMicros()); })
      .then([](const OpOutcome& outcome) { return std::optional<OpOutcome>(outcome); })
      .recover([](std::exception_ptr) { return std::optional<OpOutcome>(); })
      .then(this, [this, op, ops, next, started, acks](const std::optional<OpOutcome>& outcome) -> Future<Done> {
        if (!outcome) {
          pauseUntil_ = now() + micros(kApplyPause);
          return done();
        }
        if (*outcome == OpOutcome::missing) {
          const bool give = giveUp(op);
          heldOp_ = op;
          const auto first = missing_.find(op.id);
          const auto since = first != missing_.end() ? parseMoment(first->second) : std::nullopt;
          heldSince_ = since.value_or(now());
          if (!give) {
            gaveUpAt_.reset();
            pauseUntil_ = now() + micros(kMissingPause);
            return done();
          }
          gaveUpAt_ = now();
          gaveUpReads_ = backend_.readsChanged();
        }
        forgetMissing({op.id});
        acks->push_back(op.id);
        return applyFrom(ops, next + 1, started, acks);
      });
}

// ---- Operations that refer to something missing ----

bool PostbusSync::giveUp(const PostbusOp& op) {
  const auto previousIt = tries_.find(op.id);
  const std::optional<std::int64_t> previous =
      previousIt != tries_.end() ? std::optional(previousIt->second) : std::nullopt;
  tries_[op.id] = now();
  const auto stored = missing_.find(op.id);
  const auto first = stored != missing_.end() ? parseMoment(stored->second) : std::nullopt;
  if (!first) {
    missing_[op.id] = isoMoment(now());
    saveMissing();
    return false;
  }
  if (!previous) return false;
  if (now() < *first + micros(kMissingLimit)) return false;
  return now() >= *previous + micros(kMissingPause);
}

bool PostbusSync::holding() const {
  if (!gaveUpAt_) return !heldSince_ || now() < *heldSince_ + micros(kMissingLimit);
  if (backend_.readsChanged() != gaveUpReads_) return false;
  return now() < *gaveUpAt_ + micros(kMissingLimit);
}

void PostbusSync::clearBehind() {
  heldOp_.reset();
  heldSince_.reset();
  gaveUpAt_.reset();
}

void PostbusSync::forgetMissing(const std::vector<std::string>& ids) {
  bool was = false;
  for (const std::string& id : ids) {
    tries_.erase(id);
    was = missing_.erase(id) > 0 || was;
  }
  if (was) saveMissing();
}

void PostbusSync::saveMissing() {
  if (missing_.empty()) {
    remember("postbusMist", std::nullopt);
    return;
  }
  Json object = Json::object();
  for (const auto& [id, first] : missing_) object[id] = first;
  remember("postbusMist", object);
}

void PostbusSync::recallMissing() {
  std::optional<Json> stored;
  try {
    stored = memory_.read("postbusMist");
  } catch (...) {
  }
  if (!stored || !stored->is_object()) return;
  std::map<std::string, std::string> kept;
  const std::int64_t oldest = now() - micros(kMissingMemory);
  for (const auto& [id, first] : stored->items()) {
    if (!first.is_string()) continue;
    const auto moment = parseMoment(first.get<std::string>());
    if (moment && *moment > oldest) kept[id] = first.get<std::string>();
  }
  for (const auto& [id, first] : missing_) kept[id] = first;
  missing_ = std::move(kept);
}

void PostbusSync::recallOwn() {
  std::optional<Json> stored;
  try {
    stored = memory_.read("postbusEigen");
  } catch (...) {
  }
  if (stored && stored->is_string() && !ownKey_) ownKey_ = stored->get<std::string>();
}

// ---- Snapshots and changes ----

void PostbusSync::uploadSnapshot() {
  quietly([this] { return uploadNow(false, false); });
}

Future<Done> PostbusSync::uploadNow(bool force, bool pairing) {
  if (!canTalk() || snapshotRefused_ || !(linked_ || codeOpen()) || waiting() || !studyReady_() ||
      !(force || mustUpload_ || dirty_ || own())) {
    return done();
  }
  if (heldOp_ && !pairing) {
    const PostbusOp op = *heldOp_;
    const std::int64_t at = now();
    const OpOutcome outcome = backend_.postbusOpOutcome([op, at](const Study& tables) { return applyOp(tables, op, at); });
    if (outcome == OpOutcome::missing && holding()) return done();
    clearBehind();
  }
  const std::uint64_t count = changeCount_;
  return backend_.refresh()
      .then(this,
            [this, force, count](const Done&) -> Future<Done> {
              const auto tables = studyReady_() ? backend_.postbusStudy() : std::nullopt;
              if (!tables) return done();
              const std::string text = snapshotText(*tables);
              if (refusedSnapshot_ == text) {
                mustUpload_ = false;
                settled(count);
                return done();
              }
              if (!force && !mustUpload_ && lastSent_ == text) {
                settled(count);
                return done();
              }
              return call<Done>([this, text](const std::string& secret) { return api_->putSnapshot(secret, text); })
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
                    } catch (const PostbusError& refused) {
                      if (refused.status() == 400 || refused.status() == 413) {
                        refusedSnapshot_ = text;
                        mustUpload_ = false;
                        settled(count);
                      } else if (refused.status() == 409) {
                        snapshotRefused_ = true;
                        setLinked(false);
                      }
                    } catch (...) {
                      // A later upload tries again.
                    }
                    return Done{};
                  });
            })
      .recover([](std::exception_ptr) { return Done{}; });
}

void PostbusSync::settled(std::uint64_t count) {
  if (changeCount_ != count) return;
  dirty_ = false;
  clearOwn();
}

void PostbusSync::onChange(const QString& table) {
  checkIdentity();
  if (table != QLatin1String("postbus")) noteChange();
}

void PostbusSync::onWrite(const QString&) {
  markOwn();
  noteChange();
}

void PostbusSync::markOwn() {
  const auto key = keyOf();
  if (!key || ownKey_ == key) return;
  ownKey_ = key;
  remember("postbusEigen", Json(*key));
}

void PostbusSync::clearOwn() {
  if (!ownKey_) return;
  ownKey_.reset();
  remember("postbusEigen", std::nullopt);
}

void PostbusSync::noteChange() {
  ++changeCount_;
  dirty_ = true;
  cancel(uploadTimer_);
  uploadTimer_ = timers_.start(kUploadDelay, [this] {
    uploadTimer_ = 0;
    uploadSnapshot();
  });
}

void PostbusSync::remember(const std::string& key, std::optional<Json> value) {
  try {
    memory_.write(key, std::move(value));
  } catch (...) {
    // The device settings are a convenience here; the next change writes again.
  }
}

// ---- Identity and link state ----

void PostbusSync::checkIdentity() {
  const auto id = identity();
  const std::optional<std::string> secret = id ? std::optional(id->secret) : std::nullopt;
  if (secret == knownSecret_) return;
  knownSecret_ = secret;
  pairCode_.reset();
  links_.reset();
  linked_ = linkKnown_ = snapshotRefused_ = false;
  lastSent_.reset();
  refusedSnapshot_.reset();
  mustUpload_ = false;
  clearBehind();
  plan();
  notify();
  if (secret) round();
}

void PostbusSync::setLinked(bool value) {
  if (value) snapshotRefused_ = false;
  const bool was = linked_, known = linkKnown_;
  linked_ = value;
  linkKnown_ = true;
  if (value == was && known) return;
  if (!value) lastSent_.reset();
  plan();
  notify();
}

void PostbusSync::resetAccount() {
  knownSecret_.reset();
  rejectedSecret_.reset();
  pairCode_.reset();
  links_ = std::vector<PostbusLink>{};
  linked_ = linkKnown_ = snapshotRefused_ = false;
  lastSent_.reset();
  refusedSnapshot_.reset();
  mustUpload_ = false;
  clearBehind();
  clearOwn();
  plan();
  notify();
}

// ---- Pairing codes and links ----

void PostbusSync::whileBusy(std::function<Future<std::optional<QString>>()> work) {
  if (busy_ || disposed_) return;
  busy_ = true;
  message_.reset();
  notify();
  serial<std::optional<QString>>(std::move(work))
      .recover([](std::exception_ptr) { return std::optional<QString>(notNow()); })
      .then(this, [this](const std::optional<QString>& message) {
        message_ = message;
        busy_ = false;
        notify();
        return Done{};
      });
}

void PostbusSync::newCode() {
  whileBusy([this] { return newCodeNow(); });
}

Future<std::optional<QString>> PostbusSync::newCodeNow() {
  using Answer = std::optional<QString>;
  if (!studyReady_() || !backend_.postbusStudy()) return ready<Answer>(errors::unreadable());
  if (backend_.needsLink()) return ready<Answer>(notNow());
  const auto old = identity();
  if (old && !gone()) return codeWith();

  auto failure = std::make_shared<Answer>();
  return api_->registerAccount()
      .then([](const PostbusIdentity& fresh) { return std::optional(fresh); })
      .recover(this,
               [this, failure](std::exception_ptr error) {
                 try {
                   std::rethrow_exception(error);
                 } catch (const PostbusError& refused) {
                   if (refused.status() == 429 || refused.status() >= 500) backoff(refused.retryAfter());
                   *failure = notNow();
                 } catch (...) {
                   *failure = noConnection();
                 }
                 return std::optional<PostbusIdentity>();
               })
      .then(this, [this, old, failure](const std::optional<PostbusIdentity>& fresh) -> Future<Answer> {
        if (!fresh) return ready<Answer>(*failure);
        auto saveError = std::make_shared<std::exception_ptr>();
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
                knownSecret_ = fresh.secret;
                rejectedSecret_.reset();
                links_ = std::vector<PostbusLink>{};
                linked_ = linkKnown_ = false;
                lastSent_.reset();
                return codeWith();
              }
              // Another device stored an account meanwhile: use that one.
              drop(fresh);
              checkIdentity();
              if (!canTalk()) return ready<Answer>(notNow());
              return codeWith();
            });
      });
}

Future<std::optional<QString>> PostbusSync::codeWith() {
  using Answer = std::optional<QString>;
  Future<Done> listed = done();
  if (!links_) {
    listed = call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_->links(secret); })
                 .then(this, [this](const std::vector<PostbusLink>& list) {
                   links_ = list;
                   setLinked(!list.empty());
                   return Done{};
                 });
  }
  return listed
      .then(this,
            [this](const Done&) {
              return call<PairCode>([this](const std::string& secret) { return api_->code(secret); });
            })
      .then(this,
            [this](const PairCode& code) {
              pairCode_ = code;
              linksAtCode_.clear();
              for (const PostbusLink& link : links_.value_or(std::vector<PostbusLink>{})) linksAtCode_.insert(link.id);
              snapshotRefused_ = false;
              lastSent_.reset();
              plan();
              notify();
              return uploadNow(true, true).recover([](std::exception_ptr) { return Done{}; }).then([](const Done&) {
                return Answer();
              });
            })
      .recover([](std::exception_ptr error) -> Answer {
        try {
          std::rethrow_exception(error);
        } catch (const Quiet& quiet) {
          return quiet.message;
        } catch (...) {
          return notNow();
        }
      });
}

void PostbusSync::drop(const PostbusIdentity& identity) {
  api_->wipe(identity.secret).recover([](std::exception_ptr) { return Done{}; });
}

Future<Done> PostbusSync::pollLinks() {
  if (pollInFlight_) return *pollInFlight_;
  const Future<Done> running;
  pollInFlight_ = running;
  quietly([this] { return pollNow(); }).forward(running);
  running.listen(this, [this](const Done*, std::exception_ptr) { pollInFlight_.reset(); });
  return running;
}

Future<Done> PostbusSync::pollNow() {
  if (!codeOpen()) {
    expire();
    return done();
  }
  if (waiting() || !canTalk()) return done();
  return call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_->links(secret); })
      .then(this, [this](const std::vector<PostbusLink>& list) -> Future<Done> {
        links_ = list;
        const bool fresh = std::any_of(list.begin(), list.end(),
                                       [&](const PostbusLink& link) { return !linksAtCode_.contains(link.id); });
        if (!fresh) {
          notify();
          return done();
        }
        pairCode_.reset();
        setLinked(true);
        plan();
        notify();
        return roundNow();
      });
}

void PostbusSync::expire() {
  if (!pairCode_ || codeOpen()) return;
  pairCode_.reset();
  plan();
  notify();
}

void PostbusSync::loadLinks() {
  if (message_) {
    message_.reset();
    notify();
  }
  quietly([this] { return loadLinksNow(); });
}

Future<Done> PostbusSync::loadLinksNow() {
  if (!canTalk()) return done();
  return call<std::vector<PostbusLink>>([this](const std::string& secret) { return api_->links(secret); })
      .then(this, [this](const std::vector<PostbusLink>& list) {
        links_ = list;
        setLinked(!list.empty());
        notify();
        return Done{};
      });
}

void PostbusSync::unlink(const PostbusLink& link) {
  if (disposed_) return;
  using Answer = std::optional<QString>;
  message_.reset();
  notify();
  serial<Answer>([this, id = link.id] {
    return call<std::vector<PostbusLink>>(
               [this, id](const std::string& secret) { return api_->unlink(secret, id); })
        .then(this,
              [this](const std::vector<PostbusLink>& remaining) {
                links_ = remaining;
                setLinked(!remaining.empty());
                return Answer();
              })
        .recover(this, [this](std::exception_ptr error) -> Future<Answer> {
          try {
            std::rethrow_exception(error);
          } catch (const Quiet& quiet) {
            return ready<Answer>(quiet.message);
          } catch (const PostbusError& refused) {
            // Already gone on the server: show the list as it is now.
            if (refused.status() == 404) {
              return loadLinksNow().then([](const Done&) { return Answer(); });
            }
            return ready<Answer>(notNow());
          } catch (...) {
            return ready<Answer>(notNow());
          }
        });
  })
      .recover([](std::exception_ptr) { return Answer(notNow()); })
      .then(this, [this](const Answer& message) {
        message_ = message;
        notify();
        return Done{};
      });
}

void PostbusSync::wipe() {
  whileBusy([this] { return wipeNow(); });
}

Future<std::optional<QString>> PostbusSync::wipeNow() {
  using Answer = std::optional<QString>;
  if (!identity()) return ready<Answer>(std::nullopt);
  auto answer = std::make_shared<Answer>();
  // A secret the server refused has nothing left to delete there.
  Future<bool> server = gone() ? ready(true)
                               : call<Done>([this](const std::string& secret) { return api_->wipe(secret); })
                                     .then([](const Done&) { return true; })
                                     .recover(this, [this, answer](std::exception_ptr error) {
                                       try {
                                         std::rethrow_exception(error);
                                       } catch (const Quiet& quiet) {
                                         if (gone()) return true;
                                         *answer = quiet.message;
                                       } catch (...) {
                                         *answer = notNow();
                                       }
                                       return false;
                                     });
  return server.then(this, [this, answer](const bool& goOn) -> Future<Answer> {
    if (!goOn) return ready<Answer>(*answer);
    const auto id = identity();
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

// ---- The device id ----

Future<std::string> PostbusSync::deviceId() {
  if (cachedDeviceId_) return ready(*cachedDeviceId_);
  std::optional<Json> stored;
  try {
    stored = memory_.read("toestel");
  } catch (...) {
  }
  if (stored && stored->is_string() && !stored->get<std::string>().empty()) {
    cachedDeviceId_ = stored->get<std::string>();
    return ready(*cachedDeviceId_);
  }
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
  cachedDeviceId_ = bytes.toHex().toStdString();
  Future<std::string> written;
  memory_.write("toestel", Json(*cachedDeviceId_), [written, id = *cachedDeviceId_] { written.complete(id); });
  return written;
}

}  // namespace vamsu::app
