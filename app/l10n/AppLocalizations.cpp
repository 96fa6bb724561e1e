/*
 * Holds the app's one current language and what depends on it: number formats, the plural of hours
 * and the decimal sign. At start, appLocaleFor can pick a code from the system's preferences and
 * useAppLocale makes it current; later calls read that shared object. Locale texts are cut down to
 * a bare language code before they are matched.
 */
#include "app/l10n/AppLocalizations.h"

#include <QLocale>

#include <stdexcept>

namespace vamsu::app {
namespace {

AppLocalizations& current() {
  // Created at first use. Switching language assigns into this same object, so references from
  // currentLocalizations() stay valid and see the new language.
  static AppLocalizations lang(Lang::Nl);
  return lang;
}

std::optional<Lang> langOf(const QString& code) {
  if (code == QLatin1String("nl")) return Lang::Nl;
  if (code == QLatin1String("en")) return Lang::En;
  if (code == QLatin1String("fr")) return Lang::Fr;
  if (code == QLatin1String("de")) return Lang::De;
  return std::nullopt;
}

QString languageCode(const QString& locale) {
  // Takes what stands before the first "-" or "_" in lower case: "nl-BE" and "NL_be" both give
  // "nl".
  return locale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

QLocale qlocaleOf(Lang lang) {
  switch (lang) {
    case Lang::Nl: return QLocale(QLocale::Dutch, QLocale::Netherlands);
    case Lang::En: return QLocale(QLocale::English, QLocale::UnitedStates);
    case Lang::Fr: return QLocale(QLocale::French, QLocale::France);
    case Lang::De: return QLocale(QLocale::German, QLocale::Germany);
  }
  return QLocale::c();
}

}  // namespace

QString AppLocalizations::localeName() const {
  switch (lang_) {
    case Lang::Nl: return QStringLiteral("nl");
    case Lang::En: return QStringLiteral("en");
    case Lang::Fr: return QStringLiteral("fr");
    case Lang::De: return QStringLiteral("de");
  }
  return QStringLiteral("en");
}

QLocale AppLocalizations::locale() const { return qlocaleOf(lang_); }

QString AppLocalizations::treeHours(int hours) const {
  const QString n = locale().toString(hours);
  switch (lang_) {
    case Lang::Nl: return n + QStringLiteral(" uur");
    case Lang::En: return hours == 1 ? QStringLiteral("1 hour") : n + QStringLiteral(" hours");
    // French uses the singular for 0 as well as 1, where English and German use it for 1 alone.
    case Lang::Fr: return n + (hours == 0 || hours == 1 ? QStringLiteral(" heure") : QStringLiteral(" heures"));
    case Lang::De: return hours == 1 ? QStringLiteral("1 Stunde") : n + QStringLiteral(" Stunden");
  }
  return n;
}

const AppLocalizations& currentLocalizations() { return current(); }
Lang currentLang() { return current().lang(); }

QString appLocaleFor(const QStringList& preferred) {
  for (const QString& locale : preferred) {
    const QString code = languageCode(locale);
    // The user's order decides, and the bare code is returned: "es", "fr-CA", "en" gives "fr".
    if (langOf(code)) return code;
  }
  return QStringLiteral("en");
}

AppLocalizations lookupAppLocalizations(const QString& locale) {
  const auto lang = langOf(languageCode(locale));
  if (!lang) {
    throw std::invalid_argument("no texts for the locale \"" + locale.toStdString() + "\"");
  }
  return AppLocalizations(*lang);
}

bool useAppLocale(const QString& locale) {
  // Callers pass one of the four; anything else is refused rather than
  // thrown, so a surprising system language can never end the app.
  const auto lang = langOf(languageCode(locale));
  if (!lang) return false;
  // Set even when the language is already current: the app starts in Dutch while Qt's default
  // locale may still be the system's. The check above also keeps lookupAppLocalizations from
  // throwing here.
  QLocale::setDefault(qlocaleOf(*lang));
  if (current().lang() != *lang) current() = lookupAppLocalizations(locale);
  return true;
}

QString decimalText(const QString& text) {
  QString out = text;
  // Meant for text without grouping dots: "1.5" becomes "1,5", but "1.200.5" would become
  // "1,200,5".
  if (currentLang() != Lang::En) out.replace(QLatin1Char('.'), QLatin1Char(','));
  return out;
}

}  // namespace vamsu::app
