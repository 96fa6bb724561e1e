/*
 * Wires the parts of the mailbox client together and turns their signals into timer plans, rounds
 * and one `changed` signal. News about waiting, links or the account leads to plan(), which hands
 * the schedule a complete new plan; the schedule's signals in turn start rounds and polls. start()
 * has to come first, since appShown() and appHidden() return at once without it. Closing the line
 * is the shared end mark: start(), plan() and notify() do nothing after it.
 */
#include "app/data/store/postbus/PostbusSync.h"

#include "app/data/study/LocalBackend.h"

namespace vamsu::app {

// Members are built in the order the header declares them, and several parts take references to
// earlier ones, so a reordering there could hand out a part that does not exist yet. `api` is
// moved away at once; the later parts use `*api_`.
PostbusSync::PostbusSync(LocalBackend& backend, QString baseUrl, std::shared_ptr<PostbusApi> api, FileMemory& memory,
                         std::function<bool()> studyReady, Clock& clock, TimerSource& timers, QObject* parent)
    : QObject(parent),
      backend_(backend),
      api_(std::move(api)),
      memory_(memory),
      line_(backend, std::move(baseUrl), clock),
      links_(line_, clock),
      missing_(backend, memory_, clock),
      snapshots_(backend, line_, links_, missing_, memory_, *api_, studyReady, timers),
      rounds_(backend, line_, links_, missing_, snapshots_, memory_, *api_, studyReady, clock),
      actions_(backend, line_, links_, snapshots_, rounds_, *api_, studyReady),
      schedule_(clock, timers) {
  connect(&line_, &PostbusLine::waitChanged, this, &PostbusSync::plan);
  connect(&links_, &PostbusLinks::changed, this, &PostbusSync::replanAndNotify);
  connect(&links_, &PostbusLinks::listChanged, this, &PostbusSync::notify);
  connect(&links_, &PostbusLinks::accountChanged, this, &PostbusSync::onAccountChanged);
  connect(&actions_, &PostbusActions::changed, this, &PostbusSync::notify);
  connect(&schedule_, &PostbusSchedule::roundDue, this, &PostbusSync::round);
  connect(&schedule_, &PostbusSchedule::pollDue, this, &PostbusSync::pollLinks);
  connect(&schedule_, &PostbusSchedule::codeExpired, &links_, &PostbusLinks::expire);
}

PostbusSync::~PostbusSync() = default;

void PostbusSync::notify() {
  if (!line_.closed()) emit changed();
}

void PostbusSync::plan() {
  if (line_.closed()) return;
  // Hidden or unable to talk makes the plan inactive, but a code's expiry is handed over as soon
  // as the client has started.
  const bool active = started_ && shown_ && line_.canTalk();
  schedule_.plan(PostbusSchedule::Plan{
      .active = active,
      .lively = links_.lively(),
      .polling = links_.codeOpen(),
      .codeExpiry = started_ ? links_.codeExpiry() : std::nullopt,
      .waitUntil = line_.waiting() ? line_.waitUntil() : std::nullopt,
  });
}

void PostbusSync::replanAndNotify() {
  plan();
  notify();
}

// ---- Lifecycle ----

void PostbusSync::start() {
  if (started_ || line_.closed()) return;
  started_ = true;
  shown_ = true;
  links_.takeIdentity();
  subscriptions_.push_back(connect(&backend_, &LocalBackend::changes, this, &PostbusSync::onChange));
  subscriptions_.push_back(connect(&backend_, &LocalBackend::written, &snapshots_, &PostbusSnapshots::ownChange));
  plan();
  line_.quietly([this] {
    snapshots_.recallOwn();
    return done();
  });
  line_.quietly([this] {
    missing_.recall();
    return done();
  });
  round();
}

void PostbusSync::appShown() {
  if (!started_ || line_.closed()) return;
  shown_ = true;
  missing_.clearTries();
  snapshots_.shown();
  plan();
  round();
  if (links_.codeOpen()) pollLinks();
}

void PostbusSync::appHidden() {
  if (!started_ || line_.closed()) return;
  shown_ = false;
  plan();
  snapshots_.hidden();
}

void PostbusSync::dispose() {
  if (line_.closed()) return;
  // Closed before the parts stop, so a signal they send while stopping finds plan() and notify()
  // already silent.
  line_.close();
  schedule_.stop();
  snapshots_.stop();
  for (const auto& subscription : subscriptions_) disconnect(subscription);
  subscriptions_.clear();
}

// ---- What the study and the server tell ----

void PostbusSync::onChange(const QString& table) {
  links_.checkIdentity();
  // The account's own row changes with every new secret; the snapshot leaves it out.
  if (table != QLatin1String("postbus")) snapshots_.noteChange();
}

void PostbusSync::onAccountChanged(bool hasSecret) {
  snapshots_.forget();
  missing_.clearBehind();
  plan();
  notify();
  if (hasSecret) round();
}

}  // namespace vamsu::app
