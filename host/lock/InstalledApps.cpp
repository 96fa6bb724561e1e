#include "host/lock/InstalledApps.h"

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vamsu::host {

QByteArray iconPng(const QString& icon) {
  if (icon.isEmpty()) return {};
  const QIcon source = QDir::isAbsolutePath(icon) ? QIcon(icon) : QIcon::fromTheme(icon);
  if (source.isNull()) return {};
  const QPixmap pixmap = source.pixmap(QSize(64, 64));
  if (pixmap.isNull()) return {};
  // The whole square, whatever size the icon's best picture has.
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, 64, 64), pixmap);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return png;
}

std::vector<InstalledApp> installedAppsIn(const QStringList& dataDirs, const EntryContext& context,
                                          const std::string& ownId) {
  std::vector<InstalledApp> apps;
  for (const DesktopEntry& entry : applicationEntries(dataDirs, context)) {
    if (!entry.shown || entry.id == ownId) continue;
    apps.push_back(InstalledApp{entry.id, entry.name.toStdString(), iconPng(entry.icon)});
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(apps.begin(), apps.end(), [&](const InstalledApp& a, const InstalledApp& b) {
    return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
  });
  return apps;
}

}  // namespace vamsu::host
