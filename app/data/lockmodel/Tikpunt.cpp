/*
 * Ties each touchpoint kind to its name in the lock core's data and to its words on screen. Names
 * and kinds are linked by position alone: `parse` turns an index into a `Kind` and `name` does the
 * reverse, so both lists must change together.
 */
#include "app/data/lockmodel/Tikpunt.h"

#include <array>
#include <string>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

// In declaration order: the first that matches wins.
constexpr std::array<const char*, 3> kNames = {"blok", "pas", "sleutelhanger"};

}  // namespace

// The type is checked first because `get_ref` throws when the value is not a string.
std::optional<TikpuntPiece> TikpuntPiece::parse(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& name = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return TikpuntPiece(static_cast<Kind>(i));
  }
  return std::nullopt;
}

QString TikpuntPiece::name() const { return QString::fromLatin1(kNames[kind_]); }

QString pointPhrase(std::optional<TikpuntPiece> piece) {
  if (!piece) return tr4("dit tikpunt", "this touchpoint", "cette balise", "dieser Tipp-Punkt");
  switch (piece->kind()) {
    case TikpuntPiece::Blok:
      return tr4("dit tikblok", "this touch block", "ce bloc à badger", "dieser Tipp-Block");
    case TikpuntPiece::Pas:
      return tr4("deze tikpas", "this touch card", "cette carte à badger", "diese Tipp-Karte");
    case TikpuntPiece::Sleutelhanger:
      return tr4("deze tiksleutelhanger", "this touch keyring", "ce porte-clés à badger",
                 "dieser Tipp-Anhänger");
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace vamsu::app
