#include "host/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vamsu::host {

namespace {
// How long a second launch waits for the running one to start listening:
// it may still be opening its window when the user clicks again.
constexpr int kAskForMs = 10'000;
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent, QString lockFolder)
    : QObject(parent) {
  const QByteArray who = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\n' +
                         dataFolder.toUtf8();
  name_ = QStringLiteral("TIRLU-") +
          QString::fromLatin1(QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(20));
  lockFolder_ = lockFolder;
  dataFolder_ = dataFolder;
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (peer->readAll().contains("open")) emit reopenRequested();
        peer->disconnectFromServer();
      });
    }
  });
}

SingleInstance::~SingleInstance() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::becomePrimary() {
  // The lock, not the socket, elects the running one: a probe of the socket
  // cannot tell a busy first launch from a dead one, and two launches at
  // once would each take the socket from the other. The system drops the
  // lock when its holder ends, however it ends.
  // Asked only here: a screenshot run never looks for the runtime folder.
  QString folder = lockFolder_;
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = dataFolder_;
  QDir().mkpath(folder);
  const QByteArray path = QFile::encodeName(QDir(folder).filePath(name_ + QStringLiteral(".lock")));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    askRunning();
    return false;
  }
  // Without a lock file the launch still runs rather than refusing the user.
  lockFd_ = fd;
  // Any socket left now is from a run that ended without removing it.
  QLocalServer::removeServer(name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket a second launch cannot bring this window forward;
  // that is no reason to refuse this one.
  server_.listen(name_);
  return true;
}

bool SingleInstance::askRunning() {
  const QDeadlineTimer deadline(kAskForMs);
  while (!deadline.hasExpired()) {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) {
      probe.write("open\n");
      const bool sent = probe.waitForBytesWritten(500);
      probe.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace vamsu::host
