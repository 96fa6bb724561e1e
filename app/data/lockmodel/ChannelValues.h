#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "platform/json/Json.h"

// How the lock readers take single values out of the lock core's maps. The
// forgiving forms give the field's default for a missing value, null or a
// value of another kind; the strict forms accept a missing value or null
// but throw ZuveziTypeError for any other kind. No number reaches a cast
// outside its type's range: a number that does not fit counts as not a
// number (forgiving) or as the wrong kind (strict).
namespace vamsu::app::channel_values {

// The value under `key`; nullptr when missing or null.
const Json* at(const Json& map, const char* key);

// The value is the boolean true.
bool isTrue(const Json& map, const char* key);
// Anything but the boolean false.
bool notFalse(const Json& map, const char* key);

// A non-empty string; none for anything else.
std::optional<QString> text(const Json& map, const char* key);
// A number truncated towards zero; none when not a number or beyond an int.
std::optional<int> whole(const Json& value);
std::optional<int> whole(const Json& map, const char* key);
// A number of ms rounded half away from zero as a moment; none when not a
// number or beyond the representable moments.
std::optional<Moment> time(const Json& value);
std::optional<Moment> time(const Json& map, const char* key);

// Strict: a string (empty included), or none when missing or null.
std::optional<QString> stringOrThrow(const Json& map, const char* key);
// Strict: a number truncated towards zero, or none when missing or null.
std::optional<int> wholeOrThrow(const Json& map, const char* key);
// Strict: a number of ms rounded half away from zero, or none when missing
// or null.
std::optional<std::int64_t> millisOrThrow(const Json& map, const char* key);

}  // namespace vamsu::app::channel_values
