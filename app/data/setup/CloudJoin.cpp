/*
 * Runs the attempt as a chain of callbacks: run sets the deadline and calls ask, ask passes the
 * state to answer, and answer ends the attempt, joins the copy or starts a timer that asks again.
 * Between steps the attempt is kept alive by the shared pointers its callbacks capture. Store,
 * clock and timers are held by reference, so they must outlive those callbacks.
 */
#include "app/data/setup/CloudJoin.h"

#include <exception>
#include <memory>

#include "app/data/AppError.h"
#include "app/data/setup/SetupTexts.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/study/LocalBackend.h"
#include "platform/paths/AppPaths.h"

namespace vamsu::app {
namespace {

struct Attempt : std::enable_shared_from_this<Attempt> {
  StoreSettings& store;
  Clock& clock;
  TimerSource& timers;
  CloudJoin::Hooks hooks;
  std::int64_t deadline = 0;

  Attempt(StoreSettings& s, Clock& c, TimerSource& t, CloudJoin::Hooks h)
      : store(s), clock(c), timers(t), hooks(std::move(h)) {}

  void end(std::optional<QString> message) {
    if (hooks.shown()) hooks.ended(std::move(message));
  }

  void ask() {
    auto self = shared_from_this();
    store.cloudStudyState().listen([self](const std::optional<CloudState>* state, std::exception_ptr failure) {
      // Any failure, an AppError or not, ends the attempt with its text.
      if (failure) return self->end(friendlyError(failure));
      self->answer(*state);
    });
  }

  void answer(const std::optional<CloudState>& state) {
    if (!state) return end(errors::cloudOff(AppPaths::cloudContainer()));
    if (state->exists) {
      auto self = shared_from_this();
      // Syncing is switched on only after the join succeeded; a failure of either step reaches the
      // same listener.
      store.joinCloudStudy(true)
          .then([self](const Done&) { return self->store.setCloudSync(true); })
          .listen([self](const Done*, std::exception_ptr failure) {
            self->end(failure ? std::optional<QString>(friendlyError(failure)) : std::nullopt);
          });
      return;
    }
    if (!state->fetching) return end(setup_texts::nothingThere());
    // Tested only while the copy is still being fetched, so a copy that turns up with rows after
    // the deadline is still joined.
    if (clock.nowMillis() >= deadline || !hooks.shown()) {
      return end(setup_texts::stillFetching(state->device));
    }
    hooks.waiting();
    auto self = shared_from_this();
    timers.start(CloudJoin::kEvery, [self] {
      if (!self->hooks.shown()) return;
      self->ask();
    });
  }
};

}  // namespace

void CloudJoin::run(StoreSettings& settings, Clock& clock, TimerSource& timers, Hooks hooks) {
  // ask uses shared_from_this, so the attempt must be owned by a shared_ptr before it starts.
  auto attempt = std::make_shared<Attempt>(settings, clock, timers, std::move(hooks));
  attempt->deadline =
      clock.nowMillis() + std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count();
  attempt->ask();
}

}  // namespace vamsu::app
