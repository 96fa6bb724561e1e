#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vamsu::host {

// The bare domain of an address or of a line the user typed: lower case,
// without scheme, path, port or a leading "www."; none when what is left has
// no full stop or holds a space. "HTTPS://WWW.Example.ORG:8080/a?b" gives
// "example.org"; "about:blank" gives none.
std::optional<std::string> siteDomain(std::string_view text);

}  // namespace vamsu::host
