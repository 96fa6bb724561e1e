#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QLocale;

namespace vamsu {
class PreferenceStore;
}

namespace vamsu::lock {

// One argument of a lock text: a count or a text.
using TextArgument = std::variant<std::int64_t, std::string>;

// The lock's own texts: its notification titles, the switch titles and the
// names of the touchpoint kinds. Each is looked up by key in the chosen
// language's "Localizable" table (a resource of the lock core), with the
// Dutch text given at the call as the default.
struct L10n {
  // The languages the lock speaks, and the one it falls back to.
  static constexpr std::string_view languages[] = {"nl", "en", "fr", "de"};
  static constexpr std::string_view fallback = "en";

  // The first supported language among the tags ("fr-BE", "NL_be"), else
  // the fallback.
  static std::string choose(const std::vector<std::string>& tags);
  // Chooses among the preferred languages and keeps the choice under
  // "vamsu.taal" in the group preferences when they are given.
  static std::string decide(const std::vector<std::string>& preferred, PreferenceStore* group);

  // The language of this process: chosen on first use, from any thread,
  // among the system's user-interface languages, and then fixed.
  static const std::string& language();
  static const QLocale& locale();

  // The entry for the key in the language's table, or the default.
  static std::string text(std::string_view key, std::string_view defaultText);
  // The same, with the arguments filled in.
  static std::string f(std::string_view key, std::string_view defaultText, const std::vector<TextArgument>& arguments);
  // The entry of one language's table; none when the table lacks the key.
  static std::optional<std::string> entry(std::string_view language, std::string_view key);
};

// Fills printf-style placeholders: %ld (and %d, %lld) for counts, %@ for
// texts, %1$ld / %2$@ to pick an argument by position, %% for a percent sign.
// A placeholder without an argument becomes nothing; an unknown one is kept.
std::string formatText(std::string_view pattern, const std::vector<TextArgument>& arguments);

}  // namespace vamsu::lock
