/*
 * Picks one of four languages for the process and returns the matching text from those the caller
 * passes in.
 */
#include "host/lock/MacText.h"

#include <QLocale>

namespace vamsu::host::MacText {

QString languageOf(const QStringList& preferred) {
  for (const QString& tag : preferred) {
    // Only the first two letters count, so a list of "es-ES", "DE-at" passes over the first and
    // gives "de".
    const QString code = tag.left(2).toLower();
    if (code == u"nl" || code == u"en" || code == u"de" || code == u"fr") return code;
  }
  return QStringLiteral("en");
}

const QString& language() {
  static const QString chosen = languageOf(QLocale::system().uiLanguages());
  return chosen;
}

QString text(const char* nl, const char* en, const char* de, const char* fr) {
  return textIn(language(), nl, en, de, fr);
}

// Any other code, an empty one included, gets the English text.
QString textIn(const QString& code, const char* nl, const char* en, const char* de, const char* fr) {
  if (code == u"nl") return QString::fromUtf8(nl);
  if (code == u"de") return QString::fromUtf8(de);
  if (code == u"fr") return QString::fromUtf8(fr);
  return QString::fromUtf8(en);
}

}  // namespace vamsu::host::MacText
