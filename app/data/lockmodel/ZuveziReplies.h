#pragma once

#include <optional>
#include <vector>

#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "platform/json/Json.h"

// How the lock facade reads the replies of the lock core. A reply of the
// wrong shape where a map (or a list) is read, and the values that must have
// their kind, throw ZuveziTypeError; every other value falls back to its
// default. Null, the reply of a failed call, always gives the default.
namespace vamsu::app::zuvezi_replies {

// A state map, or none for null.
std::optional<ZuveziState> state(const Json& reply);
// ("uit", none) for null; else the outcome ("uitkomst" when a string) and
// the state of the whole reply. With `adopting` ("overnemen") the outcome is
// "overgenomen" or "niet".
StartResult start(const Json& reply, bool adopting = false);
// Null reads as an empty map. "vak" must be a string or missing.
StopResult stop(const Json& reply);
EmergencyResult emergency(const Json& reply);
std::optional<EmergencyPreview> preview(const Json& reply);
std::vector<ZuveziSession> sessions(const Json& reply);
// "ja", "nee" or "open"; none for anything else.
std::optional<QString> notificationStatus(const Json& reply);
std::optional<Moment> dndFailure(const Json& reply);
std::optional<ProbeResult> probe(const Json& reply);
MacChoice macChoice(const Json& reply);
// Installed apps of a reply list ("macApps", the phone's "apps").
std::vector<SlotApp> apps(const Json& reply);
std::optional<SlotStand> slotStand(const Json& reply);

}  // namespace vamsu::app::zuvezi_replies
