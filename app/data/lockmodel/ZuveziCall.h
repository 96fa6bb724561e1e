#pragma once

#include <QString>

#include <optional>

#include "app/core/Future.h"
#include "app/data/focusmodel/Moment.h"
#include "platform/json/Json.h"

// The two ways the lock facade calls the lock core.
namespace vamsu::app::zuvezi_call {

// The reply of a method, or null on any failure of the call; under the test
// marker null at once, and nothing is sent.
Future<Json> ask(const char* method, Json arguments = Json());

// The reply of a method, whatever the test marker says; null when nobody
// serves the method; an error answer fails with ZuveziChannelError.
Future<Json> askPassingErrors(const char* method);

Json textOrNull(const std::optional<QString>& text);
Json millisOrNull(const std::optional<Moment>& moment);

}  // namespace vamsu::app::zuvezi_call
