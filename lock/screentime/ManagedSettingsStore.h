#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lock/screentime/ShieldPolicy.h"
#include "lock/screentime/Tokens.h"

namespace vamsu::lock {

class ManagedSettings;

// One named set of settings: what it shields and two flags that nothing on
// this platform acts on. Stores are made by their `ManagedSettings` and live
// as long as it does.
class ManagedSettingsStore {
 public:
  struct Name {
    std::string rawValue;
    bool operator==(const Name&) const = default;
  };

  // What the store blocks. Every assignment of a field reports the store's
  // change, also one that assigns the value already held.
  class Shield {
   public:
    using Applications = std::optional<std::set<ApplicationToken>>;
    using ApplicationCategories = std::optional<ShieldPolicy<ApplicationToken>>;
    using WebDomains = std::optional<std::set<WebDomainToken>>;
    using WebDomainCategories = std::optional<ShieldPolicy<WebDomainToken>>;

    const Applications& applications() const { return applications_; }
    const ApplicationCategories& applicationCategories() const { return applicationCategories_; }
    const WebDomains& webDomains() const { return webDomains_; }
    const WebDomainCategories& webDomainCategories() const { return webDomainCategories_; }

    void setApplications(Applications value);
    void setApplicationCategories(ApplicationCategories value);
    void setWebDomains(WebDomains value);
    void setWebDomainCategories(WebDomainCategories value);

   private:
    friend class ManagedSettingsStore;
    explicit Shield(ManagedSettingsStore& owner) : owner_(owner) {}
    void report();

    ManagedSettingsStore& owner_;
    Applications applications_;
    ApplicationCategories applicationCategories_;
    WebDomains webDomains_;
    WebDomainCategories webDomainCategories_;
  };

  struct Application {
    std::optional<bool> denyAppRemoval;
  };
  struct DateAndTime {
    std::optional<bool> requireAutomaticDateAndTime;
  };

  ManagedSettingsStore(const ManagedSettingsStore&) = delete;
  ManagedSettingsStore& operator=(const ManagedSettingsStore&) = delete;

  const Name name;
  Shield shield;
  Application application;
  DateAndTime dateAndTime;

 private:
  friend class ManagedSettings;
  ManagedSettingsStore(ManagedSettings& owner, Name name) : name(std::move(name)), shield(*this), owner_(owner) {}

  ManagedSettings& owner_;
};

// The settings stores of one engine, in the order they were made, and the
// callback told of every shield change of any of them. A test that restarts
// makes a new one.
class ManagedSettings {
 public:
  ManagedSettings() = default;
  ManagedSettings(const ManagedSettings&) = delete;
  ManagedSettings& operator=(const ManagedSettings&) = delete;

  // Makes a store and keeps it for as long as this object lives.
  ManagedSettingsStore& make(ManagedSettingsStore::Name name);

  const std::vector<std::unique_ptr<ManagedSettingsStore>>& all() const { return all_; }

  // Told, on the assigning thread and within the assignment, with the store
  // whose shield changed.
  std::function<void(ManagedSettingsStore&)> onChange;

 private:
  std::vector<std::unique_ptr<ManagedSettingsStore>> all_;
};

// There is no screen-time permission to ask for on this platform: the one
// centre exists so that the lock core can bring it up where another platform
// asks, and it grants everything.
class AuthorizationCenter {
 public:
  static AuthorizationCenter& shared();

 private:
  AuthorizationCenter() = default;
};

}  // namespace vamsu::lock
