#include <gtest/gtest.h>

#include "host/HostTexts.h"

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

}  // namespace
}  // namespace vamsu::host
