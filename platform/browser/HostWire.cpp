#include "platform/browser/HostWire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace vamsu::browser {

std::string linkFolder(const char* runtimeDir, unsigned uid) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/') return std::string(runtimeDir) + "/TIRLU";
  return "/tmp/tirlu-" + std::to_string(uid);
}

std::string linkFolder() { return linkFolder(std::getenv("XDG_RUNTIME_DIR"), ::getuid()); }

std::string linkSocket(const std::string& folder) { return folder + "/browsers"; }

std::string frame(std::string_view message) {
  const auto size = static_cast<std::uint32_t>(message.size());
  std::string out(sizeof size, '\0');
  std::memcpy(out.data(), &size, sizeof size);
  out.append(message);
  return out;
}

void FrameReader::feed(const char* bytes, std::size_t size) {
  if (broken_) return;
  const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skipping_, size));
  skipping_ -= dropped;
  bytes += dropped;
  size -= dropped;
  // What was read already goes before the buffer grows, so a long-lived link
  // never keeps more than one message and a part.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes, size);
}

std::optional<std::string> FrameReader::next() {
  for (;;) {
    if (broken_ || skipping_ > 0) return std::nullopt;
    std::uint32_t size = 0;
    if (buffer_.size() - start_ < sizeof size) return std::nullopt;
    std::memcpy(&size, buffer_.data() + start_, sizeof size);
    if (size > kMaxMessage) {
      if (oversized_ == Oversized::breaks) {
        broken_ = true;
        buffer_.clear();
        start_ = 0;
        return std::nullopt;
      }
      const std::size_t here = std::min<std::size_t>(buffer_.size() - start_ - sizeof size, size);
      start_ += sizeof size + here;
      skipping_ = size - here;
      continue;
    }
    if (buffer_.size() - start_ - sizeof size < size) return std::nullopt;
    std::string message = buffer_.substr(start_ + sizeof size, size);
    start_ += sizeof size + size;
    return message;
  }
}

}  // namespace vamsu::browser
