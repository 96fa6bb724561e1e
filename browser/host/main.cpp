// TIRLU's native-messaging host. A browser starts it when TIRLU's extension
// asks for "nl.vamsu.tirlu" and talks to it over its standard input and
// output; the host relays each whole message between the browser and the
// running TIRLU's local socket, both ways, without reading it.
//
// It lives as long as the browser keeps the extension's port open. While
// TIRLU does not run it looks for the socket again every second, so TIRLU
// reaches a browser that was started before it. It ends when the browser
// closes its input; a message longer than TIRLU takes is dropped.
//
// At its start it notes which browser started it (see `noteReached`), so
// that TIRLU can tell the user which browsers never ran the extension.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <time.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/browser/HostWire.h"

namespace {

using vamsu::browser::FrameReader;

constexpr int kLookAgainMs = 1000;

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// TIRLU's socket, when it is there and served by a process of this user:
// anyone could have made a socket at that path, and the browser's answers
// say which page the user has open.
int connectToApp(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long long monotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int main() {
  // A TIRLU that quits while a message goes out must not end the host.
  std::signal(SIGPIPE, SIG_IGN);
  // The browser that started this host has TIRLU's extension.
  (void)vamsu::browser::noteReached(vamsu::browser::reachedFolder(), vamsu::browser::programOf(::getppid()));
  const std::string socket = vamsu::browser::linkSocket(vamsu::browser::linkFolder());

  int app = -1;
  // A link that TIRLU ended is not tried again at once: a TIRLU that turns
  // the host away would otherwise be asked without pause.
  long long lookAt = 0;
  // The browser frames what it sends: a message longer than TIRLU takes is
  // skipped, never the end of the host.
  FrameReader fromBrowser(FrameReader::Oversized::skipped);
  FrameReader fromApp;
  char buffer[16384];
  for (;;) {
    if (app < 0 && monotonicMs() >= lookAt) {
      app = connectToApp(socket);
      fromApp = FrameReader();
      if (app < 0) lookAt = monotonicMs() + kLookAgainMs;
    }
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {app, POLLIN, 0}};
    const int wait = app >= 0 ? -1 : static_cast<int>(std::max(0LL, lookAt - monotonicMs()));
    const int ready = ::poll(watched, app >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready <= 0) continue;

    if (watched[0].revents != 0) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      fromBrowser.feed(buffer, static_cast<std::size_t>(n));
      while (auto message = fromBrowser.next()) {
        // Without TIRLU an answer has nobody to go to.
        if (app >= 0 && !writeAll(app, vamsu::browser::frame(*message))) {
          ::close(app);
          app = -1;
          lookAt = monotonicMs() + kLookAgainMs;
        }
      }
    }

    if (app >= 0 && watched[1].revents != 0) {
      const ssize_t n = ::read(app, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) fromApp.feed(buffer, static_cast<std::size_t>(n));
      while (n > 0) {
        auto message = fromApp.next();
        if (!message) break;
        if (!writeAll(STDOUT_FILENO, vamsu::browser::frame(*message))) return 1;
      }
      if (n <= 0 || fromApp.broken()) {
        ::close(app);
        app = -1;
        lookAt = monotonicMs() + kLookAgainMs;
      }
    }
  }
}
