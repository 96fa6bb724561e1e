#include "host/lock/SiteDomain.h"

#include <QString>
#include <QStringList>

namespace vamsu::host {
namespace {

// The first piece of `text` split at `separator`, empty pieces dropped.
QString firstPiece(const QString& text, QChar separator) {
  const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.front();
}

}  // namespace

std::optional<std::string> siteDomain(std::string_view text) {
  // Qt's trimming and lower-casing know every Unicode space and letter, as
  // the user's typed line may hold any.
  QString host = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toLower();
  if (const qsizetype scheme = host.indexOf(QStringLiteral("://")); scheme >= 0) host = host.mid(scheme + 3);
  host = firstPiece(host, u'/');
  host = firstPiece(host, u':');
  if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
  if (!host.contains(u'.') || host.contains(u' ')) return std::nullopt;
  return host.toStdString();
}

}  // namespace vamsu::host
