/*
 * Checks how a language is chosen from a list of tags, kept in a preference group, and used to
 * find texts. The choice comes first, then its storing, then lookups by key. Lookups that name no
 * language use the current one, which must be Dutch during the run.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "lock/rules/L10n.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::lock {
namespace {

TEST(TextsTest, TheFirstSupportedLanguageIsChosen) {
  // List order decides, and only the first part of a tag counts, in either case and with either
  // separator: pt-BR is passed over, then fr-FR gives fr. With nothing usable the answer is en.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"NL_be"}, "nl"},           {{"fr-BE", "nl-NL"}, "fr"}, {{"zh-Hans-CN", "de_CH"}, "de"},
      {{"EN-gb"}, "en"},           {{"es-ES", "pt"}, "en"},    {{"pt-BR", "fr-FR"}, "fr"},
      {{}, "en"},                  {{"", "-_", "de"}, "de"},
  };
  for (const auto& [tags, language] : cases) EXPECT_EQ(L10n::choose(tags), language) << language;
}

TEST(TextsTest, TheChosenLanguageIsKeptForTheAppGroup) {
  QTemporaryDir dir;
  PreferenceStore group(dir.filePath("groep.json"));
  group.set("vamsu.taal", std::string("de"));
  // The group held de, so the new choice must overwrite it.
  EXPECT_EQ(L10n::decide({"en-US"}, &group), "en");
  EXPECT_EQ(group.stringValue("vamsu.taal"), "en");
  EXPECT_EQ(L10n::decide({"fr"}, nullptr), "fr");
  EXPECT_EQ(L10n::language(), "nl") << "the lock tests run in Dutch";
}

TEST(TextsTest, KeysFindTheirLanguagesTextOrTheDefault) {
  EXPECT_EQ(L10n::f("nietInDeTabel", "Blok %1$ld · %2$@", {std::int64_t{2}, std::string("Wiskunde")}),
            "Blok 2 · Wiskunde");
  EXPECT_EQ(L10n::text("tagKeyring", "Tiksleutelhanger"), "Tiksleutelhanger");
  EXPECT_EQ(L10n::entry("fr", "switchPause"), "Pause · %ld min");
  EXPECT_EQ(L10n::entry("de", "tableAskTitle"), "Noch am Tisch?");
  // An unsupported language gives no entry, not the English one.
  EXPECT_EQ(L10n::entry("es", "switchBlock"), std::nullopt);
  for (std::string_view language : L10n::languages) {
    for (const char* key : {"switchBlock", "switchBlockActivity", "switchPause", "signalFocusDone", "signalAppsFree",
                            "signalTableDone", "signalBreakOver", "tableAskTitle", "tagTouchpoint", "tagSolidBlock",
                            "tagCard", "tagKeyring"}) {
      EXPECT_TRUE(L10n::entry(language, key)) << language << " " << key;
    }
  }
}

}  // namespace
}  // namespace vamsu::lock
