// The selection of apps, categories and websites to lock.
#include "lock/core/Selection.h"

#include "lock/core/PlanningLink.h"
#include "lock/core/SessionStore.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/rules/MergeShield.h"

namespace vamsu::lock {
namespace {

// The first two are refusals and leave the stored selection alone; the third comes after the
// choice was stored.
constexpr const char* tooManyApps = "teveelApps";
constexpr const char* tooManySites = "teveelSites";
constexpr const char* added = "toevoegen";

// Exactly the limit is allowed and categories have none. With both lists too long only the apps
// are named.
std::optional<std::string> overLimit(const FamilyActivitySelection& selection) {
  if (selection.applicationTokens.size() > shieldLimit) return tooManyApps;
  if (selection.webDomainTokens.size() > shieldLimit) return tooManySites;
  return std::nullopt;
}

}  // namespace

Selection::Selection(ZuveziDefaults& defaults, PlanningLink& planning) : defaults_(defaults), planning_(planning) {}

FamilyActivitySelection Selection::selection() { return selection(defaults_); }

FamilyActivitySelection Selection::selection(ZuveziDefaults& defaults) {
  if (const std::optional<QByteArray> data = defaults.get(keys::selection)) {
    // Data that cannot be read, or that holds an empty selection, is passed over and the older
    // selections get their turn.
    if (auto stored = FamilyActivitySelection::fromJson(*data); stored && !stored->empty()) return *stored;
  }
  // This read can write: a pending merge is carried out and stored here, so the next read finds
  // its result under the key above.
  if (auto adopted = adoptPointSelections(defaults)) return *adopted;
  return {};
}

bool Selection::setSelection(const FamilyActivitySelection& selection) {
  return defaults_.set(keys::selection, selection.toJson());
}

bool Selection::hasSelection() { return !selection().empty(); }

bool Selection::canShield() {
  const FamilyActivitySelection s = selection();
  return !s.empty() && !overLimit(s);
}

std::optional<FamilyActivitySelection> Selection::adoptPointSelections() { return adoptPointSelections(defaults_); }

std::optional<FamilyActivitySelection> Selection::adoptPointSelections(ZuveziDefaults& defaults) {
  const std::optional<PrefValue> merged = defaults.value(keys::pointSelectionsMerged.name);
  const bool* done = merged ? merged->get<bool>() : nullptr;
  // Only a stored false asks for the merge. A missing flag, or one that is not a bool, counts as
  // nothing to do.
  if (!done || *done) return std::nullopt;

  // Code by code in text order, so the same stored selections always merge
  // to the same one. A value that is not data makes the whole table unusable.
  const PrefMap table = defaults.map(keys::pointSelections);
  bool usable = true;
  for (const auto& [code, data] : table) usable = usable && data.is<QByteArray>();

  FamilyActivitySelection joined;
  if (usable) {
    for (const auto& [code, data] : table) {
      const std::optional<FamilyActivitySelection> one = FamilyActivitySelection::fromJson(*data.get<QByteArray>());
      // Data that does not parse costs only its own entry, unlike a value of the wrong type, which
      // drops the whole table.
      if (!one) continue;
      joined.categoryTokens.insert(one->categoryTokens.begin(), one->categoryTokens.end());
      // The limits are tested per entry and per kind: one with 60 apps and 3 websites still adds
      // its categories and websites, but no apps.
      if (one->applicationTokens.size() <= shieldLimit) {
        joined.applicationTokens = mergeShield(joined.applicationTokens, one->applicationTokens);
      }
      if (one->webDomainTokens.size() <= shieldLimit) {
        joined.webDomainTokens = mergeShield(joined.webDomainTokens, one->webDomainTokens);
      }
    }
  }

  ZuveziDefaults::Changes c;
  // The flag is set even when nothing was joined, so the merge is not tried again. It shares one
  // write with the selection, so it cannot be stored without the result.
  c.set(keys::pointSelectionsMerged, true);
  if (!joined.empty()) c.set(keys::selection, joined.toJson());
  defaults.commit(std::move(c));
  if (joined.empty()) return std::nullopt;
  return joined;
}

std::optional<std::string> Selection::choose(const FamilyActivitySelection& chosen, Date now) {
  if (auto refusal = overLimit(chosen)) return refusal;

  // Session and rules come from one snapshot, so they belong to the same stored state.
  const SessionStore::Snapshot stored = defaults_.snapshot();
  const std::optional<Session> running = SessionStore::session(stored);
  const ZuveziRules r = SessionStore::rules(stored);
  const Choosing how = r.choosing(running, planning_.routineLock(now), now);
  if (how == Choosing::free) {
    setSelection(chosen);
    return std::nullopt;
  }

  // While a lock holds the selection only grows. A stored set over the limit
  // is not carried along: it could never be shielded anyway.
  FamilyActivitySelection joined = selection();
  // Left in, 60 stored apps would push every union over the limit and have each addition refused.
  if (joined.applicationTokens.size() > shieldLimit) joined.applicationTokens.clear();
  if (joined.webDomainTokens.size() > shieldLimit) joined.webDomainTokens.clear();
  joined.applicationTokens.insert(chosen.applicationTokens.begin(), chosen.applicationTokens.end());
  joined.categoryTokens.insert(chosen.categoryTokens.begin(), chosen.categoryTokens.end());
  joined.webDomainTokens.insert(chosen.webDomainTokens.begin(), chosen.webDomainTokens.end());
  // Two sets within the limit can exceed it together: 30 stored and 30 other apps make 60. The
  // refusal comes before the write, so the old selection stays.
  if (auto refusal = overLimit(joined)) return refusal;

  setSelection(joined);
  // No routine lock is passed to shieldWanted, so the bool speaks for the session alone. The
  // selection is stored first, because settle is not handed it.
  if (how == Choosing::addAndShield) planning_.settle(r.shieldWanted(running, std::nullopt, now), now);
  // Stored A with A and B chosen gives just the choice, so there is nothing to tell. Stored A and
  // C gives A, B and C, and the answer says that items were kept.
  if (joined == chosen) return std::nullopt;
  return added;
}

}  // namespace vamsu::lock
