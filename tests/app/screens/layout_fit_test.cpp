#include <QFontInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/dnd/DndLinkSheet.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/shell/ShellTrial.h"
#include "app/ui/screens/touch/TikScreen.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/ForestSection.h"
#include "tests/app/screens/LayoutProbes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

// Every scene a screenshot run can open, at the phone's widths, a short
// laptop window, the desktop's first size and a small tablet, at text
// scales 1, 1.25, 1.5 and 2, in Dutch and German (all four languages at
// the narrowest and the smallest window), and the least window the app
// opens and a narrower one as short, in Dutch, German and French: nothing
// lies past the window, every label shows all its text and lines, no text
// is cut with an ellipsis, no texts are drawn over each other, no word is
// split, the buttons of a dialog share one text size, and the focus card's
// main button stands clear of the tab bar. One case per window, language
// and text scale opens every scene in turn on one root.
namespace vamsu::app {
namespace {

using testing::ScopedEnv;
using testing::ScreenHarness;

// Five activities with weekly goals, focus time this week and the week
// before, and a task, so the overview shows its week card with figures and
// the course page its blocks.
Json study() {
  Json courses = Json::array();
  const char* names[] = {"Wiskunde B", "Biologie", "Geschiedenis", "Frans", "Nederlandse taal en literatuur"};
  for (int k = 0; k < 5; ++k) {
    courses.push_back(Json{{"id", "c" + std::to_string(k)},
                           {"name", names[k]},
                           {"sort", k + 1},
                           {"color", k},
                           {"weekly_goal", 1 + k % 2}});
  }
  // The harness's clock stands on Monday 10 June 2024, 08:13 in Amsterdam.
  Json sessions = Json::array();
  const auto add = [&](const char* id, const char* course, const char* at, int minutes) {
    sessions.push_back(Json{{"id", id}, {"course_id", course}, {"started_at", at}, {"minutes", minutes}, {"source", "app"}});
  };
  add("s1", "c2", "2024-06-10T04:00:00.000Z", 75);
  add("s2", "c0", "2024-06-04T09:00:00.000Z", 80);
  add("s3", "c2", "2024-06-05T09:00:00.000Z", 60);
  Json tasks = Json::array({Json{{"id", "t1"}, {"course_id", "c0"}, {"title", "Hoofdstuk 4 samenvatten"},
                                 {"due", "2024-06-12"}, {"done", false}}});
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", courses},
              {"tasks", tasks},
              {"study_sessions", sessions}};
}

struct Look {
  QSize size;
  const char* language;
  const char* scale;
};

std::string nameOf(const Look& look) {
  std::string scale = look.scale;
  std::replace(scale.begin(), scale.end(), '.', '_');
  return std::to_string(look.size.width()) + "x" + std::to_string(look.size.height()) + "_" + look.language + "_" +
         scale;
}

// The sheets and steps a run opens first by name, as the run's start
// switch opens them.
const char* const kStartSheets[] = {
    "instellingen", "weergave", "privacy", "icloud", "icloud-keuze", "overstap", "omzeild", "mac-apps", "mac-sites",
    "oudermodus", "oudercode", "herstelcode", "ouder-mail", "ouder-bevestig", "meldingen", "meldingen-los", "doel", "doel-wiel", "apps", "tikpunten", "tikken",
    "tikken-tijd", "intikken-vraag", "intikken-vraag-leeg", "zonder-tikpunt", "streng-vraag", "vast-vraag",
    "routines", "routine", "routine-wiel", "routine-tik",
};

// The staged focus scenes of a run; the last six show the touch moment.
const char* const kFocusScenes[] = {
    "rust", "zonder", "routine", "aftellen", "zonderslot", "pauze", "slot",
    "aan", "timer", "wacht", "nog", "uit", "kiezen",
};

class LayoutFit : public ::testing::TestWithParam<Look> {
 public:
  // Everything on the window's top layer now (the top route when one is
  // open: the page under it is behind its scrim), as the user sees it.
  static void look(ScreenHarness& screen, const std::string& what) {
    screen.settle();
    QWidget* window = &screen.root();
    QWidget* layer = window;
    if (auto* nav = RootNavigator::find(screen.place()); nav && nav->top()) layer = nav->top();
    // LAYOUT_SHOT=<folder> keeps a picture of every scene there.
    if (qEnvironmentVariableIsSet("LAYOUT_SHOT")) {
      QString name = QString::fromStdString(what);
      name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
      screen.grab().save(qEnvironmentVariable("LAYOUT_SHOT") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    testing::expectShownWhole(layer, what);
  }
  static void answer(ScreenHarness& screen, const char* key) {
    QWidget* button = screen.place()->findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_TRUE(button) << key;
    if (auto* primary = qobject_cast<PrimaryButton*>(button)) button = primary->pressable();
    if (!qobject_cast<Pressable*>(button) && button->findChild<Pressable*>()) button = button->findChild<Pressable*>();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    screen.advance(std::chrono::milliseconds(600));
  }
  // Back to the first page: every route closed, every pushed page popped.
  static void closeAll(ScreenHarness& screen, shell::Shell* shell) {
    for (int round = 0; round < 4; ++round) {
      if (auto* nav = RootNavigator::find(screen.place())) {
        // The touch moment closes as its close button closes it.
        if (auto* moment = nav->top() ? qobject_cast<touch::TikScreen*>(nav->top()->content()) : nullptr) {
          moment->closeNow();
          screen.advance(std::chrono::milliseconds(700));
        }
        while (nav->top()) nav->top()->pop();
      }
      shell->pages()->popToFirst();
      screen.advance(std::chrono::milliseconds(700));
    }
  }
};

TEST_P(LayoutFit, EverySceneFitsTheWindow) {
  const Look look = GetParam();
  const QString language = QString::fromLatin1(look.language);
  ScopedEnv env;
  env.set("VAMSU_LETTER", look.scale);
  for (const char* key : {"VAMSU_KIT", "VAMSU_BLAD", "VAMSU_TAB", "VAMSU_FOCUS", "VAMSU_VAK", "VAMSU_TAAK"}) env.unset(key);
  // As in every run of the app, this computer's lock is in use (the root
  // says it is not under the test marker; the shell is built after).
  struct LockInUse {
    ~LockInUse() { setMacLockInUse(false); }
  } inUse;
  {
    ScreenHarness screen({look.size, Brightness::Light, language});
    screen.study(Json{{"programs", Json::array()}});
    screen.start();
    setMacLockInUse(true);
    screen.changeElsewhere(study());
    // The lock in use, with touching set up and one app chosen: its rows
    // and sheets show, the apps row with a figure and its unit.
    screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{
        {"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}, {"apps", 1}}));
    screen.settle();
    auto* shell = screen.root().findChild<shell::Shell*>();
    ASSERT_TRUE(shell);
    this->look(screen, "the overview");
    shell->select(2);
    screen.advance(std::chrono::milliseconds(700));
    this->look(screen, "the focus tab");
    shell->select(4);
    screen.advance(std::chrono::milliseconds(700));
    this->look(screen, "the settings tab");
    shell->select(0);
    screen.advance(std::chrono::milliseconds(700));
    openCourse(shell->pages()->currentWidget(), QStringLiteral("c0"));
    screen.advance(std::chrono::milliseconds(700));
    this->look(screen, "a course page");
    closeAll(screen, shell);
    openTaskSheet(shell->pages()->currentWidget(), TaskSheetArgs{});
    screen.advance(std::chrono::milliseconds(700));
    this->look(screen, "the new task sheet");
    closeAll(screen, shell);
    openDndLinkSheet(shell->pages()->currentWidget());
    screen.advance(std::chrono::milliseconds(700));
    this->look(screen, "the do-not-disturb sheet");
    closeAll(screen, shell);
    for (const char* sheet : kStartSheets) {
      // Some sheets read the name themselves to open their question.
      env.set("VAMSU_BLAD", sheet);
      shell->openStartSheet(QString::fromLatin1(sheet));
      screen.advance(std::chrono::milliseconds(2400));
      // It opened: a route over the page, the questions over their sheet.
      const RootNavigator* nav = RootNavigator::find(screen.place());
      const std::size_t routes = nav ? nav->routes().size() : 0;
      EXPECT_GE(routes, QString::fromLatin1(sheet).endsWith(QStringLiteral("-vraag")) ? 2u : 1u) << sheet;
      this->look(screen, std::string("the start sheet \"") + sheet + "\"");
      closeAll(screen, shell);
      env.unset("VAMSU_BLAD");
      ZuveziState::resetPlatform();
    }
    for (std::size_t k = 0; k < std::size(kFocusScenes); ++k) {
      const char* scene = kFocusScenes[k];
      shell->select(2);
      shell::stageFocusTrial(shell, QString::fromLatin1(scene));
      screen.advance(std::chrono::milliseconds(2600));
      if (k + 6 >= std::size(kFocusScenes)) {
        const RootNavigator* nav = RootNavigator::find(screen.place());
        EXPECT_TRUE(nav && nav->top() && qobject_cast<touch::TikScreen*>(nav->top()->content()))
            << "the touch moment of " << scene;
      }
      this->look(screen, std::string("the focus scene \"") + scene + "\"");
      closeAll(screen, shell);
    }
    ZuveziState::resetPlatform();
  }
  // A first run: the set-up's three questions.
  env.set("VAMSU_BLAD", "tikpunt");
  ScreenHarness screen({look.size, Brightness::Light, language});
  screen.study(Json::object());
  screen.start();
  this->look(screen, "the set-up's cloud question");
  answer(screen, "sync-nee");
  this->look(screen, "the set-up's touchpoint question");
  answer(screen, "tikpunt-later");
  ASSERT_TRUE(screen.place()->findChild<QWidget*>(QStringLiteral("begin"))) << "the focus form";
  this->look(screen, "the set-up's focus form");
}

// The words a row of lines shows, or none when one is cut.
std::optional<QString> whole(const QStringList& lines) {
  for (const QString& line : lines) {
    if (line.endsWith(QChar(0x2026))) return std::nullopt;
  }
  return lines.join(QLatin1Char(' '));
}

TEST(PrivacyDialog, TwoOptionsThatDoNotFitSideBySideStandOneAboveTheOtherWhole) {
  for (const char* scale : {"1", "2"}) {
    for (const int width : {320, 1200}) {
      SCOPED_TRACE(std::string(scale) + " " + std::to_string(width));
      ScopedEnv env;
      env.set("VAMSU_LETTER", scale);
      ScreenHarness screen({QSize(width, 844), Brightness::Light, QStringLiteral("fr")});
      screen.study(study());
      screen.start();
      shell::openPrivacy(screen.place());
      screen.advance(std::chrono::milliseconds(600));
      auto* statement = screen.root().findChild<Pressable*>(QStringLiteral("privacy-verklaring"));
      auto* terms = screen.root().findChild<Pressable*>(QStringLiteral("privacy-voorwaarden"));
      ASSERT_TRUE(statement && terms);
      for (Pressable* option : {statement, terms}) {
        auto* label = option->findChild<KitLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(whole(label->shownLines()), label->text()) << label->text().toStdString();
      }
      const QRect a(statement->mapTo(&screen.root(), QPoint()), statement->size());
      const QRect b(terms->mapTo(&screen.root(), QPoint()), terms->size());
      if (width == 320) {
        EXPECT_GE(b.top(), a.bottom()) << "one above the other";
      } else if (std::string(scale) == "1") {
        EXPECT_EQ(a.top(), b.top()) << "side by side";
        EXPECT_LT(a.right(), b.left());
      }
    }
  }
}

// At text scale 2 in a narrow window the set-up's buttons show their whole
// labels (two lines where one is too short), and the field for an own
// activity writes at the page's text scale.
TEST(SetupButtons, ShowTheirWholeLabelsAndTheFieldTakesTheTextScale) {
  int fieldText[2] = {0, 0};
  int k = 0;
  for (const char* scale : {"1", "2"}) {
    ScopedEnv env;
    env.set("VAMSU_LETTER", scale);
    env.set("VAMSU_BLAD", "tikpunt");
    ScreenHarness screen({QSize(320, 844), Brightness::Light, QStringLiteral("fr")});
    screen.study(Json::object());
    screen.start();
    const auto buttonsWhole = [&](const char* step) {
      for (auto* button : screen.place()->findChildren<PrimaryButton*>()) {
        if (!button->isVisibleTo(screen.place())) continue;
        EXPECT_EQ(whole(button->shownLines()), button->label()) << step << " at " << scale;
      }
    };
    buttonsWhole("the cloud question");
    LayoutFit::answer(screen, "sync-nee");
    buttonsWhole("the touchpoint question");
    LayoutFit::answer(screen, "tikpunt-later");
    buttonsWhole("the focus form");
    auto* field = screen.place()->findChild<QLineEdit*>(QStringLiteral("bezigheid-eigen"));
    ASSERT_TRUE(field);
    fieldText[k++] = QFontInfo(field->font()).pixelSize();
  }
  EXPECT_EQ(fieldText[1], 2 * fieldText[0]);
}

// The forest's sky reaches the window's edges; its trees stand in the
// page's column.
TEST(OverviewForest, TheSkyReachesTheWindowsEdges) {
  ScreenHarness screen({testing::kPhoneSize, Brightness::Light, QStringLiteral("nl")});
  screen.study(study());
  screen.start();
  auto* forest = screen.root().findChild<tree::ForestSection*>();
  ASSERT_TRUE(forest);
  QWidget* scene = forest->scene();
  PageFrame* page = nullptr;
  for (QWidget* up = forest; up && !page; up = up->parentWidget()) page = qobject_cast<PageFrame*>(up);
  ASSERT_TRUE(page);
  EXPECT_EQ(scene->mapTo(&screen.root(), QPoint()).x(), 0);
  EXPECT_EQ(scene->width(), page->scroll()->viewport()->width()) << "up to the page's scroll bar";
  ASSERT_FALSE(forest->plan().spots.empty());
  for (const auto& spot : forest->plan().spots) {
    auto* tree = forest->treeOf(QStringLiteral("c%1").arg(spot.index));
    ASSERT_TRUE(tree);
    const int centre = tree->mapTo(&screen.root(), tree->rect().center()).x();
    EXPECT_GE(centre, 20);
    EXPECT_LE(centre, screen.root().width() - 20);
  }
}

std::vector<Look> looks() {
  std::vector<Look> all;
  const QSize narrow(320, 844), small(800, 480);
  for (const QSize size : {narrow, QSize(390, 844), QSize(1000, 560), QSize(1200, 800), small}) {
    const bool everyLanguage = size == narrow || size == small;
    for (const char* language : {"nl", "de", "en", "fr"}) {
      if (!everyLanguage && language != std::string("nl") && language != std::string("de")) continue;
      for (const char* scale : {"1", "1.25", "1.5", "2"}) all.push_back({size, language, scale});
    }
  }
  // The least window the app opens (390 by 620) and a narrower one as
  // short: the pages scroll most there.
  for (const QSize size : {QSize(390, 620), QSize(320, 620)}) {
    for (const char* language : {"nl", "de", "fr"}) {
      for (const char* scale : {"1", "1.5", "2"}) all.push_back({size, language, scale});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(All, LayoutFit, ::testing::ValuesIn(looks()),
                         [](const ::testing::TestParamInfo<Look>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace vamsu::app
