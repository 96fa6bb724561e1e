/*
 * Checks against tables of preference lists how two readers pick a language: each takes the first
 * entry it knows and falls back to English.
 */
#include <gtest/gtest.h>

#include "host/HostTexts.h"
#include "host/lock/MacText.h"

namespace vamsu::host {
namespace {

TEST(HostTexts, FirstKnownPreferredLanguageElseEnglish) {
  struct Case {
    QStringList preferred;
    Language language;
  } cases[] = {
      {{"nl-NL"}, Language::Dutch},         {{"es-ES", "de-AT"}, Language::German},
      {{"fr_BE", "nl"}, Language::French},  {{"es", "pt"}, Language::English},
      {{}, Language::English},              {{"en-GB", "nl"}, Language::English},
  };
  for (const auto& c : cases) EXPECT_EQ(languageFrom(c.preferred), c.language) << c.preferred.join(",").toStdString();
}

// Two letters decide, whatever their case and whatever follows them: "NL-BE" and "nld" both give
// nl, while "es-ES" alone is unknown and gives en.
TEST(HostTexts, LockTextsTakeTheFirstTwoLettersOfTheFirstKnownLanguage) {
  struct Case {
    QStringList preferred;
    const char* language;
  } cases[] = {
      {{"fr-CA", "en-GB"}, "fr"}, {{"es-ES"}, "en"}, {{"NL-BE"}, "nl"},
      {{"es-ES", "de-DE"}, "de"}, {{}, "en"},        {{"nld"}, "nl"},
  };
  for (const auto& c : cases) EXPECT_EQ(MacText::languageOf(c.preferred), c.language) << c.preferred.join(",").toStdString();
}

}  // namespace
}  // namespace vamsu::host
