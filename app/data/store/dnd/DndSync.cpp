/*
 * Keeps do-not-disturb in step with the lock. Each observed state goes through enqueue to
 * evaluate, which loads the stored record on its first run, takes in a reported failure and passes
 * on to decide; that asks DndRules::next, launches the command and saves the result. record_,
 * failed_ and previousWanted_ carry what is known from one run to the next. hidden and resumed act
 * outside the queue, because check holds the queue while it waits for the user's return.
 */
#include "app/data/store/dnd/DndSync.h"

#include <memory>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {
const char* const kKey = "nietStoren";
}

DndSync::DndSync(FileMemory& memory, Clock& clock, TimerSource& timers, std::function<bool()> foreground,
                 QObject* parent)
    : QObject(parent), memory_(memory), clock_(clock), timers_(timers), foreground_(std::move(foreground)) {
  if (!foreground_) foreground_ = [this] { return front_; };
}

DndSync::~DndSync() = default;

Moment DndSync::now() const { return momentOfMicros(clock_.nowMicros()); }

// One step after another, in the order asked; a failing step never stops
// the ones after it.
Future<Done> DndSync::enqueue(std::function<Future<Done>()> step) {
  Future<Done> next;
  chain_.listen(this, [this, step = std::move(step), next](const Done*, std::exception_ptr) {
    Future<Done> ran;
    try {
      ran = step();
    } catch (...) {
      ran = Future<Done>::failed(std::current_exception());
    }
    // The step's failure is dropped here, so the returned future tells only that the step is over,
    // not how it went.
    ran.listen(this, [next](const Done*, std::exception_ptr) { next.complete(Done{}); });
  });
  // The tail moves on, so the next enqueue waits for this step and not for the one before it.
  chain_ = next;
  return next;
}

void DndSync::observe(const ZuveziState& state) {
  enqueue([this, state] { return evaluate(state); });
}

void DndSync::hidden() {
  front_ = false;
  // With no previous answer, next sends nothing for a session already on record, so coming back to
  // the front does not switch it on a second time.
  previousWanted_.reset();
}

void DndSync::resumed() {
  front_ = true;
  if (pendingReturn_) {
    pendingReturn_->complete(Done{});
    pendingReturn_.reset();
  }
  if (failed_) ask();
}

void DndSync::linkShown() {
  if (!asked_) return;
  asked_ = false;
  emit askedChanged();
}

void DndSync::ask() {
  // Cleared before the save below is queued, because save writes failed_ along with the record.
  failed_ = false;
  if (!asked_) {
    asked_ = true;
    emit askedChanged();
  }
  // Written again without "fout".
  enqueue([this] { return record_ ? save(*record_) : done(); });
}

Future<Done> DndSync::save(DndRecord record) {
  // record_ changes at once, while the future waits for the write and so holds back the next
  // queued step.
  record_ = record;
  Future<Done> written;
  memory_.write(kKey, record.toJson(failed_), [written] { written.complete(Done{}); });
  return written;
}

Future<bool> DndSync::launch(const DndCommand& command) {
  // A missing launcher and a launcher that fails both count as not launched.
  if (!launcher_) return Future<bool>::ready(false);
  return launcher_->run(command.text()).recover([](std::exception_ptr) { return false; });
}

Future<Done> DndSync::evaluate(const ZuveziState& state) {
  if (!loaded_) {
    loaded_ = true;
    const std::optional<Json> stored = memory_.read(kKey);
    record_ = DndRecord::read(stored);
    const bool storedFailure = stored && stored->is_object() && stored->value("fout", false) == true;
    // A failure stored earlier counts only while the option is on. In the background failed_ just
    // stays set, and resumed asks later.
    if (storedFailure && state.dnd) {
      failed_ = true;
      if (foreground_()) ask();
    }
  }
  return Zuvezi::dndFailure()
      .recover([](std::exception_ptr) { return std::optional<Moment>(); })
      .then(this, [this, state](const std::optional<Moment>& failure) -> Future<Done> {
        Future<Done> stored = done();
        if (failure) {
          if (state.dnd) failed_ = true;
          if (failed_ || (record_ && record_->on)) {
            // The session id stays in the off record, so next takes this session as handled and
            // does not switch it on again while wanted stays true.
            stored = save(DndRecord{false, record_ ? record_->session : std::nullopt, std::nullopt});
          }
        }
        return stored.then(this, [this, state](const Done&) { return decide(state); });
      });
}

Future<Done> DndSync::decide(const ZuveziState& state) {
  // In the background nothing is sent, and previousWanted_ is left as it was.
  if (!foreground_()) return done();
  const Moment at = now();
  const bool wanted = DndRules::wanted(state, at);
  const auto session = DndRules::sessionOf(state);
  const bool option = state.dnd && state.nfc;
  const auto until = DndRules::until(state);
  const auto command = DndRules::next(previousWanted_, at, record_, session, option, until, wanted);
  previousWanted_ = wanted;
  if (!command) return done();
  return launch(*command).then(this, [this, command = *command, session](bool launched) {
    // An off command may come after the session has ended, when sessionOf gives none; the id on
    // record is then kept.
    const std::optional<QString> kept = session ? session : record_ ? record_->session : std::nullopt;
    if (launched) {
      const std::optional<std::int64_t> until =
          command.until ? std::optional<std::int64_t>(floorMillis(*command.until)) : std::nullopt;
      return save(DndRecord{command.on, command.on ? session : kept, until});
    }
    // Must come before save, which writes the flag along. A failed off command raises no flag, but
    // is recorded as off as well, so next does not send it again.
    if (command.on) failed_ = true;
    return save(DndRecord{false, kept, std::nullopt});
  });
}

Future<bool> DndSync::check() {
  Future<bool> result;
  enqueue([this, result]() -> Future<Done> {
    // The closing always completes result with false even after finish, so this relies on Future
    // keeping its first value. It gives the caller an answer when a step fails before finish is
    // reached.
    const auto finish = [result](bool ok) { result.complete(ok); };
    return Zuvezi::dndFailure()
        .recover([](std::exception_ptr) { return std::optional<Moment>(); })
        .then(this, [this, finish](const std::optional<Moment>&) -> Future<Done> {
          Future<Done> back;
          // Set before the launch, since resumed may come while that is still under way and needs
          // a future to complete.
          pendingReturn_ = back;
          return launch(DndCommand{false, std::nullopt}).then(this, [this, finish, back](bool launched) -> Future<Done> {
            if (!launched) {
              pendingReturn_.reset();
              finish(false);
              return done();
            }
            // The desktop took the command at once, as a shortcut's
            // success call brings the user back.
            if (pendingReturn_) {
              pendingReturn_->complete(Done{});
              pendingReturn_.reset();
            }
            // The user's return, at most 120 s away.
            Future<bool> returned;
            const TimerId limit = timers_.start(kReturnLimit, [returned] { returned.complete(false); });
            back.listen(this, [this, returned, limit](const Done*, std::exception_ptr) {
              timers_.cancel(limit);
              returned.complete(true);
            });
            return returned.then(this, [this, finish](bool ok) -> Future<Done> {
              if (!ok) {
                pendingReturn_.reset();
                finish(false);
                return done();
              }
              Future<Done> later;
              timers_.start(kAfterReturn, [later] { later.complete(Done{}); });
              return later.then(this, [this, finish](const Done&) {
                // Unlike in the earlier reads, an error here counts as a failure, so check gives
                // true only when the read worked and found none.
                return Zuvezi::dndFailure()
                    .recover([](std::exception_ptr) { return std::optional<Moment>(Moment{}); })
                    .then(this, [finish](const std::optional<Moment>& failure) {
                      finish(!failure);
                      return Done{};
                    });
              });
            });
          });
        })
        .always([result] { result.complete(false); });
  });
  return result;
}

}  // namespace vamsu::app
