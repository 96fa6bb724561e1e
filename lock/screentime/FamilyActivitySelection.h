#pragma once

#include <QByteArray>

#include <optional>
#include <set>

#include "lock/screentime/Tokens.h"

namespace vamsu::lock {

// What the user chose to lock: apps, app categories and websites.
struct FamilyActivitySelection {
  std::set<ApplicationToken> applicationTokens;
  std::set<ActivityCategoryToken> categoryTokens;
  std::set<WebDomainToken> webDomainTokens;

  bool empty() const {
    return applicationTokens.empty() && categoryTokens.empty() && webDomainTokens.empty();
  }

  // The stored form: {"applicationTokens": [{"id"}], "categoryTokens":
  // [{"id"}], "webDomainTokens": [{"domain"}]}, all three keys always written.
  // Text that is not valid UTF-8 is written with replacement characters, so
  // encoding never fails.
  QByteArray toJson() const;
  // All three keys are required, and in every token its one key as a text;
  // other keys are ignored. Anything else does not decode at all.
  static std::optional<FamilyActivitySelection> fromJson(const QByteArray& json);

  bool operator==(const FamilyActivitySelection&) const = default;
};

}  // namespace vamsu::lock
