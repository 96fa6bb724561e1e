/*
 * Decides how long an operation that finds no target may hold back the rounds and the snapshot.
 * hold() records the operation and asks giveUp() whether its time is over; holdsUploads() later
 * tries the held one against the present study and lets it go once it no longer misses or its time
 * has passed. First-seen moments are saved on change, while the tries and the held operation live
 * in memory only.
 */
#include "app/data/store/postbus/PostbusMissing.h"

#include <algorithm>

#include "app/data/postbus/ApplyOp.h"
#include "app/data/store/postbus/PostbusMemory.h"
#include "app/data/store/postbus/PostbusQuiet.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"

namespace vamsu::app {
namespace {

constexpr const char* kKey = "postbusMist";

}  // namespace

PostbusMissing::PostbusMissing(const LocalBackend& backend, PostbusMemory& memory, Clock& clock)
    : backend_(backend), memory_(memory), clock_(clock) {}

bool PostbusMissing::hold(const PostbusOp& op) {
  // giveUp runs first because it stores the first-seen moment that is looked up just below.
  const bool give = giveUp(op);
  heldOp_ = op;
  const auto first = missing_.find(op.id);
  const auto since = first != missing_.end() ? parseMoment(first->second) : std::nullopt;
  heldSince_ = since.value_or(now());
  if (!give) {
    gaveUpAt_.reset();
    return false;
  }
  gaveUpAt_ = now();
  gaveUpReads_ = backend_.readsChanged();
  return true;
}

// Gives up only on a try at least an hour after the first and at least 180 s after the previous
// one. First seen at 10:00 and tried at 10:57, it is given up at 11:00; had the previous try been
// at 10:59, a try at 11:01 would still hold it.
bool PostbusMissing::giveUp(const PostbusOp& op) {
  const auto previousIt = tries_.find(op.id);
  const std::optional<std::int64_t> previous =
      previousIt != tries_.end() ? std::optional(previousIt->second) : std::nullopt;
  tries_[op.id] = now();
  const auto stored = missing_.find(op.id);
  const auto first = stored != missing_.end() ? parseMoment(stored->second) : std::nullopt;
  if (!first) {
    missing_[op.id] = isoMoment(now());
    save();
    return false;
  }
  // With the tries cleared, an operation older than an hour still gets one more try before it is
  // dropped.
  if (!previous) return false;
  if (now() < *first + postbusMicros(kLimit)) return false;
  return now() >= *previous + postbusMicros(kPause);
}

bool PostbusMissing::holdsUploads() {
  if (!heldOp_) return false;
  const PostbusOp op = *heldOp_;
  const std::int64_t at = now();
  const OpOutcome outcome = backend_.postbusOpOutcome([op, at](const Study& tables) { return applyOp(tables, op, at); });
  if (outcome == OpOutcome::missing && holding()) return true;
  clearBehind();
  return false;
}

bool PostbusMissing::holding() const {
  if (!gaveUpAt_) return !heldSince_ || now() < *heldSince_ + postbusMicros(kLimit);
  // After giving up, the snapshot waits until the backend's read count differs from the one noted
  // then, or for an hour at most.
  if (backend_.readsChanged() != gaveUpReads_) return false;
  return now() < *gaveUpAt_ + postbusMicros(kLimit);
}

void PostbusMissing::clearBehind() {
  heldOp_.reset();
  heldSince_.reset();
  gaveUpAt_.reset();
}

void PostbusMissing::forget(const std::vector<std::string>& ids) {
  bool was = false;
  for (const std::string& id : ids) {
    tries_.erase(id);
    // The erase stands left of the ||, so it runs for every id even when an earlier one was
    // already found.
    was = missing_.erase(id) > 0 || was;
  }
  if (was) save();
}

void PostbusMissing::forgetAbsent(const std::vector<PostbusOp>& asked) {
  // The ids are collected first because forget() erases from the map this loop walks.
  std::vector<std::string> gone;
  for (const auto& entry : missing_) {
    const bool still = std::any_of(asked.begin(), asked.end(), [&](const PostbusOp& op) { return op.id == entry.first; });
    if (!still) gone.push_back(entry.first);
  }
  forget(gone);
}

void PostbusMissing::save() { memory_.rememberTexts(kKey, missing_); }

void PostbusMissing::recall() {
  std::map<std::string, std::string> kept;
  const std::int64_t oldest = now() - postbusMicros(kMemory);
  for (const auto& [id, first] : memory_.texts(kKey)) {
    const auto moment = parseMoment(first);
    if (moment && *moment > oldest) kept[id] = first;
  }
  // Moments noted in this process win over stored ones with the same id.
  for (const auto& [id, first] : missing_) kept[id] = first;
  missing_ = std::move(kept);
}

}  // namespace vamsu::app
