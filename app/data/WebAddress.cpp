#include "app/data/WebAddress.h"

#include <QUrl>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {

bool isWebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

QString notAWebAddress() {
  return tr4("Deze link kan niet worden geopend.", "This link can’t be opened.",
             "Ce lien ne peut pas être ouvert.", "Dieser Link kann nicht geöffnet werden.");
}

}  // namespace vamsu::app
