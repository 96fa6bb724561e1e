/*
 * Derives the folders and socket path that the host and TIRLU both use, records browser programs
 * as files, names a process's program through /proc, and frames and splits messages. The path
 * overloads with arguments do the work; those without pass in the environment. In the reader,
 * `feed` only stores bytes and `next` interprets them, so `next` is called until it returns
 * nothing after each `feed`. The two share `start_`, the read position in the buffer, and
 * `skipping_`, which makes `feed` drop bytes before storing any.
 */
#include "platform/browser/HostWire.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vamsu::browser {

std::string linkFolder(const char* runtimeDir, unsigned uid) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/') return std::string(runtimeDir) + "/TIRLU";
  return "/tmp/tirlu-" + std::to_string(uid);
}

std::string linkFolder() { return linkFolder(std::getenv("XDG_RUNTIME_DIR"), ::getuid()); }

std::string linkSocket(const std::string& folder) { return folder + "/browsers"; }

std::string reachedFolder(const char* stateHome, const char* home) {
  if (stateHome != nullptr && stateHome[0] == '/') return std::string(stateHome) + "/TIRLU/browsers";
  return std::string(home != nullptr ? home : "") + "/.local/state/TIRLU/browsers";
}

std::string reachedFolder() { return reachedFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

bool noteReached(const std::string& folder, const std::string& program) {
  if (program.empty() || program == "." || program == ".." || program.find('/') != std::string::npos) return false;
  // The folders on the way, as far as they are missing, for this user alone.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    // For "/a/b" this gives "/a", then "/a/b": the search starts past the leading slash, and at
    // npos `substr` returns the whole path, the last one to make.
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // The file stays empty, since its existence is the note; without O_EXCL, noting the same program
  // again succeeds.
  const int fd = ::open((folder + "/" + program).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string programOf(long pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  char target[4096];
  // `readlink` adds no terminating zero, so the string is built from the returned size.
  const ssize_t size = ::readlink((proc + "/exe").c_str(), target, sizeof target);
  std::string program = size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
  if (!program.empty()) {
    // A program updated while it runs reads as its old, removed file.
    constexpr std::string_view kGone = " (deleted)";
    if (program.ends_with(kGone)) program.resize(program.size() - kGone.size());
    return program.substr(program.rfind('/') + 1);
  }
  // A process that may not be inspected still tells its name: a line of at
  // most 16 bytes, read with a bound all the same.
  const int comm = ::open((proc + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (comm < 0) return program;
  char name[64];
  const ssize_t got = ::read(comm, name, sizeof name);
  ::close(comm);
  program.assign(name, got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!program.empty() && (program.back() == '\n' || program.back() == ' ')) program.pop_back();
  return program;
}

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
    // `start_` never passes the buffer's end, so this unsigned subtraction cannot wrap.
    if (buffer_.size() - start_ < sizeof size) return std::nullopt;
    std::memcpy(&size, buffer_.data() + start_, sizeof size);
    if (size > kMaxMessage) {
      if (oversized_ == Oversized::breaks) {
        broken_ = true;
        buffer_.clear();
        start_ = 0;
        return std::nullopt;
      }
      // With a length of 2,000,000 and 10 body bytes here, `start_` moves 14 and `skipping_`
      // becomes 1,999,990. If the whole body is here, `skipping_` is 0 and the loop reads the next
      // message.
      const std::size_t here = std::min<std::size_t>(buffer_.size() - start_ - sizeof size, size);
      start_ += sizeof size + here;
      skipping_ = size - here;
      continue;
    }
    // `start_` has not moved yet, so an incomplete message is tried again from its length after
    // the next `feed`.
    if (buffer_.size() - start_ - sizeof size < size) return std::nullopt;
    std::string message = buffer_.substr(start_ + sizeof size, size);
    start_ += sizeof size + size;
    return message;
  }
}

}  // namespace vamsu::browser
