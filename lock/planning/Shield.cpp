// The shield: what the engine's stores block, and the two flags with it.
#include <QJsonDocument>
#include <QJsonObject>

#include "lock/core/Selection.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/ZuveziPlanning.h"

namespace vamsu::lock {

namespace {

// Above this many apps (or sites) that part is left unshielded.
constexpr std::size_t kShieldLimit = 50;

// Reads the text under "id" from a stored JSON object. Missing data, broken JSON, an array or an
// id that is not text all give none; Qt returns an empty object for a document that is none, so
// looking up the id before the check does no harm.
std::optional<std::string> storedId(const std::optional<QByteArray>& data) {
  if (!data) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(*data);
  const QJsonValue id = doc.object().value(QStringLiteral("id"));
  if (!doc.isObject() || !id.isString()) return std::nullopt;
  return id.toString().toStdString();
}

}  // namespace

// The token `fill` keeps out of the shield, so that the app which lifts the lock is not blocked by
// it.
std::optional<ApplicationToken> ZuveziPlanning::selfToken() const {
  if (auto id = storedId(defaults_.get(keys::ownApp))) return ApplicationToken{std::move(*id)};
  return std::nullopt;
}

// The fallback for `selfToken`: `fill` asks for it when no app token is stored.
std::optional<ActivityCategoryToken> ZuveziPlanning::selfCategory() const {
  if (auto id = storedId(defaults_.get(keys::ownCategory))) return ActivityCategoryToken{std::move(*id)};
  return std::nullopt;
}

// The reference is to the store itself, which `settings` owns. As an unknown name makes a store,
// `clear` on such a name leaves an empty one behind.
ManagedSettingsStore& ZuveziPlanning::named(std::string_view name) {
  for (const auto& held : settings.all()) {
    if (held->name.rawValue == name) return *held;
  }
  return settings.make({std::string(name)});
}

void ZuveziPlanning::fill(std::string_view name, const FamilyActivitySelection& selection) {
  fill(named(name), selection);
}

// Also resets the removal and date flags, which `fill` neither sets nor clears.
void ZuveziPlanning::clear(std::string_view name) {
  ManagedSettingsStore& target = named(name);
  clearShield(target);
  target.application.denyAppRemoval.reset();
  target.dateAndTime.requireAutomaticDateAndTime.reset();
}

// Leaves the removal and date flags alone, since `shield` decides on them apart: a locked session
// can keep the date flag while its apps are free.
void ZuveziPlanning::clearShield(ManagedSettingsStore& target) {
  target.shield.setApplications(std::nullopt);
  target.shield.setApplicationCategories(std::nullopt);
  target.shield.setWebDomains(std::nullopt);
  target.shield.setWebDomainCategories(std::nullopt);
}

void ZuveziPlanning::shield(bool session, bool routine) {
  // The older stores are emptied on every call, whichever way it goes, so that nothing they still
  // hold blocks beside the session's store.
  for (ManagedSettingsStore* old : oldStores) {
    clearShield(*old);
    old->application.denyAppRemoval.reset();
    old->dateAndTime.requireAutomaticDateAndTime.reset();
  }
  if (session || routine) {
    FamilyActivitySelection selection = Selection::selection(defaults_);
    // A routine alone does not block removing apps: that takes a session and the preference. The
    // other branch resets the flag, as an earlier session may have left it set.
    if (session && defaults_.flag(keys::blockRemoval)) {
      store.application.denyAppRemoval = true;
    } else {
      store.application.denyAppRemoval.reset();
    }
    store.dateAndTime.requireAutomaticDateAndTime = true;
    // Works on a copy, so the stored selection stays whole. With 50 apps all are shielded, with 51
    // none by themselves, though the chosen categories still apply.
    if (selection.applicationTokens.size() > kShieldLimit) selection.applicationTokens.clear();
    if (selection.webDomainTokens.size() > kShieldLimit) selection.webDomainTokens.clear();
    fill(store, selection);
    return;
  }
  clearShield(store);
  store.application.denyAppRemoval.reset();
  // A stored session counts only while the lock is active.
  const std::optional<Session> running = defaults_.flag(keys::active) ? running_.session() : std::nullopt;
  if (running && running->locked()) {
    // A locked session whose apps are free for now.
    store.dateAndTime.requireAutomaticDateAndTime = true;
  } else {
    store.dateAndTime.requireAutomaticDateAndTime.reset();
  }
}

void ZuveziPlanning::fill(ManagedSettingsStore& target, const FamilyActivitySelection& selection) {
  std::set<ApplicationToken> apps = selection.applicationTokens;
  std::set<ActivityCategoryToken> categories = selection.categoryTokens;
  const std::optional<ApplicationToken> self = selfToken();
  // With the own app known, it is taken from the list and excepted from the categories. With just
  // its category known, that whole category is left out for apps, as there is no token to except.
  if (self) {
    apps.erase(*self);
  } else if (const std::optional<ActivityCategoryToken> own = selfCategory()) {
    categories.erase(*own);
  }
  std::set<ApplicationToken> except;
  if (self) except.insert(*self);

  auto& shield = target.shield;
  // An empty set becomes none, so choosing nothing but the own app sets no app shield at all.
  shield.setApplications(apps.empty() ? std::nullopt : std::optional(std::move(apps)));
  shield.setApplicationCategories(
      categories.empty() ? std::nullopt
                         : std::optional(ShieldPolicy<ApplicationToken>::specific(std::move(categories), except)));
  shield.setWebDomains(selection.webDomainTokens.empty() ? std::nullopt : std::optional(selection.webDomainTokens));
  // Uses the selection's categories as chosen, with the own one still in, because leaving it out
  // serves the app and not websites.
  shield.setWebDomainCategories(
      selection.categoryTokens.empty()
          ? std::nullopt
          : std::optional(ShieldPolicy<WebDomainToken>::specific(selection.categoryTokens)));
}

// Counts what the session's own store blocks, not what was selected, so parts dropped over the
// limit show up as 0.
Shielded ZuveziPlanning::shielded() {
  const auto& shield = store.shield;
  Shielded counts;
  counts.apps = shield.applications() ? static_cast<std::int64_t>(shield.applications()->size()) : 0;
  // Apps and websites carry the same categories, so they are counted once: three chosen give 3,
  // not 6. The website side is read when the app side has none, as when the own category was the
  // only one chosen.
  if (const auto* specific = shield.applicationCategories() ? shield.applicationCategories()->asSpecific() : nullptr) {
    counts.categories = static_cast<std::int64_t>(specific->categories.size());
  } else if (const auto* web =
                 shield.webDomainCategories() ? shield.webDomainCategories()->asSpecific() : nullptr) {
    counts.categories = static_cast<std::int64_t>(web->categories.size());
  }
  counts.sites = shield.webDomains() ? static_cast<std::int64_t>(shield.webDomains()->size()) : 0;
  return counts;
}

}  // namespace vamsu::lock
