/*
 * Starts the app the way the program does, in a bare content widget with the data folder pointed
 * at a temporary directory. When the backend opens, a VamsuApp appears, with an error page inside
 * it if the study can't be read; when opening fails, an OpenFailedApp takes its place. Tests break
 * and mend the study file or the opening itself, press the retry button and follow which app is
 * running. Starting is asynchronous, so they wait on a future or turn the event loop until a
 * condition holds.
 */
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppEntry.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/OpenFailedApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"
#include "app/ui/root/VamsuApp.h"
#include "app/data/AppError.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/root/LoadErrorView.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

using testing::finish;
using testing::readBytes;
using testing::ScopedEnv;
using testing::spin;
using testing::studyText;
using testing::writeBytes;

// The texts the user sees on the error page.
struct Shown {
  QString message;
  // Empty when the page has no button.
  QString button;
  bool operator==(const Shown&) const = default;
};

std::optional<Shown> shownError(QWidget& content) {
  auto* view = content.findChild<LoadErrorView*>();
  // A page that exists but is hidden counts as no error, because the user doesn't see it.
  if (!view || !view->isVisible()) return std::nullopt;
  auto* label = view->findChild<QLabel*>("loadErrorMessage");
  return Shown{label->text(), view->button() ? view->button()->text() : QString()};
}

template <typename T>
bool waitFor(T condition) {
  // Bounded by turns and not by time, so a condition that never comes true ends in false instead
  // of hanging. The last turn gets its own check after the loop.
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    testing::turn();
  }
  return condition();
}

// The environment is set before a test starts the app, so that the app finds the temporary folder
// and the test marker.
class Start : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("VAMSU_DATA", dir.path().toUtf8());
    env.set("VAMSU_TEST", "true");
    env.unset("VAMSU_FOTO");
    content.resize(500, 700);
    content.show();
  }
  // The language is shared by the whole process, and a test may have left it on another one.
  void TearDown() override { useAppLocale("nl"); }

  QString studyFile() const { return dir.filePath("vamsu.json"); }

  ScopedEnv env;
  QTemporaryDir dir;
  QWidget content;
};

TEST_F(Start, AnUnreadableStudyShowsWhyInTheUsersLanguageAndStaysAsItWas) {
  // Valid JSON, but a list where a study is an object with tables.
  writeBytes(studyFile(), "[]");
  const struct {
    const char* language;
    Shown shown;
  } cases[] = {
      {"nl", {"Je gegevens zijn nu niet te lezen.", "Opnieuw"}},
      {"en", {"Your data can’t be read right now.", "Try again"}},
      {"fr", {"Vos données sont illisibles pour le moment.", "Réessayer"}},
      {"de", {"Deine Daten lassen sich gerade nicht lesen.", "Erneut versuchen"}},
  };
  for (const auto& c : cases) {
    useAppLocale(c.language);
    // The same content widget is used for all four languages, so each start also has to replace
    // the app of the one before.
    ASSERT_TRUE(finish(startApp(&content)));
    spin();
    ASSERT_TRUE(qobject_cast<VamsuApp*>(runningApp(&content))) << "the storage itself opened";
    EXPECT_EQ(shownError(content), c.shown) << c.language;
  }
  // Four failed reads must not have overwritten the file with an empty study.
  EXPECT_EQ(readBytes(studyFile()), QByteArray("[]"));
}

// A field styled before it has a parent keeps the font it was polished
// with: the application's, which must be the app's face.
TEST_F(Start, AFieldStyledBeforeItHasAParentWritesInTheAppsFace) {
  runApp(&content);
  ASSERT_TRUE(waitFor([&] { return qobject_cast<VamsuApp*>(runningApp(&content)) != nullptr; }));
  auto* field = new QLineEdit;
  AppTheme::styleControl(field);
  field->ensurePolished();
  field->setParent(runningApp(&content));
  EXPECT_EQ(QFontInfo(field->font()).family(), "Inter");
}

// Reading a study can take long: the window draws its first frame first.
TEST_F(Start, TheWindowDrawsBeforeAppStarts) {
  struct Watch : QObject {
    QWidget* content;
    bool drawnWithoutApp = false;
    bool eventFilter(QObject*, QEvent* event) override {
      // Notes a paint that comes while no app is running yet.
      if (event->type() == QEvent::Paint && !runningApp(content)) drawnWithoutApp = true;
      // Returning false passes the event on, so the watch doesn't disturb the drawing it observes.
      return false;
    }
  } watch;
  watch.content = &content;
  content.installEventFilter(&watch);
  runApp(&content);
  // The call returns before there is an app; it arrives later through the event loop.
  EXPECT_FALSE(runningApp(&content));
  ASSERT_TRUE(waitFor([&] { return qobject_cast<VamsuApp*>(runningApp(&content)) != nullptr; }));
  EXPECT_TRUE(watch.drawnWithoutApp);
  content.removeEventFilter(&watch);
}

TEST_F(Start, TryingAgainAfterTheStudyWasRepairedShowsTheFirstScreen) {
  writeBytes(studyFile(), "[]");
  ASSERT_TRUE(finish(startApp(&content)));
  auto* root = qobject_cast<VamsuApp*>(runningApp(&content));
  ASSERT_TRUE(waitFor([&] { return shownError(content).has_value(); }));

  // Still broken: the same page again, ready for another try.
  QTest::mouseClick(content.findChild<LoadErrorView*>()->button(), Qt::LeftButton);
  // The page looks the same before and after the retry, so its text can't tell when the attempt is
  // over; retrying() can.
  ASSERT_TRUE(waitFor([&] {
    auto* view = content.findChild<LoadErrorView*>();
    return view && !view->retrying();
  }));
  EXPECT_EQ(shownError(content), (Shown{"Je gegevens zijn nu niet te lezen.", "Opnieuw"}));
  EXPECT_TRUE(content.findChild<LoadErrorView*>()->button()->isEnabled());

  writeBytes(studyFile(), studyText(Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}}}}}));
  QTest::mouseClick(content.findChild<LoadErrorView*>()->button(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return root->findChild<Home*>()->screen() == Home::Screen::Shell; }));
  spin();
  EXPECT_FALSE(shownError(content));
  // Trying again reloads inside the running app and keeps the root, unlike the case below where
  // the app itself is replaced.
  EXPECT_EQ(runningApp(&content), root);
}

TEST_F(Start, AStudyThatCannotBeOpenedGetsTheStandByAppUntilItOpens) {
  bool opens = false;
  StartServices services;
  // Reads opens at each attempt, so the test decides when the next retry succeeds.
  services.openBackend = [&] {
    if (!opens) return Future<std::shared_ptr<LocalBackend>>::failedWith(std::runtime_error("geen map"));
    return LocalBackend::open(BackendServices::standard());
  };
  ASSERT_TRUE(finish(startApp(&content, services)));
  auto* failed = qobject_cast<OpenFailedApp*>(runningApp(&content));
  ASSERT_TRUE(failed);
  EXPECT_EQ(shownError(content), (Shown{"Je gegevens zijn nu niet te lezen.", "Opnieuw"}));

  QTest::mouseClick(content.findChild<LoadErrorView*>()->button(), Qt::LeftButton);
  // A failed retry makes a new stand-by app, so a change of pointer is the sign that the attempt
  // ended. The old pointer is compared and no longer used otherwise.
  ASSERT_TRUE(waitFor([&] { return runningApp(&content) != failed; }));
  auto* again = qobject_cast<OpenFailedApp*>(runningApp(&content));
  ASSERT_TRUE(again);
  spin();

  opens = true;
  QTest::mouseClick(again->findChild<LoadErrorView*>()->button(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return qobject_cast<VamsuApp*>(runningApp(&content)) != nullptr; }));
  spin();
  // The stand-by apps must have left the content, not just be covered by the new one.
  EXPECT_EQ(content.findChildren<AppContainer*>().size(), 1);
  // The folder holds no study yet, so a successful opening leads to the setup.
  EXPECT_EQ(runningApp(&content)->findChild<Home*>()->screen(), Home::Screen::Setup);
  EXPECT_EQ(&ThemeSetting::current(), &runningApp(&content)->look());
}

}  // namespace
}  // namespace vamsu::app
