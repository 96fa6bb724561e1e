/*
 * Turns one pushed map into the state the floating panel paints from. update overwrites the fields
 * in place and emits changed once at the end, so a listener reads the finished state and not a
 * half-applied one. The clock, the course and the theme colours survive a map that leaves them
 * out; the other fields it reads fall back to zero, empty, false or no colour. arc and label are
 * worked out from those fields at each call.
 */
#include "host/panel/FloatingFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/json/Json.h"

namespace vamsu::host {
namespace {

const Json* member(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

bool flag(const Json& map, const char* key) {
  const Json* v = member(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

// An integer keeps its low 32 bits, so a negative signed value counts by its bit pattern:
// -16777216 is 0xFF000000 and gives black. A fractional number is range-checked first, because
// casting one that does not fit would be undefined. The zero test looks at the whole number, so
// black needs a non-zero alpha byte.
std::optional<QColor> FloatingFocus::colorOf(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  std::uint32_t n = 0;
  if (value.is_number_unsigned()) {
    n = static_cast<std::uint32_t>(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    n = static_cast<std::uint32_t>(value.get<std::int64_t>());
  } else {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d < 0 || d > 4294967295.0) return std::nullopt;
    n = static_cast<std::uint32_t>(d);
  }
  if (n == 0) return std::nullopt;
  return QColor::fromRgb((n >> 16) & 255, (n >> 8) & 255, n & 255);
}

void FloatingFocus::update(const Json& map) {
  if (const Json* v = member(map, "klok"); v && v->is_string()) {
    clock = QString::fromStdString(v->get<std::string>());
  }
  if (const Json* v = member(map, "vak"); v && v->is_string()) {
    course = QString::fromStdString(v->get<std::string>());
  }
  const Json* colourNumber = member(map, "kleur");
  color = colourNumber ? colorOf(*colourNumber) : std::nullopt;
  if (const Json* colours = member(map, "kleuren"); colours && colours->is_object()) {
    const std::pair<const char*, QColor*> themed[] = {
        {"vlak", &card},  {"tekst", &text},  {"zacht", &faint},    {"lijn", &edge},
        {"spoor", &track}, {"knop", &accent}, {"opKnop", &onAccent},
    };
    for (const auto& [key, field] : themed) {
      if (const Json* v = member(*colours, key)) {
        // An entry that is no colour leaves the earlier theme colour in place.
        if (auto c = colorOf(*v)) *field = *c;
      }
    }
  }
  const Json* share = member(map, "voortgang");
  progress = share && share->is_number() ? share->get<double>() : 0.0;
  paused = flag(map, "pauze");
  const Json* status = member(map, "regel");
  line = status && status->is_string() ? QString::fromStdString(status->get<std::string>())
                                       : QString();
  elsewhere = flag(map, "elders");
  running = flag(map, "loopt");
  canStart = flag(map, "kanStart");
  canStop = flag(map, "kanStop");
  emit changed();
}

double FloatingFocus::arc() const {
  // NaN would pass through clamp unchanged, so it becomes 0 here.
  if (!running || !std::isfinite(progress)) return 0;
  return std::clamp(progress, 0.0, 1.0);
}

QString FloatingFocus::label() const {
  // A pause wins over the status line, and an empty status line falls through to the course.
  if (paused) return QStringLiteral("Pauze");
  if (elsewhere && !line.isEmpty()) return line;
  return course;
}

}  // namespace vamsu::host
