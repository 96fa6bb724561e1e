#pragma once

#include <QString>

#include <optional>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// The kind of a touchpoint, which chooses the words used for it.
class TikpuntPiece {
 public:
  enum Kind { Blok, Pas, Sleutelhanger };

  constexpr TikpuntPiece(Kind kind) : kind_(kind) {}  // NOLINT: implicit on purpose

  // The kind whose name ("blok", "pas", "sleutelhanger") the value is,
  // exactly; none for any other value, null and values that are no text.
  static std::optional<TikpuntPiece> parse(const Json& value);

  Kind kind() const { return kind_; }
  QString name() const;

  bool operator==(const TikpuntPiece&) const = default;

 private:
  Kind kind_;
};

// How the emergency stop names a touchpoint of a kind: "deze tikpas", or
// "dit tikpunt" when the kind is not known; in the current language.
QString pointPhrase(std::optional<TikpuntPiece> piece);

}  // namespace vamsu::app
