#pragma once

#include <QString>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// The course chosen on a device today: a session that device's touch starts
// soon after takes it.
struct DeskClaim {
  Moment at;
  QString id;
  bool operator==(const DeskClaim&) const = default;
};

// A course switch asked on one device for another device's session.
struct SwitchRequest {
  Moment at;
  std::optional<QString> id;
  QString session;
  bool operator==(const SwitchRequest&) const = default;
};

// One device's live-focus record as read.
struct FocusFile {
  std::optional<FocusSession> session;  // never this device's
  std::optional<DeskClaim> claim;
  std::set<QString> adopted;
  std::optional<SwitchRequest> switchRequest;
  std::vector<FreedSession> stops;
};

// What this device writes into its own record.
struct FocusFileInput {
  QString device;
  std::optional<FocusSession> own;
  std::optional<Moment> heartbeat;
  // The course chosen here today, with its shown name (none for no such
  // course).
  std::optional<Moment> choiceAt;
  std::optional<QString> choiceId;
  std::optional<QString> choiceName;
  std::set<QString> adopted;
  std::optional<SwitchRequest> pendingSwitch;
  std::vector<FreedSession> freed;
};

// "focus-" + device + ".json".
std::string focusFileOf(const QString& device);

// The record's map, keys in the order every device reads them.
Json focusFileMap(const FocusFileInput& input);

// The text with "geschreven" set to the moment of the save; any text that
// is not a JSON object comes back as it was.
std::string stampFocusText(const std::string& text, Moment at);

FocusFile parseFocusFile(const Json& map, Moment now);
std::optional<DeskClaim> deskClaim(const Json& map, Moment now);

}  // namespace vamsu::app
