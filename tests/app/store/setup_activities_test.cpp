/*
 * Tests the choice of activities during setup and the texts shown with it, without a store.
 * SetupActivities keeps the offered names and the chosen ones as two lists; setChosen() and
 * addOwn() change them, and toCreate() combines the choice with text still in the field. The text
 * tests switch the app language, which stays set after a test, so they end by choosing Dutch
 * again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/data/setup/SetupActivities.h"
#include "app/data/setup/SetupTexts.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

using Names = std::vector<QString>;

// Fixed names, so the tests on choosing do not depend on the language that is set.
SetupActivities quick() { return SetupActivities({"Werk", "Studie", "Lezen"}); }

// A name is trimmed, then added to the offer if it is not there yet and to the choice if it is not
// chosen yet. Names are compared with their case, so "werk" becomes a fourth offer beside "Werk".
TEST(SetupActivities, OwnActivitiesJoinTheOfferAndTheChoiceOnce) {
  struct Case {
    const char* name;
    Names chosenFirst;
    Names own;  // submitted one after another
    Names offered;
    Names chosen;
  };
  const std::vector<Case> cases = {
      {"a new one", {}, {" Piano "}, {"Werk", "Studie", "Lezen", "Piano"}, {"Piano"}},
      {"a chip's name chooses the chip", {"Lezen"}, {"Werk"}, {"Werk", "Studie", "Lezen"}, {"Lezen", "Werk"}},
      {"twice", {}, {"Piano", "Piano"}, {"Werk", "Studie", "Lezen", "Piano"}, {"Piano"}},
      {"case counts", {}, {"werk"}, {"Werk", "Studie", "Lezen", "werk"}, {"werk"}},
      {"blanks", {}, {"   ", ""}, {"Werk", "Studie", "Lezen"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupActivities a = quick();
    for (const QString& name : c.chosenFirst) a.setChosen(name, true);
    // The result tells whether there was a name at all, not whether something was added: the
    // second "Piano" also gives true.
    for (const QString& own : c.own) EXPECT_EQ(a.addOwn(own), !own.trimmed().isEmpty());
    EXPECT_EQ(a.offered(), c.offered);
    EXPECT_EQ(a.chosen(), c.chosen);
  }
}

TEST(SetupActivities, BeginCreatesTheChosenInOrderAndTheTypedTextOnce) {
  SetupActivities a = quick();
  a.setChosen("Lezen", true);
  a.setChosen("Werk", true);
  a.setChosen("Studie", true);
  a.setChosen("Studie", false);
  // The order is that of choosing, not that of the offer, and Studie is gone because it was
  // switched off again.
  EXPECT_EQ(a.toCreate(""), (Names{"Lezen", "Werk"}));
  EXPECT_EQ(a.toCreate(" Piano"), (Names{"Lezen", "Werk", "Piano"}));
  // Piano is not in this result: toCreate() does not put the typed text into the choice. "Werk "
  // equals a chosen name once trimmed, so it is not created twice.
  EXPECT_EQ(a.toCreate("Werk "), (Names{"Lezen", "Werk"}));
  EXPECT_EQ(SetupActivities(quickActivities()).toCreate("  "), Names{});
}

// Growth starts at 0.1 and gains 0.14 for each activity: two give 0.38 and five reach 0.8. There
// it stops, since twenty would otherwise give 2.9.
TEST(SetupActivities, TheTreeGrowsWithTheChoiceWithinItsBounds) {
  EXPECT_DOUBLE_EQ(focusGrowth(0), 0.1);
  EXPECT_DOUBLE_EQ(focusGrowth(2), 2 * 0.14 + 0.1);
  EXPECT_DOUBLE_EQ(focusGrowth(5), 0.8);
  EXPECT_DOUBLE_EQ(focusGrowth(20), 0.8);
}

TEST(SetupTexts, TheQuickActivitiesAndTheNoButtonSpeakEachLanguage) {
  struct Case {
    const char* language;
    Names quick;
    const char* no;
  };
  for (const Case& c : {Case{"nl", {"Werk", "Studie", "Lezen"}, "Nee, alleen op deze computer"},
                        Case{"en", {"Work", "Study", "Reading"}, "No, only on this computer"},
                        Case{"fr", {"Travail", "Études", "Lecture"}, "Non, seulement sur cet appareil (ordinateur)"},
                        Case{"de", {"Arbeit", "Studium", "Lesen"}, "Nein, nur auf diesem Gerät (Computer)"}}) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(useAppLocale(QString::fromLatin1(c.language)));
    // Asked for after the language is set, as the names are looked up at the moment of the call.
    EXPECT_EQ(quickActivities(), c.quick);
    EXPECT_EQ(setup_texts::syncNo(), QString::fromUtf8(c.no));
  }
  useAppLocale("nl");
  EXPECT_EQ(setup_texts::stillFetching(QStringLiteral("mac")),
            QStringLiteral("De cloudmap haalt je bezigheden van je computer nog op. Dat kan een minuutje duren: "
                           "probeer het zo opnieuw."));
  EXPECT_EQ(setup_texts::deviceWord(QStringLiteral("ipad")), QStringLiteral("iPad"));
  // Without a known device the text falls back on the iPhone.
  EXPECT_EQ(setup_texts::deviceWord(std::nullopt), QStringLiteral("iPhone"));
}

// French puts a no-break space before "?", so a title never breaks there.
TEST(SetupTexts, TheFrenchQuestionsKeepTheirMarkOnTheLine) {
  ASSERT_TRUE(useAppLocale("fr"));
  EXPECT_EQ(setup_texts::tagTitle(), QStringLiteral("Avez-vous une balise\u00a0?"));
  EXPECT_EQ(setup_texts::focusTitle(), QStringLiteral("Sur quoi voulez-vous vous concentrer\u00a0?"));
  useAppLocale("nl");
}

}  // namespace
}  // namespace vamsu::app
