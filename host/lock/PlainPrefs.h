#pragma once

#include <optional>

#include "platform/json/Json.h"
#include "platform/prefs/PrefValue.h"

// Channel values and stored preference values, one into the other, in their
// plain form: maps, lists, texts, numbers and booleans as they are.
namespace vamsu::host {

// A date goes out as whole milliseconds since 1970 in a floating-point
// number, bytes as base64 text.
Json plainJson(const PrefValue& value);

// How a number of the channel is kept.
enum class ChannelNumbers {
  asSent,           // an integer stays an integer, a fraction a fraction
  integralAsInteger // 480.0 is kept as 480, as the routine readers want it
};

// Null, and a null inside a list or map, has no stored form and is left out.
std::optional<PrefValue> prefOf(const Json& value, ChannelNumbers numbers = ChannelNumbers::asSent);

}  // namespace vamsu::host
