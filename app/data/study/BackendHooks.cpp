/*
 * Serves these services from the same tables and write path as the row operations: lookups read
 * the memory copy at once, changes queue through `serial` and go through `apply`. An edit can only
 * return a study or nothing, so where a caller needs a finer result it travels in a shared value,
 * read once `apply` is done. An edit may run again on a newer study, and then the last run's
 * result counts.
 */
#include "app/data/study/LocalBackend.h"

#include <algorithm>

#include "app/data/study/StudyFile.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"

// The hooks of services this platform never starts: the folder link, the
// assistant mailbox and the timetable import.
namespace vamsu::app {

Future<Done> LocalBackend::startHere(const QString&) {
  // Without a folder link there is nothing to take over.
  return serial<Done>([] { return done(); });
}

std::optional<Study> LocalBackend::postbusStudy() const {
  if (readError_ || moving_) return std::nullopt;
  return forPostbus(tables_);
}

// A trial run on the memory copy: the changed tables are dropped, so a later `applyPostbusOp` may
// end differently on a newer study.
OpOutcome LocalBackend::postbusOpOutcome(const PostbusOpApply& op) const {
  try {
    return op(tables_).outcome;
  } catch (...) {
    return OpOutcome::skipped;
  }
}

Future<OpOutcome> LocalBackend::applyPostbusOp(PostbusOpApply op) {
  return serial<OpOutcome>([this, op = std::move(op)] {
    auto result = std::make_shared<OpResult>();
    return apply([op, result](const Study& base) -> std::optional<StudyEdit> {
             try {
               *result = op(base);
             } catch (...) {
               *result = OpResult{};
             }
             if (!result->tables) return std::nullopt;
             return StudyEdit{0, *result->tables};
           })
        .then(this, [this, result](bool) {
          // Depends on the operation's own outcome, not on whether a study was written.
          if (result->outcome == OpOutcome::applied) {
            std::vector<std::string> names;
            if (result->table) names.push_back(*result->table);
            names.push_back("activity");
            announce(names);
          }
          return result->outcome;
        });
  });
}

std::optional<PostbusIdentity> LocalBackend::postbusIdentity(const std::string& address) const {
  return PostbusIdentity::of(tables_, address);
}

Future<bool> LocalBackend::savePostbusIdentity(const PostbusIdentity& identity, const std::string& previousSecret) {
  return serial<bool>([this, identity, previousSecret] {
    auto refused = std::make_shared<bool>(false);
    return apply([identity, previousSecret, refused](const Study& base) -> std::optional<StudyEdit> {
             const auto stored = PostbusIdentity::of(base, identity.url);
             // Another secret is replaced only when the caller names it: with "a" stored, saving
             // "b" needs `previousSecret` to be "a", while saving "a" again passes.
             if (stored && stored->secret != identity.secret && stored->secret != previousSecret) {
               *refused = true;
               return std::nullopt;
             }
             const std::size_t before = base.rows("postbus").size();
             Study next = base;
             next.put("postbus", Rows{makeRow(identity.toRow())});
             // The table ends with one row, so three rows before count as two removed, and one or
             // none as zero.
             return StudyEdit{before > 1 ? before - 1 : 0, std::move(next)};
           })
        .then([refused](bool) { return !*refused; });
  });
}

Future<Done> LocalBackend::removePostbusIdentity(const std::string& secret) {
  return serial<Done>([this, secret] {
    return apply([secret](const Study& base) -> std::optional<StudyEdit> {
             const Rows& rows = base.rows("postbus");
             const bool holds = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
               const Cell stored = (*r)["secret"];
               return stored.isText() && stored.text() == secret;
             });
             // Without a matching row the table stays and the call still succeeds; with one, the
             // whole table goes, so all its rows count as removed.
             if (!holds) return std::nullopt;
             Study next = base;
             next.removeTable("postbus");
             return StudyEdit{rows.size(), std::move(next)};
           })
        .then([](bool) { return Done{}; });
  });
}

Future<bool> LocalBackend::syncRooster(RoosterMerge merge) {
  return serial<bool>([this, merge = std::move(merge)] {
    return apply([this, merge](const Study& base) {
             // The merge is handed the base, the time and an id maker, so a repeated run works
             // with current ones.
             return merge(base, services_.clock->nowMicros(), [this] { return newId(); });
           })
        .then(this, [this](bool wrote) {
          if (wrote) {
            announce({"events"});
            announceWritten({"events"});
          }
          return wrote;
        });
  });
}


}  // namespace vamsu::app
