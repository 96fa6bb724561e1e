#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/AppEntry.h"
#include "app/l10n/AppLocalizations.h"

// The language is chosen once, when App starts, from the environment the
// process was started with; so each case runs App's entry in a process of
// its own.
namespace vamsu::app {
namespace {

TEST(StartLanguage, ComesFromTheSystemsPreferredLanguages) {
  struct Case {
    const char* language;  // LANGUAGE, the list of preferred languages
    const char* lang;      // LANG
    const char* chosen;
  } cases[] = {
      {nullptr, "de_DE.UTF-8", "de"},
      {"de", "de_DE.UTF-8", "de"},
      {nullptr, "de_CH.UTF-8", "de"},
      {"es:fr", "es_ES.UTF-8", "fr"},
      {nullptr, "es_ES.UTF-8", "en"},
      {nullptr, "nl_BE.UTF-8", "nl"},
  };
  QTemporaryDir home;
  for (const auto& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* k : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "VAMSU_FOTO", "VAMSU_THEMA"}) {
      env.remove(k);
    }
    if (c.language) env.insert("LANGUAGE", c.language);
    env.insert("LANG", c.lang);
    env.insert("TIRLU_EXPECTED_LANGUAGE", c.chosen);
    env.insert("VAMSU_TEST", "true");
    env.insert("VAMSU_DATA", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=StartLanguage.DISABLED_ChildRunsTheEntry",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitCode(), 0) << c.lang << " " << (c.language ? c.language : "")
                                   << child.readAllStandardOutput().toStdString();
  }
}

// Run only as the child of the test above.
TEST(StartLanguage, DISABLED_ChildRunsTheEntry) {
  const QString expected = qEnvironmentVariable("TIRLU_EXPECTED_LANGUAGE");
  ASSERT_FALSE(expected.isEmpty());
  QWidget content;
  runApp(&content);
  EXPECT_EQ(currentLocalizations().localeName(), expected);
  EXPECT_EQ(QLocale().language(), QLocale(expected).language());
}

}  // namespace
}  // namespace vamsu::app
