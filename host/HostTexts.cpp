/*
 * Matches the system's ordered language list against the four languages the host has texts in,
 * then returns the one wording that fits. No choice is stored: each tr4 call asks the locale
 * again.
 */
#include "host/HostTexts.h"

#include <QLocale>

namespace vamsu::host {

Language languageFrom(const QStringList& preferred) {
  for (const QString& tag : preferred) {
    // Region and script are cut off before comparing, so "nl-BE" and "nl_BE" both become "nl".
    const QString code = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code == QLatin1String("nl")) return Language::Dutch;
    if (code == QLatin1String("en")) return Language::English;
    if (code == QLatin1String("fr")) return Language::French;
    if (code == QLatin1String("de")) return Language::German;
  }
  return Language::English;
}

Language hostLanguage() { return languageFrom(QLocale().uiLanguages()); }

QString tr4(const char* nl, const char* en, const char* fr, const char* de) {
  switch (hostLanguage()) {
    case Language::Dutch: return QString::fromUtf8(nl);
    case Language::French: return QString::fromUtf8(fr);
    case Language::German: return QString::fromUtf8(de);
    case Language::English: break;
  }
  return QString::fromUtf8(en);
}

}  // namespace vamsu::host
