#pragma once

#include <compare>
#include <string>

namespace vamsu::lock {

// The tokens a selection of things to lock is made of. Each is one text and
// equal to another of its kind exactly when the text is equal.

// An app, by its identifier.
struct ApplicationToken {
  std::string id;
  auto operator<=>(const ApplicationToken&) const = default;
};

// A category of apps. The pickers on this platform never make one, but one
// stored by another device stays in the selection.
struct ActivityCategoryToken {
  std::string id;
  auto operator<=>(const ActivityCategoryToken&) const = default;
};

// A website, by its domain: lower case, without scheme, path or "www".
struct WebDomainToken {
  std::string domain;
  auto operator<=>(const WebDomainToken&) const = default;
};

// The identifying text, by which `mergeShield` orders the tokens it takes.
inline const std::string& tokenText(const ApplicationToken& token) { return token.id; }
inline const std::string& tokenText(const ActivityCategoryToken& token) { return token.id; }
inline const std::string& tokenText(const WebDomainToken& token) { return token.domain; }

}  // namespace vamsu::lock
