#pragma once

#include <functional>
#include <string>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// Calls a method of the executable from App. Every failure (no handler on
// this platform, an error, an unknown method, an answer of nothing) gives
// the caller's fallback, so a missing host feature is never an error that
// reaches the user. Under the test marker the fallback is given at once,
// before this returns, and nothing is sent.
void callHost(const std::string& channel, const std::string& method, Json arguments,
              Json fallback, std::function<void(const Json&)> done);

}  // namespace vamsu::app
