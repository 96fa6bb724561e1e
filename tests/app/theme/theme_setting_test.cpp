/*
 * Checks how the theme setting is loaded from apparaat.json, stored again and turned into a
 * brightness and a theme mode. The setting works through a FileMemory on a temporary folder, while
 * writeFile and fileBytes go to the same file directly, so the tests can compare exact bytes. The
 * choice and the forced look are separate values throughout: the first is what gets stored, the
 * second decides what is shown.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/device/ThemeSetting.h"
#include "app/l10n/AppLocalizations.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

class ThemeSettingTest : public ::testing::Test {
 protected:
  // The label test ends in German, and the locale belongs to the whole process.
  void TearDown() override { useAppLocale("nl"); }

  // Replaces the whole file, and closes it on return so the memory can read it. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void writeFile(const QByteArray& bytes) {
    QFile f(dir.filePath("apparaat.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that is missing or cannot be opened gives the same empty result as an empty file.
  QByteArray fileBytes() const {
    QFile f(dir.filePath("apparaat.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  FileMemory memory{[this] { return dir.path(); }};
};

// The stored value and the forced one are judged separately: "donker" in the file with "licht"
// forced gives choice Dark and force Light. A stored value that is not recognised falls back to
// Auto, be it "Donker" with a capital, a number or a file that is not JSON. Forcing "auto" forces
// nothing.
TEST_F(ThemeSettingTest, StoredAndForcedValuesAreRead) {
  struct Case {
    const char* file;
    std::optional<QString> forced;
    ThemeChoice choice;
    std::optional<ThemeChoice> force;
  } cases[] = {
      {nullptr, std::nullopt, ThemeChoice::Auto, std::nullopt},
      {R"({"weergave":"licht"})", std::nullopt, ThemeChoice::Light, std::nullopt},
      {R"({"weergave":"donker"})", QString("licht"), ThemeChoice::Dark, ThemeChoice::Light},
      {R"({"weergave":"Donker"})", QString("donker"), ThemeChoice::Auto, ThemeChoice::Dark},
      {R"({"weergave":"auto"})", QString("auto"), ThemeChoice::Auto, std::nullopt},
      {R"({"weergave":1})", QString(""), ThemeChoice::Auto, std::nullopt},
      {"niet te lezen", std::nullopt, ThemeChoice::Auto, std::nullopt},
  };
  for (const auto& c : cases) {
    // The rows share one folder, so without this the row without a file would find the one from an
    // earlier run of the loop.
    QFile::remove(dir.filePath("apparaat.json"));
    if (c.file) writeFile(c.file);
    const auto setting = ThemeSetting::load(memory, c.forced);
    EXPECT_EQ(setting->choice(), c.choice) << (c.file ? c.file : "none");
    EXPECT_EQ(setting->forced(), c.force) << (c.file ? c.file : "none");
    EXPECT_EQ(setting->memory(), &memory);
  }
}

TEST_F(ThemeSettingTest, ChoosingStoresTheChoiceAndOnlyWhenItChanges) {
  // A key of another part of the app, which has to survive every write of the theme.
  writeFile(R"({"bomen":true})");
  auto setting = ThemeSetting::load(memory, std::nullopt);
  QSignalSpy changed(setting.get(), &ThemeSetting::changed);

  bool done = false;
  setting->choose(ThemeChoice::Dark, [&] { done = true; });
  // No event loop runs in between, so the callback must have been called before choose returns.
  EXPECT_TRUE(done);
  EXPECT_EQ(fileBytes(), QByteArray(R"({"bomen":true,"weergave":"donker"})"));
  EXPECT_EQ(changed.count(), 1);

  // The same choice again writes nothing: a hand-written file stays as it is.
  writeFile(R"({ "bomen": true, "weergave": "donker" })");
  setting->choose(ThemeChoice::Dark);
  EXPECT_EQ(fileBytes(), QByteArray(R"({ "bomen": true, "weergave": "donker" })"));
  // Still one: the repeated Dark gives no signal either.
  EXPECT_EQ(changed.count(), 1);

  setting->choose(ThemeChoice::Light);
  EXPECT_EQ(memory.read("weergave"), Json("licht"));
  // Auto is stored by taking the key out, which leaves only the other key in the file.
  setting->choose(ThemeChoice::Auto);
  EXPECT_EQ(fileBytes(), QByteArray(R"({"bomen":true})"));
  // Dark, Light and Auto each changed the choice, and the repeated Dark did not.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(ThemeSettingTest, AForcedLookWinsButTheChoiceIsStillStored) {
  auto setting = ThemeSetting::load(memory, QString("donker"));
  setting->choose(ThemeChoice::Light);
  EXPECT_EQ(memory.read("weergave"), Json("licht"));
  // The label belongs to the choice, not to the look on screen, so it reads "Licht" while the
  // effective look is Dark.
  EXPECT_EQ(themeChoiceLabel(setting->choice()), QString("Licht"));
  EXPECT_EQ(setting->effective(), ThemeChoice::Dark);
  // The argument is the system's brightness; a forced look overrules it.
  EXPECT_EQ(setting->brightness(Brightness::Light), Brightness::Dark);
  EXPECT_EQ(setting->themeMode(), ThemeMode::Dark);
}

// Only Auto passes the system's brightness on, so its two results differ; Light and Dark give the
// same answer for both.
TEST_F(ThemeSettingTest, BrightnessAndModeFollowTheEffectiveLook) {
  struct Case {
    ThemeChoice choice;
    Brightness onLight, onDark;
    ThemeMode mode;
  } cases[] = {
      {ThemeChoice::Auto, Brightness::Light, Brightness::Dark, ThemeMode::System},
      {ThemeChoice::Light, Brightness::Light, Brightness::Light, ThemeMode::Light},
      {ThemeChoice::Dark, Brightness::Dark, Brightness::Dark, ThemeMode::Dark},
  };
  for (const auto& c : cases) {
    const ThemeSetting s(c.choice);
    EXPECT_EQ(s.brightness(Brightness::Light), c.onLight);
    EXPECT_EQ(s.brightness(Brightness::Dark), c.onDark);
    EXPECT_EQ(s.themeMode(), c.mode);
  }
}

TEST_F(ThemeSettingTest, LabelsInTheFourLanguages) {
  struct Case {
    const char* lang;
    const char* labels[3];
  } cases[] = {{"nl", {"Automatisch", "Licht", "Donker"}},
               {"en", {"Automatic", "Light", "Dark"}},
               {"fr", {"Automatique", "Clair", "Sombre"}},
               {"de", {"Automatisch", "Hell", "Dunkel"}}};
  for (const auto& c : cases) {
    useAppLocale(c.lang);
    // Must keep the order of the label columns above, since both are read with the same index.
    const ThemeChoice order[] = {ThemeChoice::Auto, ThemeChoice::Light, ThemeChoice::Dark};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(themeChoiceLabel(order[i]), QString(c.labels[i])) << c.lang;
    }
  }
}

// current() returns a reference, so there has to be a default when nothing is set. That default
// has no memory behind it.
TEST_F(ThemeSettingTest, CurrentIsADefaultUntilOneIsMadeCurrent) {
  EXPECT_EQ(ThemeSetting::current().choice(), ThemeChoice::Auto);
  EXPECT_EQ(ThemeSetting::current().memory(), nullptr);
  // Lives on the stack and is made current by address, so it has to be withdrawn before the test
  // ends.
  ThemeSetting own(ThemeChoice::Dark, std::nullopt, &memory);
  ThemeSetting::setCurrent(&own);
  EXPECT_EQ(&ThemeSetting::current(), &own);
  // Null brings the default back, without the Dark choice or the memory of the setting that was
  // current.
  ThemeSetting::setCurrent(nullptr);
  EXPECT_EQ(ThemeSetting::current().choice(), ThemeChoice::Auto);
  EXPECT_EQ(ThemeSetting::current().memory(), nullptr);
}

}  // namespace
}  // namespace vamsu::app
