// The lock's signals: local notifications at every switch between a block
// and a pause, at the end of the session and of a break, and the meal
// question. Every run removes them all and adds what the stored session
// needs now; runs go one after another on a worker thread of their own.
#include <QCoreApplication>
#include <QFutureInterface>
#include <QThreadPool>

#include <cmath>
#include <mutex>

#include "lock/core/MealTable.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/Meldingen.h"
#include "lock/planning/ZuveziPlanning.h"
#include "lock/rules/L10n.h"
#include "platform/notifications/AwaitCenter.h"

namespace vamsu::lock {
namespace {

constexpr double kDay = 86400;
constexpr std::int64_t kMostSwitches = 60;
// A signal never fires sooner than this after it is planned.
constexpr double kSoonest = 1.0;

const std::string kEndId = "vamsu.zuvezi.einde";
const std::string kBreakId = "vamsu.zuvezi.pauze";
const std::string kTableId = "vamsu.zuvezi.tafel";
const std::string kTableCategory = "vamsu.tafel";

double fireAfter(Date from, Date to) { return std::max(secondsSince1970(to) - secondsSince1970(from), kSoonest); }

// Added and awaited; an error is ignored and the run goes on.
void add(NotificationCenter& center, NotificationRequest request) {
  awaitCenter<std::optional<std::string>>(
      center, [request = std::move(request)](NotificationCenter& c, std::function<void(std::optional<std::string>)> done) {
        c.add(request, std::move(done));
      });
}

void removePending(NotificationCenter& center, std::vector<std::string> ids) {
  onCenter(center, [ids = std::move(ids)](NotificationCenter& c) { c.removePending(ids); });
}

}  // namespace

const std::vector<std::string>& ZuveziPlanning::signalIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> made;
    for (std::int64_t i = 0; i < kMostSwitches; ++i) made.push_back("vamsu.zuvezi." + std::to_string(i));
    return made;
  }();
  return ids;
}

const std::vector<std::string>& ZuveziPlanning::lockSignalIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> made{kEndId, kBreakId, kTableId};
    made.insert(made.end(), signalIds().begin(), signalIds().end());
    return made;
  }();
  return ids;
}

void ZuveziPlanning::setNotifications(NotificationCenter* center) { notifications_.store(center); }

void ZuveziPlanning::cancelSignals() {
  NotificationCenter* center = notifications_.load();
  if (!center) return;
  removePending(*center, lockSignalIds());
  // Delivered end and break-over notices stay: they still tell the truth.
  std::vector<std::string> delivered{kTableId};
  delivered.insert(delivered.end(), signalIds().begin(), signalIds().end());
  onCenter(*center, [delivered = std::move(delivered)](NotificationCenter& c) { c.removeDelivered(delivered); });
}

void ZuveziPlanning::removePendingNotice(std::string_view id) {
  if (NotificationCenter* center = notifications_.load()) removePending(*center, {std::string(id)});
}

QFuture<void> ZuveziPlanning::nextPlanning() {
  std::lock_guard hold(runsLock_);
  auto run = std::make_shared<QFutureInterface<void>>(QFutureInterfaceBase::Started);
  QFuture<void> previous = lastRun_;
  lastRun_ = run->future();
  runs_->start([this, run, previous]() mutable {
    previous.waitForFinished();
    plan();
    run->reportFinished();
  });
  return lastRun_;
}

void ZuveziPlanning::waitForRuns() {
  // A run may be waiting for an answer of the centre on this thread.
  while (!runs_->waitForDone(5)) QCoreApplication::processEvents();
}

void ZuveziPlanning::plan() {
  NotificationCenter* center = notifications_.load();
  if (!center) return;
  removePending(*center, lockSignalIds());
  const std::optional<Date> start = running_.start();
  if (!Meldingen::allowed(*center) || !defaults_.flag(keys::active) || !start) return;

  const ZuveziRules rules = running_.rules();
  const std::optional<std::string> course = defaults_.get(keys::courseName);
  const Date cap = *start + Seconds(kDay);
  const std::optional<Session> session = running_.session();
  const double allBreaks = session ? rules.breakSeconds(*session, distantFuture()) : 0;
  std::optional<Date> stopAt;
  if (session && rules.end().isStop()) {
    stopAt = session->start + Seconds(allBreaks + static_cast<double>(rules.end().minutes() * 60));
  }
  const Date until = stopAt ? earlier(*stopAt, cap) : cap;
  const Date now = trusted_.trustedNow();
  // Time on breaks shifts every later switch.
  const Date origin = session ? session->start + Seconds(allBreaks) : *start;
  const std::vector<Switch> switches = rules.switches(origin, now, until, kMostSwitches);
  const std::optional<Date> endAt = session ? rules.endToPlan(*session, now) : std::nullopt;
  const std::optional<Date> breakEnd = session ? rules.breakEndToPlan(*session, now) : std::nullopt;
  const std::optional<Date> asked = MealTable::tableAskAt(defaults_.snapshot());
  const bool tableAsk = asked && *asked > now;
  const double askAfter = tableAsk ? fireAfter(now, *asked) : 0;

  const auto n = static_cast<std::int64_t>(switches.size()) + (endAt ? 1 : 0) + (breakEnd ? 1 : 0) + (tableAsk ? 1 : 0);
  Meldingen::makeRoom(*center, n, lockSignalIds());

  if (tableAsk) {
    onCenter(*center, [](NotificationCenter& c) { c.removeDelivered({kTableId}); });
    add(*center, {kTableId, L10n::text("tableAskTitle", "Nog aan tafel?"), kTableCategory, askAfter});
  }
  if (breakEnd) {
    add(*center, {kBreakId, L10n::text("signalBreakOver", "Pauze voorbij, weer op slot"), {}, fireAfter(now, *breakEnd)});
  }
  const auto unchanged = [this, start] { return defaults_.flag(keys::active) && running_.start() == start; };
  for (std::size_t i = 0; i < switches.size(); ++i) {
    if (!unchanged()) break;
    add(*center, {signalIds()[i], rules.title(switches[i], course), {}, fireAfter(now, switches[i].at)});
  }
  if (endAt) {
    if (const std::optional<Session> s = running_.session()) {
      std::optional<std::string> title;
      if (s->table) {
        title = L10n::text("signalTableDone", "Smakelijk gegeten");
      } else if (rules.end().isStop()) {
        const Date focusFrom = s->start + Seconds(rules.breakSeconds(*s, *endAt));
        const auto minutes = static_cast<std::int64_t>(std::round(rules.focusSeconds(focusFrom, *endAt) / 60));
        title = L10n::f("signalFocusDone", "Focus klaar · %ld min", {minutes});
      } else if (!routineLock(*endAt)) {
        title = L10n::text("signalAppsFree", "Apps weer vrij");
      }
      if (title) add(*center, {kEndId, *title, {}, fireAfter(now, *endAt)});
    }
  }

  if (unchanged()) {
    Meldingen::makeRoom(*center, 0, {});
  } else {
    // The session ended or was replaced meanwhile: nothing of it may stay.
    removePending(*center, lockSignalIds());
  }
}

}  // namespace vamsu::lock
