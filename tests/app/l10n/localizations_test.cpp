/*
 * Checks how the app picks one of its four languages and which texts follow from that.
 * appLocaleFor chooses from a list of preferences, useAppLocale makes a choice current, and tr4,
 * currentLocalizations and decimalText then read it. That current language outlives a test, so the
 * fixture sets it back to Dutch.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

class Localizations : public ::testing::Test {
 protected:
  void TearDown() override { useAppLocale("nl"); }
};

// The region is ignored, with a hyphen or an underscore, and the order of preference counts:
// "de-CH" before "fr" gives German.
TEST_F(Localizations, ChoosesTheFirstOfTheFourElseEnglish) {
  struct Case {
    QStringList preferred;
    const char* locale;
  } cases[] = {{{"es-ES", "nl-NL"}, "nl"}, {{"es"}, "en"},       {{}, "en"},
               {{"nl-BE"}, "nl"},          {{"de-CH", "fr"}, "de"}, {{"fr_CA"}, "fr"}};
  for (const auto& c : cases) {
    EXPECT_EQ(appLocaleFor(c.preferred), QString(c.locale)) << c.preferred.join(",").toStdString();
  }
}

TEST_F(Localizations, PicksTheCurrentLanguageWithGermanAsLastResort) {
  struct Case {
    const char* locale;
    const char* text;
  } cases[] = {{"nl", "Opnieuw"}, {"en", "Try again"}, {"fr", "Réessayer"}, {"de", "Erneut"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(useAppLocale(c.locale));
    EXPECT_EQ(tr4("Opnieuw", "Try again", "Réessayer", "Erneut"), QString::fromUtf8(c.text));
  }
  // Relies on German being the last case above: the refused call must leave that choice in place.
  EXPECT_FALSE(useAppLocale("es"));
  EXPECT_EQ(currentLang(), Lang::De) << "a refused language changes nothing";
}

// Unlike appLocaleFor, this lookup does not fall back to English but throws. The exception is
// caught by hand so that its message can be searched for the language asked for.
TEST_F(Localizations, LookupKnowsTheFourAndNamesAnyOther) {
  EXPECT_EQ(lookupAppLocalizations("de-CH").localeName(), QString("de"));
  try {
    lookupAppLocalizations("es-ES");
    ADD_FAILURE() << "no error for Spanish";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("es-ES"), std::string::npos) << e.what();
  }
}

// Zero is singular in French but plural in English, and the thousands separator follows the
// language.
TEST_F(Localizations, TreeHoursAndDecimalText) {
  struct Case {
    const char* locale;
    int hours;
    const char* text;
  } cases[] = {{"nl", 1, "1 uur"},        {"de", 1200, "1.200 Stunden"}, {"fr", 0, "0 heure"},
               {"en", 0, "0 hours"},      {"en", 1, "1 hour"},           {"de", 1, "1 Stunde"},
               {"fr", 2, "2 heures"},     {"en", 1200, "1,200 hours"}};
  for (const auto& c : cases) {
    useAppLocale(c.locale);
    EXPECT_EQ(currentLocalizations().treeHours(c.hours), QString(c.text)) << c.locale << c.hours;
  }
  useAppLocale("fr");
  EXPECT_EQ(decimalText("6.75 en 1.5"), QString("6,75 en 1,5"));
  useAppLocale("en");
  EXPECT_EQ(decimalText("6.75"), QString("6.75"));
}

}  // namespace
}  // namespace vamsu::app
