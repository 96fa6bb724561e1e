#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// App speaks Dutch, English, French and German. Every user text is written
// where it is used as four literals, and `tr4` picks the one of the current
// language; there are no text keys and no string tables. The one plural of
// its own is `treeHours`.
namespace vamsu::app {

enum class Lang { Nl, En, Fr, De };

// The current language object. Dutch until the start routine chooses.
class AppLocalizations {
 public:
  explicit AppLocalizations(Lang lang) : lang_(lang) {}
  Lang lang() const { return lang_; }
  QString localeName() const;  // "nl", "en", "fr" or "de"

  // The language's date and number formatting data.
  QLocale locale() const;

  // "12 uur", "1 hour", "0 heure", "1.200 Stunden".
  QString treeHours(int hours) const;

 private:
  Lang lang_;
};

const AppLocalizations& currentLocalizations();
Lang currentLang();

// The first of the four languages among the preferred locales, by language
// code alone ("nl-BE" is Dutch); English when none matches.
QString appLocaleFor(const QStringList& preferred);

// The language object of "nl", "en", "fr" or "de" (a regional variant such
// as "nl-BE" included); any other language throws std::invalid_argument
// naming it.
AppLocalizations lookupAppLocalizations(const QString& locale);

// Makes a language current, with the default locale of date and number
// formatting. Any language other than the four is refused (returns false).
bool useAppLocale(const QString& locale);

// The text of the current language. German is the text of last resort.
template <typename T>
const T& pick(const T& nl, const T& en, const T& fr, const T& de) {
  switch (currentLang()) {
    case Lang::Nl: return nl;
    case Lang::En: return en;
    case Lang::Fr: return fr;
    case Lang::De: break;
  }
  return de;
}

inline QString tr4(const char* nl, const char* en, const char* fr, const char* de) {
  return QString::fromUtf8(pick(nl, en, fr, de));
}

// Replaces every "." with the current language's decimal sign.
QString decimalText(const QString& text);

}  // namespace vamsu::app
