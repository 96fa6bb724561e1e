#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The wire between the browsers' native-messaging host and the running TIRLU.
// The host builds from this file without Qt; both ends speak native
// messaging's framing, so the host relays whole messages without reading them.
namespace vamsu::browser {

// The name the browsers know the host by, and the ids of TIRLU's extension:
// the Chromium family's follows from the public key in its manifest.
inline constexpr std::string_view kHostName = "nl.vamsu.tirlu";
inline constexpr std::string_view kChromiumExtensionId = "niddimadeoebjecahdkbhmhomlpmfmdd";
inline constexpr std::string_view kGeckoExtensionId = "tirlu@vamsu.nl";

// The largest message either way; the Chromium family refuses larger ones
// from a host, and the two requests and their answers are a few hundred bytes.
inline constexpr std::uint32_t kMaxMessage = 1024 * 1024;

// The folder of TIRLU's socket: "TIRLU" in $XDG_RUNTIME_DIR, or, when that is
// unset or not absolute, /tmp/tirlu-<uid>. Both ends must find the same one,
// so it depends on nothing but the environment and the user.
std::string linkFolder(const char* runtimeDir, unsigned uid);
std::string linkFolder();
std::string linkSocket(const std::string& folder);

// Where the host notes the browsers whose extension started it, a file per
// browser program: "TIRLU/browsers" in $XDG_STATE_HOME, or, when that is
// unset or not absolute, in ~/.local/state. A browser starts the host only
// for TIRLU's extension, so a note says that the extension was there once,
// even when TIRLU did not run; TIRLU reads the notes to tell a browser
// without the extension from one that is only closed.
std::string reachedFolder(const char* stateHome, const char* home);
std::string reachedFolder();
// Notes that `program` (a file name) started the host; false when it is no
// plain file name or the note could not be made.
bool noteReached(const std::string& folder, const std::string& program);

// The file name of the program that process `pid` runs; empty when it cannot
// be read.
std::string programOf(long pid);

// One message as native messaging frames it: its length in four bytes of the
// machine's own order, then the message.
std::string frame(std::string_view message);

// Splits a byte stream into messages. What a length above kMaxMessage does
// depends on the other end: from a peer whose framing cannot be trusted it
// breaks the stream for good, as nothing after it can be trusted to be a
// boundary; the browser frames what it sends itself and may send more than
// the host relays, so from the browser such a message is skipped whole, its
// bytes dropped as they come, and the next one read.
class FrameReader {
 public:
  enum class Oversized { breaks, skipped };
  FrameReader() = default;
  explicit FrameReader(Oversized oversized) : oversized_(oversized) {}

  void feed(const char* bytes, std::size_t size);
  std::optional<std::string> next();
  bool broken() const { return broken_; }

 private:
  Oversized oversized_ = Oversized::breaks;
  std::string buffer_;
  std::size_t start_ = 0;
  std::uint64_t skipping_ = 0;  // bytes of a skipped message still to come
  bool broken_ = false;
};

}  // namespace vamsu::browser
