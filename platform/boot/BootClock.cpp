#include "platform/boot/BootClock.h"

#include <cstdint>
#include <ctime>
#include <fstream>

namespace vamsu {
namespace {

std::optional<std::string> readBootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  if (!file || !std::getline(file, id)) return std::nullopt;
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
  if (id.empty()) return std::nullopt;
  return id;
}

class LinuxBootClock final : public BootClock {
 public:
  std::optional<std::string> bootId() const override {
    // The boot does not change while the process lives: read once.
    static const std::optional<std::string> id = readBootId();
    return id;
  }

  double seconds() const override {
    // CLOCK_MONOTONIC stops while the machine sleeps; a lock must keep
    // counting through a closed lid.
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    const std::int64_t nanos =
        static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(ts.tv_nsec);
    return static_cast<double>(nanos) / 1e9;
  }
};

}  // namespace

const BootClock& BootClock::system() {
  static const LinuxBootClock clock;
  return clock;
}

}  // namespace vamsu
