#include "app/data/store/AppStore.h"

// The running sessions that the focus figures read. Sessions are the focus
// side's; until it runs one, there is none to read.
namespace vamsu::app {

std::optional<FocusSession> AppStore::ownSession() const { return std::nullopt; }
std::optional<FocusSession> AppStore::mirroredSession() const { return std::nullopt; }

}  // namespace vamsu::app
