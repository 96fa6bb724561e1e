/*
 * Lets outside services read the held study and change it through the same queue and commit path
 * as the app's own edits. A change waits in the queue, then hands StudyCommits::apply an action
 * that returns an edit, or nothing to leave the file alone. Since apply reports only whether it
 * wrote, shared flags and results carry the finer answer out of the action.
 */
#include "app/data/study/backend/ServiceCommits.h"

#include <algorithm>
#include <memory>

#include "app/data/study/StudyFile.h"
#include "app/data/study/backend/CommitQueue.h"
#include "app/data/study/backend/HeldStudy.h"
#include "app/data/study/backend/StudyCommits.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

ServiceCommits::ServiceCommits(HeldStudy& held, StudyCommits& commits, CommitQueue& queue, Clock& clock)
    : held_(held), commits_(commits), queue_(queue), clock_(clock) {}

std::optional<Study> ServiceCommits::postbusStudy() const {
  // After a failed read or during a move, the tables in memory may not match the current storage,
  // so none are handed out.
  if (held_.readError() || held_.moving()) return std::nullopt;
  return forPostbus(held_.tables());
}

OpOutcome ServiceCommits::postbusOpOutcome(const PostbusOpApply& op) const {
  try {
    // A dry run on the memory copy: the edited tables are dropped and only the outcome is kept.
    return op(held_.tables()).outcome;
  } catch (...) {
    return OpOutcome::skipped;
  }
}

Future<OpOutcome> ServiceCommits::applyPostbusOp(PostbusOpApply op) {
  return queue_.serial<OpOutcome>([this, op = std::move(op)] {
    // The action runs again on a fresh study when another writer came first, so the result is
    // overwritten and the last run counts.
    auto result = std::make_shared<OpResult>();
    return commits_.apply([op, result](const Study& base) -> std::optional<StudyEdit> {
             try {
               *result = op(base);
             } catch (...) {
               *result = OpResult{};
             }
             // Nothing is written, yet the outcome the operation gave still reaches the caller.
             if (!result->tables) return std::nullopt;
             return StudyEdit{0, *result->tables};
           })
        .then(this, [this, result](bool) {
          // A commit made from the memory copy announces nothing itself, so the changed tables are
          // named here.
          if (result->outcome == OpOutcome::applied) {
            std::vector<std::string> names;
            if (result->table) names.push_back(*result->table);
            names.push_back("activity");
            held_.announce(names);
          }
          return result->outcome;
        });
  });
}

std::optional<PostbusIdentity> ServiceCommits::postbusIdentity(const std::string& address) const {
  return PostbusIdentity::of(held_.tables(), address);
}

Future<bool> ServiceCommits::savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret) {
  return queue_.serial<bool>([this, identity, previousSecret] {
    auto refused = std::make_shared<bool>(false);
    return commits_.apply([identity, previousSecret, refused](const Study& base) -> std::optional<StudyEdit> {
             const auto stored = PostbusIdentity::of(base, identity.url);
             // With "A" stored, saving "B" passes if the caller names "A" as previous; if "C" is
             // stored by then, it is refused and the caller gets false.
             if (stored && stored->secret != identity.secret && stored->secret != previousSecret) {
               *refused = true;
               return std::nullopt;
             }
             const std::size_t before = base.rows("postbus").size();
             Study next = base;
             next.put("postbus", Rows{makeRow(identity.toRow())});
             // One row replaces the table, and the loss guard is told how many go: 3 rows before
             // gives 2, while 0 or 1 gives 0.
             return StudyEdit{before > 1 ? before - 1 : 0, std::move(next)};
           })
        .then([refused](bool) { return !*refused; });
  });
}

Future<Done> ServiceCommits::removePostbusIdentity(const std::string& secret) {
  return queue_.serial<Done>([this, secret] {
    return commits_.apply([secret](const Study& base) -> std::optional<StudyEdit> {
             const Rows& rows = base.rows("postbus");
             const bool holds = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
               const Cell stored = (*r)["secret"];
               return stored.isText() && stored.text() == secret;
             });
             // A row with another secret is left alone, and the call still completes normally.
             if (!holds) return std::nullopt;
             Study next = base;
             next.removeTable("postbus");
             return StudyEdit{rows.size(), std::move(next)};
           })
        .then([](bool) { return Done{}; });
  });
}

Future<bool> ServiceCommits::syncRooster(RoosterMerge merge) {
  return queue_.serial<bool>([this, merge = std::move(merge)] {
    return commits_.apply([this, merge](const Study& base) {
             // Time and ids are taken inside the action, so a repeated try gets new ones.
             return merge(base, clock_.nowMicros(), [this] { return commits_.newId(); });
           })
        .then(this, [this](bool wrote) {
          if (wrote) {
            held_.announce({"events"});
            held_.announceWritten({"events"});
          }
          return wrote;
        });
  });
}
}  // namespace vamsu::app
