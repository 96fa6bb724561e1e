#include "platform/browser/HostWire.h"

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
  // What was read already goes before the buffer grows, so a long-lived link
  // never keeps more than one message and a part.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes, size);
}

std::optional<std::string> FrameReader::next() {
  if (broken_) return std::nullopt;
  std::uint32_t size = 0;
  if (buffer_.size() - start_ < sizeof size) return std::nullopt;
  std::memcpy(&size, buffer_.data() + start_, sizeof size);
  if (size > kMaxMessage) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  if (buffer_.size() - start_ - sizeof size < size) return std::nullopt;
  std::string message = buffer_.substr(start_ + sizeof size, size);
  start_ += sizeof size + size;
  return message;
}

}  // namespace vamsu::browser
