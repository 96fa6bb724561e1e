/*
 * Picks one language for the process and serves texts from that language's JSON table. language()
 * makes the choice once and fixes it; text() looks a key up through entry() and uses the caller's
 * default when the table or the key is missing, and f() passes the result to formatText. The
 * language, the locale and the tables are function-local statics, so each is built on first use
 * and shared by all threads afterwards.
 */
#include "lock/rules/L10n.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cctype>
#include <charconv>
#include <map>

#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::lock {
namespace {

const std::string kLanguageKey = "vamsu.taal";

std::string text(const TextArgument& argument) {
  if (const auto* n = std::get_if<std::int64_t>(&argument)) return std::to_string(*n);
  return std::get<std::string>(argument);
}

}  // namespace

std::string L10n::choose(const std::vector<std::string>& tags) {
  for (const std::string& tag : tags) {
    // The part before the first separator decides: NL_be becomes nl. The order of the tags ranks
    // them, so es followed by fr-BE gives fr.
    const QString first =
        QString::fromStdString(tag).split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts).value(0);
    const std::string code = first.toLower().toStdString();
    for (std::string_view known : languages) {
      if (code == known) return code;
    }
  }
  return std::string(fallback);
}

std::string L10n::decide(const std::vector<std::string>& preferred, PreferenceStore* group) {
  std::string chosen = choose(preferred);
  // Kept for other programs of the app group; this process always goes by
  // the system's languages.
  if (group && group->stringValue(kLanguageKey) != chosen) group->set(kLanguageKey, chosen);
  return chosen;
}

const std::string& L10n::language() {
  static const std::string chosen = [] {
    std::vector<std::string> tags;
    for (const QString& tag : QLocale::system().uiLanguages()) tags.push_back(tag.toStdString());
    const QString file = AppPaths::groupPreferencesFile();
    // Without a preferences file the choice is still made, just not stored.
    if (file.isEmpty()) return decide(tags, nullptr);
    PreferenceStore group(file);
    return decide(tags, &group);
  }();
  return chosen;
}

const QLocale& L10n::locale() {
  static const QLocale chosen(QString::fromStdString(language()));
  return chosen;
}

std::optional<std::string> L10n::entry(std::string_view language, std::string_view key) {
  // Each table is read once, on first use, from any thread.
  static const std::map<std::string, QJsonObject, std::less<>> tables = [] {
    std::map<std::string, QJsonObject, std::less<>> read;
    for (std::string_view code : languages) {
      QFile file(QStringLiteral(":/lock/l10n/%1/Localizable.json").arg(QLatin1String(code.data(), code.size())));
      // A table that cannot be opened is left out, so lookups in that language fall back to the
      // callers' default texts.
      if (!file.open(QIODevice::ReadOnly)) continue;
      read.emplace(std::string(code), QJsonDocument::fromJson(file.readAll()).object());
    }
    return read;
  }();
  const auto table = tables.find(language);
  if (table == tables.end()) return std::nullopt;
  const QJsonValue value = table->second.value(QLatin1String(key.data(), static_cast<qsizetype>(key.size())));
  if (!value.isString()) return std::nullopt;
  return value.toString().toStdString();
}

std::string L10n::text(std::string_view key, std::string_view defaultText) {
  if (std::optional<std::string> found = entry(language(), key)) return *found;
  return std::string(defaultText);
}

std::string L10n::f(std::string_view key, std::string_view defaultText, const std::vector<TextArgument>& arguments) {
  // Counts are written without grouping in every language, so the locale
  // changes nothing in them.
  return formatText(text(key, defaultText), arguments);
}

// Scans once from left to right and appends arguments as they are, so a percent sign inside an
// argument is not expanded. The pattern %2$@: %1$ld with the arguments 3 and A gives A: 3.
std::string formatText(std::string_view pattern, const std::vector<TextArgument>& arguments) {
  std::string out;
  std::size_t nextArgument = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t position = 0;
    std::size_t digitsEnd = j;
    while (digitsEnd < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digitsEnd]))) ++digitsEnd;
    // Digits count only when a dollar sign follows. In %5d none does, so j stays on the 5 and the
    // percent sign is kept as written.
    if (digitsEnd > j && digitsEnd < pattern.size() && pattern[digitsEnd] == '$') {
      // A position too large to read picks no argument.
      if (std::from_chars(pattern.data() + j, pattern.data() + digitsEnd, position).ec != std::errc()) {
        // The index becomes one less than the largest size, beyond any argument list, so nothing
        // is appended.
        position = static_cast<std::size_t>(-1);
      }
      j = digitsEnd + 1;
    }
    while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'q' || pattern[j] == 'z')) ++j;
    if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i' && pattern[j] != '@')) {
      out += c;  // not a placeholder of ours: keep the percent sign as written
      ++i;
      continue;
    }
    // Positions count from 1. A positioned placeholder does not advance nextArgument; position 0
    // is treated as no position.
    const std::size_t index = position > 0 ? position - 1 : nextArgument++;
    if (index < arguments.size()) out += text(arguments[index]);
    i = j + 1;
  }
  return out;
}

}  // namespace vamsu::lock
