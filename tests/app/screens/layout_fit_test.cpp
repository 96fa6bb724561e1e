#include <QFontInfo>
#include <QScrollArea>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/ForestSection.h"
#include "tests/app/screens/LayoutProbes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

// The screens a new user meets first, at a phone's width, a narrow phone's
// and the desktop's, at text scales 1, 1.31 and 2, in the four languages:
// nothing lies past the sides of the window, every label shows all its
// lines, and no word is split over two lines. One test per language and
// width builds each screen once per text scale.
namespace vamsu::app {
namespace {

using testing::ScopedEnv;
using testing::ScreenHarness;

// Five activities with weekly goals and focus time this week and the week
// before, so the overview shows its week card with figures.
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
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", courses},
              {"study_sessions", sessions}};
}

struct Look {
  int width;
  const char* language;
};

std::string nameOf(const Look& look) { return std::to_string(look.width) + "_" + look.language; }

class LayoutFit : public ::testing::TestWithParam<Look> {
 public:
  // Everything on the window now, as the user sees it.
  void look(ScreenHarness& screen, const std::string& what) {
    screen.settle();
    QWidget* window = &screen.root();
    for (const testing::Past& p : testing::pastTheWindow(window)) {
      ADD_FAILURE() << what << ": " << p.what << " lies from " << p.left << " to " << p.right << " in a window "
                    << window->width() << " wide";
    }
    for (const testing::Cut& c : testing::cutLabels(window)) {
      ADD_FAILURE() << what << ": \"" << c.text << "\" at " << c.width << " wide has " << c.height << " of the "
                    << c.needed << " its lines need";
    }
    for (const testing::Split& s : testing::splitWords(window)) {
      ADD_FAILURE() << what << ": \"" << s.text << "\" breaks inside a word before \"" << s.line << "\"";
    }
  }
  static void answer(ScreenHarness& screen, const char* key) {
    QWidget* button = screen.place()->findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_TRUE(button) << key;
    if (auto* primary = qobject_cast<PrimaryButton*>(button)) button = primary->pressable();
    if (!qobject_cast<Pressable*>(button) && button->findChild<Pressable*>()) button = button->findChild<Pressable*>();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    screen.advance(std::chrono::milliseconds(600));
  }
  static void closeRoutes(ScreenHarness& screen) {
    if (auto* nav = RootNavigator::find(screen.place())) {
      while (nav->top()) nav->top()->pop();
    }
    screen.advance(std::chrono::milliseconds(600));
  }
};

TEST_P(LayoutFit, TheFirstScreensFitTheWindowAtEveryTextScale) {
  const Look look = GetParam();
  const QString language = QString::fromLatin1(look.language);
  for (const char* scale : {"1", "1.31", "2"}) {
    const std::string at = std::string(" at text scale ") + scale;
    ScopedEnv env;
    env.set("VAMSU_LETTER", scale);
    for (const char* key : {"VAMSU_KIT", "VAMSU_BLAD", "VAMSU_TAB"}) env.unset(key);
    {
      ScreenHarness screen({QSize(look.width, 844), Brightness::Light, language});
      screen.study(study());
      screen.start();
      // The lock in use, with touching set up: its rows and sheet show.
      screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(
          Json{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}}));
      screen.settle();
      this->look(screen, "the overview" + at);
      auto* shell = screen.root().findChild<shell::Shell*>();
      ASSERT_TRUE(shell);
      shell->select(4);
      this->look(screen, "the settings" + at);
      shell::openPrivacy(screen.place());
      screen.advance(std::chrono::milliseconds(600));
      this->look(screen, "the privacy dialog" + at);
      closeRoutes(screen);
      ASSERT_TRUE(openStartScene(StartScene::TouchSheet, screen.place(), QStringLiteral("tikken")));
      screen.advance(std::chrono::milliseconds(600));
      this->look(screen, "the touching sheet" + at);
      closeRoutes(screen);
      ZuveziState::resetPlatform();
    }
    // A first run: the set-up's three questions.
    env.set("VAMSU_BLAD", "tikpunt");
    ScreenHarness screen({QSize(look.width, 844), Brightness::Light, language});
    screen.study(Json::object());
    screen.start();
    this->look(screen, "the set-up's cloud question" + at);
    answer(screen, "sync-nee");
    this->look(screen, "the set-up's touchpoint question" + at);
    answer(screen, "tikpunt-later");
    ASSERT_TRUE(screen.place()->findChild<QWidget*>(QStringLiteral("begin"))) << "the focus form" << at;
    this->look(screen, "the set-up's focus form" + at);
  }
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
  for (const char* language : {"nl", "en", "fr", "de"}) {
    for (const int width : {320, 390, 1200}) all.push_back({width, language});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(All, LayoutFit, ::testing::ValuesIn(looks()),
                         [](const ::testing::TestParamInfo<Look>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace vamsu::app
