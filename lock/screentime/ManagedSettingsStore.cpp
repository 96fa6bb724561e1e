/*
 * Stores what each settings store shields and passes every assignment on to one shared callback. A
 * setter saves its value first and then calls report, so the callback already reads the new state
 * from the store it is given.
 */
#include "lock/screentime/ManagedSettingsStore.h"

namespace vamsu::lock {

void ManagedSettingsStore::Shield::setApplications(Applications value) {
  applications_ = std::move(value);
  report();
}

void ManagedSettingsStore::Shield::setApplicationCategories(ApplicationCategories value) {
  applicationCategories_ = std::move(value);
  report();
}

void ManagedSettingsStore::Shield::setWebDomains(WebDomains value) {
  webDomains_ = std::move(value);
  report();
}

void ManagedSettingsStore::Shield::setWebDomainCategories(WebDomainCategories value) {
  webDomainCategories_ = std::move(value);
  report();
}

void ManagedSettingsStore::Shield::report() {
  // Copied first: the callback may replace itself.
  if (auto onChange = owner_.owner_.onChange) onChange(owner_);
}

ManagedSettingsStore& ManagedSettings::make(ManagedSettingsStore::Name name) {
  // The constructor is private, so std::make_unique could not call it. Holding pointers keeps
  // returned references valid when the vector grows.
  all_.push_back(std::unique_ptr<ManagedSettingsStore>(new ManagedSettingsStore(*this, std::move(name))));
  return *all_.back();
}

AuthorizationCenter& AuthorizationCenter::shared() {
  static AuthorizationCenter center;
  return center;
}

}  // namespace vamsu::lock
