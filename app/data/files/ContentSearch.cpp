#include "app/data/files/ContentSearch.h"

#include <QStandardPaths>

namespace vamsu::app {

std::optional<SearchCommand> contentSearchCommand(const QString& folder, const QString& query) {
  const QString tracker = QStandardPaths::findExecutable(QStringLiteral("tracker3"));
  const QString baloo = QStandardPaths::findExecutable(QStringLiteral("baloosearch"));
  const bool kde = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive);
  // Baloo limits the search to the folder itself; Tracker searches the
  // whole index, and the lines outside the folder are dropped afterwards.
  if (!baloo.isEmpty() && (kde || tracker.isEmpty())) {
    return SearchCommand{baloo, {QStringLiteral("--directory=") + folder, QStringLiteral("--"), query}};
  }
  if (!tracker.isEmpty()) {
    return SearchCommand{tracker,
                         {QStringLiteral("search"), QStringLiteral("--files"), QStringLiteral("--disable-snippets"),
                          QStringLiteral("--disable-color"), QStringLiteral("--limit=10000"), QStringLiteral("--"),
                          query}};
  }
  return std::nullopt;
}

}  // namespace vamsu::app
