#include "platform/browser/NativeHostLink.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

#include <cstdio>
#include <future>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/json/Json.h"
#include "platform/json/SmallJson.h"

namespace vamsu::browser {

namespace {

using Answer = std::optional<Json>;
using Promise = std::shared_ptr<std::promise<Answer>>;

// The folder of the socket, made for this user alone. One that exists is used
// only when it is a real folder of this user; it is closed to others again.
bool prepareFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
    return false;
  }
  return (info.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

// A future whose promise went with the link's thread counts as no answer.
Answer take(std::future<Answer>& future) {
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

std::string readText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

}  // namespace

// The hosts connected now, shared with the threads that ask them.
struct NativeHostLink::Peers {
  mutable std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::string>> programs;  // host, browser program
};

// Lives on the link's thread: the socket, the hosts and the requests that
// wait for an answer.
class NativeHostLink::Server final : public QObject {
 public:
  explicit Server(std::shared_ptr<Peers> peers) : peers_(std::move(peers)), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &Server::accept);
  }

  bool listen(const std::string& socket) {
    const QString path = QString::fromStdString(socket);
    // A socket left by a run that ended without removing it is in the way.
    QLocalServer::removeServer(path);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    return server_->listen(path);
  }

  void send(std::uint64_t host, std::uint64_t request, const std::string& bytes, Promise answer) {
    const auto peer = peers_by_id_.find(host);
    if (peer == peers_by_id_.end()) {
      answer->set_value(std::nullopt);
      return;
    }
    waiting_.emplace(request, Waiting{host, std::move(answer)});
    peer->second.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  void forget(std::uint64_t request) { waiting_.erase(request); }

  ~Server() override {
    for (auto& [request, waiting] : waiting_) waiting.answer->set_value(std::nullopt);
  }

 private:
  struct Peer {
    QLocalSocket* socket = nullptr;
    FrameReader reader;
  };
  struct Waiting {
    std::uint64_t host = 0;
    Promise answer;
  };

  void accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      ucred peer{};
      socklen_t size = sizeof peer;
      // The folder keeps other users out already; the peer's own credentials
      // decide all the same, as the folder's rights are not this code's to
      // vouch for.
      if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
          peer.uid != ::getuid()) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      const std::uint64_t host = ++lastHost_;
      peers_by_id_.emplace(host, Peer{socket, {}});
      {
        const std::lock_guard lock(peers_->mutex);
        peers_->programs.emplace_back(host, parentProgram(peer.pid));
      }
      connect(socket, &QLocalSocket::readyRead, this, [this, host] { read(host); });
      connect(socket, &QLocalSocket::disconnected, this, [this, host] { drop(host); });
      if (socket->bytesAvailable() > 0) read(host);
    }
  }

  void read(std::uint64_t host) {
    const auto found = peers_by_id_.find(host);
    if (found == peers_by_id_.end()) return;
    Peer& peer = found->second;
    const QByteArray bytes = peer.socket->readAll();
    peer.reader.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (auto message = peer.reader.next()) answered(host, *message);
    if (peer.reader.broken()) drop(host);
  }

  // An answer goes only to a request sent to the host that answers it. The
  // browser's message is read as the small files are: junk of a megabyte
  // nested deep took the general parser over a second on this thread, and
  // the next pass's answer waited behind it past its time.
  void answered(std::uint64_t host, const std::string& message) {
    std::optional<Json> read = parseSmallJson(message);
    if (!read || !read->is_object()) return;
    Json& answer = *read;
    const auto id = answer.find("id");
    if (id == answer.end() || !id->is_number_unsigned()) return;
    const auto waiting = waiting_.find(id->get<std::uint64_t>());
    if (waiting == waiting_.end() || waiting->second.host != host) return;
    waiting->second.answer->set_value(std::move(answer));
    waiting_.erase(waiting);
  }

  void drop(std::uint64_t host) {
    const auto found = peers_by_id_.find(host);
    if (found == peers_by_id_.end()) return;
    QLocalSocket* socket = found->second.socket;
    peers_by_id_.erase(found);
    {
      const std::lock_guard lock(peers_->mutex);
      std::erase_if(peers_->programs, [host](const auto& entry) { return entry.first == host; });
    }
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->second.host == host) {
        it->second.answer->set_value(std::nullopt);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }

  std::shared_ptr<Peers> peers_;
  QLocalServer* server_;
  std::map<std::uint64_t, Peer> peers_by_id_;
  std::map<std::uint64_t, Waiting> waiting_;
  std::uint64_t lastHost_ = 0;
};

NativeHostLink::NativeHostLink(std::string folder, std::chrono::milliseconds answerTime)
    : socket_(linkSocket(folder)), answerTime_(answerTime), peers_(std::make_shared<Peers>()) {
  thread_.setObjectName(QStringLiteral("vamsu.browser.link"));
  server_ = new Server(peers_);
  server_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
  thread_.start();
  if (!prepareFolder(folder)) return;
  // One TIRLU serves the browsers: a second one (a screenshot run, another
  // data folder) leaves the socket to the first rather than take it over.
  lockFd_ = ::open((folder + "/browsers.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) return;
  QMetaObject::invokeMethod(
      server_, [this] { listening_ = server_->listen(socket_); }, Qt::BlockingQueuedConnection);
}

// The server closes its socket, and removes its file, on its way out.
NativeHostLink::~NativeHostLink() {
  thread_.quit();
  thread_.wait();
  if (lockFd_ >= 0) ::close(lockFd_);
}

NativeHostLink& NativeHostLink::shared() {
  // Never destroyed: the hosts keep their link until the process ends.
  static NativeHostLink* const link = new NativeHostLink();
  return *link;
}

std::vector<std::string> NativeHostLink::connected() const {
  const std::lock_guard lock(peers_->mutex);
  std::vector<std::string> programs;
  for (const auto& [host, program] : peers_->programs) programs.push_back(program);
  return programs;
}

std::optional<FrontTab> NativeHostLink::front(const std::vector<std::string>& programs) {
  std::vector<std::uint64_t> hosts;
  {
    const std::lock_guard lock(peers_->mutex);
    for (const auto& [host, program] : peers_->programs) {
      if (std::find(programs.begin(), programs.end(), program) != programs.end()) hosts.push_back(host);
    }
  }
  // Every profile of a browser runs the extension with a host of its own; all
  // are asked at once, and the one whose window has the focus wins.
  std::vector<std::pair<std::uint64_t, std::future<Answer>>> asked;
  for (const std::uint64_t host : hosts) {
    const std::uint64_t request = ++lastRequest_;
    auto answer = std::make_shared<std::promise<Answer>>();
    asked.emplace_back(request, answer->get_future());
    const std::string bytes = frame(Json{{"id", request}, {"request", "front"}}.dump());
    QMetaObject::invokeMethod(
        server_, [server = server_, host, request, bytes, answer] { server->send(host, request, bytes, answer); },
        Qt::QueuedConnection);
  }
  const auto deadline = std::chrono::steady_clock::now() + answerTime_;
  std::optional<FrontTab> chosen;
  bool chosenFocused = false;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    auto& [request, future] = asked[i];
    if (future.wait_until(deadline) != std::future_status::ready) {
      QMetaObject::invokeMethod(server_, [server = server_, id = request] { server->forget(id); }, Qt::QueuedConnection);
      continue;
    }
    const Answer answer = take(future);
    if (!answer) continue;
    const auto url = answer->find("url");
    const auto tab = answer->find("tab");
    if (url == answer->end() || !url->is_string() || tab == answer->end() || !tab->is_number_integer()) continue;
    const auto focused = answer->find("focused");
    const bool isFocused = focused != answer->end() && focused->is_boolean() && focused->get<bool>();
    if (!chosen || (isFocused && !chosenFocused)) {
      chosen = FrontTab{url->get<std::string>(), tab->get<std::int64_t>(), hosts[i]};
      chosenFocused = isFocused;
    }
  }
  return chosen;
}

bool NativeHostLink::blank(const FrontTab& tab) {
  const std::uint64_t request = ++lastRequest_;
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  const std::string bytes = frame(Json{{"id", request}, {"request", "blank"}, {"tab", tab.tab}}.dump());
  QMetaObject::invokeMethod(
      server_, [server = server_, host = tab.host, request, bytes, answer] { server->send(host, request, bytes, answer); },
      Qt::QueuedConnection);
  if (future.wait_for(answerTime_) != std::future_status::ready) {
    QMetaObject::invokeMethod(server_, [server = server_, request] { server->forget(request); }, Qt::QueuedConnection);
    return false;
  }
  const Answer reply = take(future);
  if (!reply) return false;
  const auto blanked = reply->find("blanked");
  return blanked != reply->end() && blanked->is_boolean() && blanked->get<bool>();
}

std::string NativeHostLink::parentProgram(long pid) {
  // The parent is the fourth field of stat, after the name in brackets,
  // which may itself hold spaces and brackets.
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  long parent = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %*c %ld", &parent) != 1 || parent <= 0) return {};
  return programOf(parent);
}

}  // namespace vamsu::browser
