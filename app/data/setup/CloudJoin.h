#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class StoreSettings;

// One attempt of the first-run setup to take the study over from the cloud
// folder: it asks for the cloud copy's state at once and, while the copy is
// still on its way, again every 3 s for at most 60 s; a copy with rows is
// joined and syncing is switched on. On the store's timers and clock.
class CloudJoin {
 public:
  static constexpr std::chrono::seconds kPatience{60};
  static constexpr std::chrono::seconds kEvery{3};

  struct Hooks {
    // Whether the screen that started the attempt is still there; once it
    // is not, the attempt asks nothing more and tells nothing.
    std::function<bool()> shown;
    // The copy is on its way and the attempt waits for it.
    std::function<void()> waiting;
    // The end, with the text to show under the question (none after a
    // join). Every failure ends here too, so the question never stays
    // blocked.
    std::function<void(std::optional<QString>)> ended;
  };

  static void run(StoreSettings& settings, Clock& clock, TimerSource& timers, Hooks hooks);
};

}  // namespace vamsu::app
