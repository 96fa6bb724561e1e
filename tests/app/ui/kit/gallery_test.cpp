/*
 * Opens the whole app with the kit's sample page switched on through the VAMSU_KIT variable, then
 * reads its labels, counts its parts and clicks its sample controls. The variable and the study
 * data have to be in place before start(), because the page is looked up right after it. The
 * parameterised tests run once for each screen setup in Dutch and English. The last test takes the
 * variable and the study data through the combinations that decide which screen Home shows.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/CheckRing.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitGallery.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/SampleRows.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/VamsuApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::ScreenHarness;
using testing::ScreenSetup;
using testing::ScreenSetupName;
using testing::screenSetups;

// One programme is enough to get past the setup screen; without it Home stays on Setup even when
// the variable is set.
const Json kStudy{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}}};

// Searches twice because findChildren looks for one type at a time. The result is therefore
// grouped by label type and not in page order, which is enough for the contains checks.
QStringList texts(const QWidget* root) {
  QStringList all;
  for (const KitLabel* label : root->findChildren<KitLabel*>()) all << label->text();
  for (const SpanLabel* label : root->findChildren<SpanLabel*>()) all << label->text();
  return all;
}

class Gallery : public ::testing::TestWithParam<ScreenSetup> {};

TEST_P(Gallery, ShowsTheWholeKitInDutch) {
  // Declared before the harness, so it is destroyed after it and the variable outlives the screen.
  ScopedEnv env;
  env.set("VAMSU_KIT", "1");
  ScreenHarness screen(GetParam());
  screen.study(kStudy);
  screen.start();
  auto* gallery = screen.root().findChild<KitGallery*>();
  ASSERT_TRUE(gallery);
  EXPECT_EQ(screen.root().findChild<Home*>()->screen(), Home::Screen::Kit);
  screen.grab();
  const QStringList shown = texts(gallery);
  // These texts are expected in Dutch under the English setups too, since the same list serves
  // every parameter.
  for (const char* text : {"Bouwstenen", "Voorbeeld · verzonnen gegevens", "Bezig · Q2", "Nog open", "Later",
                           "Deze week", "Studietijd", "Voorbeeldvak A", "Toets een", "ma 7 dec", "30 nov–4 dec",
                           "Datum invullen", "2 datums invullen", "Herkansing · 25–29 jan", "4,5", "NV",
                           "Aanmelden tot 11 jan", "Voorbeeldtaak een", "Eerst", "Voorbeeldtaak twee", 
                           "2 klaar", "morgen", "26", "dagen"}) {
    // The match is on a label's whole text, so "26" is not met by a longer text that merely holds
    // those digits.
    EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
  }
  EXPECT_EQ(gallery->findChildren<PrimaryButton*>().size(), 4u) << "three in the row, one on the first card";
  EXPECT_EQ(gallery->findChildren<FocusRing*>().size(), 7u);
  // The icon row: every member once, in order, after the other parts' icons.
  const auto icons = gallery->findChildren<AppIcon*>();
  // Stops the test here because the loop counts back from the end: with fewer than 25 icons its
  // first index would be negative.
  ASSERT_GE(icons.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    // With 30 icons, for example, this reads indexes 5 to 29 and expects the values 0 to 24.
    EXPECT_EQ(static_cast<int>(icons[icons.size() - 25 + static_cast<std::size_t>(i)]->icon()), i);
  }
  EXPECT_EQ(gallery->frame()->header()->title()->text(), "Bouwstenen");
}

TEST_P(Gallery, SamplesToggleOnTheirOwn) {
  ScopedEnv env;
  env.set("VAMSU_KIT", "ja");
  ScreenHarness screen(GetParam());
  screen.study(kStudy);
  screen.start();
  auto* gallery = screen.root().findChild<KitGallery*>();
  ASSERT_TRUE(gallery);
  screen.grab();
  CheckRing* two = gallery->taskRow(0)->ring();
  ASSERT_TRUE(two);
  QTest::mouseClick(two->pressable(), Qt::LeftButton);
  EXPECT_TRUE(two->checked());
  // done() numbers the samples across the card and the rows together, so the task in row 0 is
  // sample 1.
  EXPECT_EQ(gallery->done(), QSet<int>{1});
  QTest::mouseClick(gallery->taskRow(1)->ring()->pressable(), Qt::LeftButton);
  QTest::mouseClick(gallery->firstCard()->ring()->pressable(), Qt::LeftButton);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(gallery->done(), (QSet<int>{0, 1, 2}));
  QTest::mouseClick(two->pressable(), Qt::LeftButton);
  EXPECT_FALSE(two->checked());
  EXPECT_EQ(gallery->done(), (QSet<int>{0, 2}));
  EXPECT_TRUE(gallery->taskRow(1)->ring()->checked());

  // The appointment shows its time where the others have a ring.
  EXPECT_FALSE(gallery->taskRow(2)->ring());
  ASSERT_TRUE(gallery->taskRow(2)->timeCell());
  EXPECT_EQ(gallery->taskRow(2)->timeCell()->accessibleName(), "13:45");

  Segments* range = gallery->segments();
  QTest::mouseClick(range->segment("W"), Qt::LeftButton);
  EXPECT_EQ(gallery->range(), "W");
  // A second tap on the chosen segment must not clear it. The control leaves selecting to its
  // owner, so range() and selected() agree only if the gallery hands the tapped value back.
  QTest::mouseClick(range->segment("W"), Qt::LeftButton);
  EXPECT_EQ(gallery->range(), "W");
  EXPECT_EQ(range->selected(), "W");
}

INSTANTIATE_TEST_SUITE_P(All, Gallery, ::testing::ValuesIn(screenSetups({"nl", "en"})), ScreenSetupName());

// A null kit means the variable is unset and an empty one means it is set to nothing; both lead to
// the ordinary shell. The last case shows that a missing programme goes before the kit.
TEST(GallerySwitch, OnlyANonEmptyKitShowsItAfterTheSetup) {
  struct Case {
    const char* kit;
    bool programme;
    Home::Screen screen;
  } cases[] = {{nullptr, true, Home::Screen::Shell},
               {"", true, Home::Screen::Shell},
               {"1", true, Home::Screen::Kit},
               {"1", false, Home::Screen::Setup}};
  for (const Case& c : cases) {
    ScopedEnv env;
    c.kit ? env.set("VAMSU_KIT", c.kit) : env.unset("VAMSU_KIT");
    ScreenHarness screen;
    if (c.programme) screen.study(kStudy);
    screen.start();
    EXPECT_EQ(screen.root().findChild<Home*>()->screen(), c.screen) << (c.kit ? c.kit : "unset");
    EXPECT_EQ(bool(screen.root().findChild<KitGallery*>()), c.screen == Home::Screen::Kit);
  }
}

}  // namespace
}  // namespace vamsu::app
