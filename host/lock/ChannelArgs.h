#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/time/Date.h"
#include "platform/json/Json.h"

// How the lock channel reads the values of a call's argument map. A key that
// is absent, or holds a value of another form, reads as no value, and the
// method's own default applies; a reader never fails.
namespace vamsu::host::channel_args {

// The call's arguments as a map; anything else counts as an empty map.
const Json& mapOf(const Json& arguments);

// Whether the key is there at all; a key holding null is present.
bool has(const Json& map, std::string_view key);

// A JSON boolean only.
std::optional<bool> boolean(const Json& map, std::string_view key);
// A number with an integral value that fits a 64-bit integer.
std::optional<std::int64_t> integer(const Json& map, std::string_view key);
// Any number, its fraction cut toward zero; one too large for a 64-bit
// integer counts as no number.
std::optional<std::int64_t> number(const Json& map, std::string_view key);
std::optional<std::string> string(const Json& map, std::string_view key);
// A list whose every element is a string.
std::optional<std::vector<std::string>> stringList(const Json& map, std::string_view key);
// A map whose every value is a string.
std::optional<std::map<std::string, std::string>> stringMap(const Json& map, std::string_view key);
// A string-keyed map of any values.
const Json* map(const Json& map, std::string_view key);
// Milliseconds since 1970, any number, turned into seconds unrounded.
std::optional<lock::Date> time(const Json& map, std::string_view key);
// The same for a value on its own.
std::optional<lock::Date> date(const Json& value);

// A moment as the lock's replies carry it: whole milliseconds since 1970,
// halves away from zero, as a floating-point number.
Json millis(lock::Date moment);

}  // namespace vamsu::host::channel_args
