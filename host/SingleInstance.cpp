#include "host/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include <unistd.h>

namespace vamsu::host {

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent) {
  const QByteArray who = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\n' +
                         dataFolder.toUtf8();
  name_ = QStringLiteral("TIRLU-") +
          QString::fromLatin1(QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(20));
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

bool SingleInstance::becomePrimary() {
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(500)) {
    probe.write("open\n");
    probe.waitForBytesWritten(500);
    probe.disconnectFromServer();
    return false;
  }
  // Nobody answered: a socket left by a crashed run is stale.
  QLocalServer::removeServer(name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket a second launch simply opens a second window; that is
  // no reason to refuse this one.
  server_.listen(name_);
  return true;
}

}  // namespace vamsu::host
