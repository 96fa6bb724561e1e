/*
 * Checks which text a user gets to read for a failure, in Dutch, English, French and German. One
 * table feeds exception pointers to `friendlyError`, the other calls the `errors::` functions
 * themselves. Both set the app's language for each row through a `Language` guard, so the language
 * has to be in force before the text is asked for.
 */
#include <gtest/gtest.h>

#include "app/data/AppError.h"
#include "platform/files/FileSystem.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

// Sets the app's language for one scope. It ends on "nl" and not on the language before it, so
// guards must not be nested.
class Language {
 public:
  explicit Language(const char* code) { useAppLocale(code); }
  ~Language() { useAppLocale("nl"); }
};

TEST(Errors, FriendlyTexts) {
  struct Case {
    const char* lang;
    // Holds whatever may be thrown, also a plain int, or null for no exception at all.
    std::exception_ptr failure;
    const char* text;
  } cases[] = {
      {"en", std::make_exception_ptr(AppError("Opslaan lukte niet.")), "Opslaan lukte niet."},
      {"en", std::make_exception_ptr(std::runtime_error("ClientException: refused")), "Geen verbinding."},
      {"fr", std::make_exception_ptr(std::runtime_error("SocketException")), "Geen verbinding."},
      {"de", std::make_exception_ptr(FileError("Cannot read", "/x", 5)), "Etwas ist schiefgelaufen."},
      {"nl", std::make_exception_ptr(42), "Er ging iets mis."},
      {"fr", nullptr, "Un problème est survenu."},
  };
  for (const auto& c : cases) {
    Language lang(c.lang);
    EXPECT_EQ(friendlyError(c.failure), QString::fromUtf8(c.text)) << c.lang << " " << c.text;
  }
}

TEST(Errors, StorageTextsInEveryLanguage) {
  struct Case {
    const char* lang;
    // A function and not a finished string: the text is made when the row runs, after its language
    // is set.
    QString (*text)();
    const char* expected;
  } cases[] = {
      {"en", errors::unreadable, "Your data can’t be read right now."},
      {"nl", errors::tooLarge, "Je gegevensbestand is te groot om te lezen."},
      {"en", errors::tooLarge, "Your data file is too large to read."},
      {"fr", errors::tooLarge, "Votre fichier de données est trop volumineux pour être lu."},
      {"de", errors::tooLarge, "Deine Datendatei ist zu groß, um sie zu lesen."},
      {"de", errors::fetching, "Deine Daten werden geladen"},
      {"fr", errors::tooMuch, "Non enregistré\u00a0: trop de données disparaîtraient."},
      {"fr", errors::couldNotSave, "L’enregistrement a échoué."},
      {"de", errors::noLongerExists, "Das gibt es nicht mehr."},
      {"en", errors::alreadyHere, "Your data is already here."},
      {"fr", errors::stillFetching,
       "Vos activités arrivent encore dans le dossier cloud. Cela peut prendre une minute : réessayez dans "
       "un instant."},
      {"de", errors::stillFetching,
       "Deine Aktivitäten kommen noch im Cloud-Ordner an. Das kann eine Minute dauern: Versuche es gleich "
       "noch einmal."},
      {"en", errors::stillFetching,
       "Your activities are still arriving in the cloud folder. This can take a minute: try again shortly."},
  };
  for (const auto& c : cases) {
    Language lang(c.lang);
    EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.expected;
  }
  // `cloudOff` takes a path, so it doesn't fit the table; only the path's presence in the text is
  // checked.
  Language en("en");
  EXPECT_TRUE(errors::cloudOff("/home/a/.local/share/TIRLU/iCloud").contains("/home/a/.local/share/TIRLU/iCloud"));
}

}  // namespace
}  // namespace vamsu::app
