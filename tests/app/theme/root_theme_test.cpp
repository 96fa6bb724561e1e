/*
 * Builds the whole app window on a temporary folder and checks that its background, page language
 * and menu bar messages follow the stored choice, a forced look, the system palette and the system
 * language. The tests get their window from makeRoot, and steer it afterwards through its look,
 * the application palette or the languages field. Palette, locale, current theme setting and
 * current messenger are shared by the whole process, so what a test changes there has to be put
 * back before the next one runs.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "app/ui/root/VamsuApp.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "app/data/device/FileMemory.h"
#include "app/data/device/MenuBarLook.h"
#include "app/data/study/LocalBackend.h"
#include "platform/files/FileSystem.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {
namespace {

using vamsu::testing::ScopedEnv;

// Reads the middle pixel of a fresh grab, so the tests need bare background there. The position
// comes from the image's own size, which keeps it in the middle when the screen scales the grab.
QColor shownBackground(VamsuApp& root) {
  const QImage image = root.shotBoundary()->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Changes only the Window role of the current palette; a light or dark grey there plays the part
// of the system's look.
QPalette systemPalette(const QColor& window) {
  QPalette p = QApplication::palette();
  p.setColor(QPalette::Window, window);
  return p;
}

class RootTheme : public ::testing::Test {
 protected:
  void SetUp() override { original = QApplication::palette(); }
  // Runs after a failed test too, so a dark palette or a foreign language does not leak into the
  // next one.
  void TearDown() override {
    QApplication::setPalette(original);
    useAppLocale("nl");
  }

  // The app takes over the look, so tests reach it through root->look() afterwards. The memory
  // stays with the fixture, which outlives a root held in a test body.
  std::unique_ptr<VamsuApp> makeRoot(std::unique_ptr<ThemeSetting> look) {
    BackendServices services;
    services.files = &FileSystem::real();
    services.clock = &Clock::system();
    services.timers = &TimerSource::system();
    services.dataFolder = dir.path();
    services.support = dir.path();
    services.cloudAllowed = false;
    auto backend = std::make_shared<LocalBackend>(services, openOwnStorage(services));
    RootServices root;
    // Reads the field at each call instead of copying it now, so a test can change the preferred
    // languages while the app runs.
    root.languages = [this] { return languages; };
    auto app = std::make_unique<VamsuApp>(backend, memory, std::nullopt, std::move(look), nullptr,
                                          root);
    app->resize(400, 300);
    return app;
  }

  QPalette original;
  QStringList languages{"nl-NL"};
  QTemporaryDir dir;
  // Asks for the folder when it needs it. It is declared after dir and therefore destroyed before
  // it.
  FileMemory memory{[this] { return dir.path(); }};
};

TEST_F(RootTheme, BackgroundFollowsTheChoiceTheForcedLookAndTheSystem) {
  QApplication::setPalette(systemPalette(QColor(250, 250, 250)));
  auto root = makeRoot(ThemeSetting::load(memory, std::nullopt));
  ThemeSetting& look = root->look();
  EXPECT_EQ(&ThemeSetting::current(), &look);
  EXPECT_EQ(shownBackground(*root), AppColors::light().background);

  // Automatic: a system switch to dark turns the app dark.
  QApplication::setPalette(systemPalette(QColor(30, 30, 30)));
  EXPECT_EQ(shownBackground(*root), AppColors::dark().background);

  // The palette is still the dark one here, so a light background can only come from the choice.
  look.choose(ThemeChoice::Light);
  EXPECT_EQ(shownBackground(*root), AppColors::light().background);
  look.choose(ThemeChoice::Dark);
  EXPECT_EQ(shownBackground(*root), AppColors::dark().background);

  // The root owned the setting that was current. Its choice was Dark, so reading Auto afterwards
  // shows that another object has taken its place.
  root.reset();
  EXPECT_EQ(ThemeSetting::current().choice(), ThemeChoice::Auto) << "a default is put back";
}

TEST_F(RootTheme, AForcedLookStaysForTheRun) {
  // The forced look and the choice are kept apart: Light is stored as "licht", while the window
  // stays dark.
  auto root = makeRoot(ThemeSetting::load(memory, QString("donker")));
  root->look().choose(ThemeChoice::Light);
  EXPECT_EQ(shownBackground(*root), AppColors::dark().background);
  EXPECT_EQ(memory.read("weergave"), Json("licht"));
}

TEST_F(RootTheme, ASystemLanguageChangeRebuildsThePagesInTheNewLanguage) {
  useAppLocale("en");
  languages = {"en-US"};
  auto root = makeRoot(std::make_unique<ThemeSetting>());
  PhoneFrame* first = root->frame();
  EXPECT_EQ(root->pageLanguage(), QString("en"));

  // A dialog's standard button that stays on screen through the changes.
  QDialogButtonBox shown(QDialogButtonBox::Cancel);
  EXPECT_EQ(shown.button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));

  // Each step continues from the one before. From "fr-CA" to "fr-FR" the language stays "fr", so
  // the pages are kept; "es-ES" has no translation, so "de-CH" wins when it comes next, and
  // English when nothing follows.
  struct Step {
    QStringList preferred;
    const char* language;
    bool rebuilt;
    const char* cancel;  // the toolkit's own text
  } steps[] = {{{"fr-CA", "en-US"}, "fr", true, "Annuler"},
               {{"fr-FR"}, "fr", false, "Annuler"},
               {{"nl-BE"}, "nl", true, "Annuleren"},
               {{"es-ES", "de-CH"}, "de", true, "Abbrechen"},
               {{"es-ES"}, "en", true, "Cancel"}};
  for (const auto& s : steps) {
    languages = s.preferred;
    // The list must be changed before this event is sent, because the app looks at it again in
    // response.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCoreApplication::processEvents();  // the toolkit tells its widgets
    // A box made after the change and one that was already on screen get their text at different
    // moments, so both are checked.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
              QString::fromUtf8(s.cancel));
    EXPECT_EQ(shown.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(s.cancel));
    EXPECT_EQ(currentLocalizations().localeName(), QString(s.language));
    EXPECT_EQ(root->pageLanguage(), QString(s.language));
    // Compares with the frame of the previous step, not with the very first one; that is why it is
    // moved on at the end of the loop.
    EXPECT_EQ(root->frame() != first, s.rebuilt) << s.language;
    // The start logo wraps the page inside the screenshot boundary.
    EXPECT_TRUE(root->shotBoundary()->isAncestorOf(root->frame()));
    first = root->frame();
  }
  EXPECT_EQ(QLocale().language(), QLocale::English) << "dates and numbers follow";
}

TEST_F(RootTheme, TheExecutableHearsTheLookOnlyWhenItChanges) {
  ScopedEnv env;
  env.unset("VAMSU_TEST");
  Messenger messenger;
  Messenger::setCurrent(&messenger);
  std::vector<std::pair<std::string, Json>> heard;
  // The same channel carries the menu's tabs; only the look counts here.
  messenger.setHandler(channels::kMenuBar, [&](const std::string& m, const Json& a, Responder r) {
    // Other methods are left out of the list but still answered below, so that no sender is left
    // without a reply.
    if (m == "thema") heard.emplace_back(m, a);
    r(Json());
  });
  // Handling one event can queue another, so several rounds run before the messages are counted.
  auto settle = [] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };

  auto root = makeRoot(ThemeSetting::load(memory, std::nullopt));
  root->attachMenuBar();
  settle();
  root->look().choose(ThemeChoice::Dark);
  settle();
  root->look().choose(ThemeChoice::Light);
  settle();
  // Choosing Light a second time must add nothing: auto on attaching, then donker and licht, makes
  // three messages.
  root->look().choose(ThemeChoice::Light);
  settle();
  using Heard = std::vector<std::pair<std::string, Json>>;
  EXPECT_EQ(heard, (Heard{{"thema", "auto"}, {"thema", "donker"}, {"thema", "licht"}}));

  // A forced look is what the executable shows, whatever is chosen.
  heard.clear();
  // The memory still holds "licht" from the steps above, so "donker" can only come from the forced
  // look.
  const auto forcedLook = ThemeSetting::load(memory, QString("donker"));
  MenuBarLook forced(*forcedLook);
  forced.attach();
  settle();
  EXPECT_EQ(heard, (Heard{{"thema", "donker"}}));
  // The messenger is a local object and must not stay current once the test ends.
  Messenger::setCurrent(nullptr);
}

}  // namespace
}  // namespace vamsu::app
