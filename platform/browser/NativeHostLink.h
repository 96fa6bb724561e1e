#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/BrowserTabs.h"
#include "platform/browser/HostWire.h"

namespace vamsu::browser {

// TIRLU's end of the link to its browser extensions: a local socket in a
// folder that only the user may enter, served on a thread of its own so that
// a slow browser never holds the UI thread. Every browser running the
// extension starts a host that connects here; a peer of another user is
// turned away. Each host is known by the program of the browser that started
// it, so the browser in front is asked and no other.
class NativeHostLink final : public BrowserTabs {
 public:
  // How long an extension has to answer a request.
  static constexpr std::chrono::milliseconds kAnswerTime{1000};

  // Listens at once; `listening()` says whether that worked: a folder that
  // another user owns is not used, and a link that another TIRLU holds is
  // left to it.
  explicit NativeHostLink(std::string folder = linkFolder(),
                          std::chrono::milliseconds answerTime = kAnswerTime);
  ~NativeHostLink() override;
  NativeHostLink(const NativeHostLink&) = delete;
  NativeHostLink& operator=(const NativeHostLink&) = delete;

  // The process's link in the user's runtime folder, made on first use.
  static NativeHostLink& shared();

  bool listening() const { return listening_; }
  const std::string& socketPath() const { return socket_; }
  // The browser programs whose hosts are connected now, in the order they came.
  std::vector<std::string> connected() const;

  std::optional<FrontTab> front(const std::vector<std::string>& programs) override;
  bool blank(const FrontTab& tab) override;

  // The file name of the program that started process `pid` (a browser, for a
  // host); empty when it cannot be read.
  static std::string parentProgram(long pid);

 private:
  class Server;
  struct Peers;

  std::string socket_;
  std::chrono::milliseconds answerTime_;
  std::shared_ptr<Peers> peers_;
  QThread thread_;
  Server* server_ = nullptr;
  bool listening_ = false;
  int lockFd_ = -1;
  std::atomic<std::uint64_t> lastRequest_{0};
};

}  // namespace vamsu::browser
