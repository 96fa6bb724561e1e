#include "host/lock/InstalledApps.h"

#include <QBuffer>
#include <QCollator>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace vamsu::host {

namespace {

constexpr int kIconSide = 64;

}  // namespace

QByteArray iconPng(const QString& file) {
  QImageReader reader(file);
  // Drawings are drawn at the square's size; pictures are read whole and
  // scaled after, smoothly, whatever size their file has.
  const QSize natural = reader.size();
  const bool drawing = reader.format() == "svg" || reader.format() == "svgz";
  if (drawing && natural.isValid() && !natural.isEmpty()) {
    reader.setScaledSize(natural.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio));
  }
  QImage picture = reader.read();
  if (picture.isNull()) return {};
  // A small picture grows to the square, a large one shrinks to it.
  if (std::max(picture.width(), picture.height()) != kIconSide) {
    picture = picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // Centred on the whole square, transparent around.
  QImage image(kIconSide, kIconSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.drawImage(QPoint((kIconSide - picture.width()) / 2, (kIconSide - picture.height()) / 2), picture);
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
  const IconLookup icons(iconBaseDirs(dataDirs), context.iconTheme);
  for (const DesktopEntry& entry : applicationEntries(dataDirs, context)) {
    if (!entry.shown || entry.id == ownId) continue;
    const std::optional<QString> icon = icons.file(entry.icon, kIconSide);
    apps.push_back(InstalledApp{entry.id, entry.name.toStdString(), icon ? iconPng(*icon) : QByteArray()});
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(apps.begin(), apps.end(), [&](const InstalledApp& a, const InstalledApp& b) {
    return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
  });
  return apps;
}

}  // namespace vamsu::host
