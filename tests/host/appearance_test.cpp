/*
 * Checks how the look is chosen: a stored text is looked up first, then turned into light or dark,
 * and that into a background colour. The lookup cases each build their own data folder and
 * environment, so none sees another's settings.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "host/Appearance.h"

namespace vamsu::host {
namespace {

TEST(Appearance, StoredLookRule) {
  struct Case {
    const char* name;
    const char* thema;       // nullptr: unset
    // An empty string still makes a file, of zero bytes; only nullptr leaves the folder without
    // one.
    const char* settings;    // nullptr: no apparaat.json
    std::optional<QString> look;
  } cases[] = {
      {"forced dark", "donker", R"({"weergave":"licht"})", "donker"},
      {"forced light", "licht", nullptr, "licht"},
      {"auto falls through", "auto", R"({"weergave":"donker"})", "donker"},
      {"stored light", nullptr, R"({"weergave":"licht","taal":"nl"})", "licht"},
      {"stored other text", nullptr, R"({"weergave":"auto"})", "auto"},
      {"no file", nullptr, nullptr, std::nullopt},
      {"not json", nullptr, "{weergave: licht", std::nullopt},
      {"top level list", nullptr, R"(["weergave","licht"])", std::nullopt},
      {"not a text", nullptr, R"({"weergave":1})", std::nullopt},
      {"missing key", nullptr, R"({"taal":"nl"})", std::nullopt},
      {"empty file", nullptr, "", std::nullopt},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString file = dir.filePath("apparaat.json");
    // The inner scope closes the file, which flushes the bytes before storedLook reads them.
    if (c.settings) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.settings);
    }
    // Starts empty rather than from the system environment, so a VAMSU_THEMA set on the machine
    // cannot decide a case.
    QProcessEnvironment env;
    env.insert("VAMSU_DATA", dir.path());
    if (c.thema) env.insert("VAMSU_THEMA", c.thema);
    EXPECT_EQ(storedLook(env), c.look) << c.name;

    if (c.settings) {  // only read, never repaired or rewritten
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), QByteArray(c.settings)) << c.name;
    } else {
      EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
  }
}

TEST(Appearance, EmptyDataFolderMeansApplicationSupport) {
  QTemporaryDir xdg;
  ASSERT_TRUE(QDir(xdg.path()).mkpath("TIRLU"));
  QFile f(xdg.filePath("TIRLU/apparaat.json"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"weergave":"donker"})");
  f.close();
  // Set in the process itself, as env carries only the empty VAMSU_DATA; the lookup must then find
  // TIRLU/apparaat.json under this folder.
  qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
  QProcessEnvironment env;
  env.insert("VAMSU_DATA", "");
  EXPECT_EQ(storedLook(env), QString("donker"));
  qunsetenv("XDG_DATA_HOME");
}

TEST(Appearance, EffectiveLookAndBackground) {
  EXPECT_EQ(effectiveLook(QString("licht"), true), Look::Light);
  EXPECT_EQ(effectiveLook(QString("donker"), false), Look::Dark);
  // "auto" and no stored look both follow the flag: true gives dark, false gives light. The
  // explicit looks above win against the opposite flag.
  EXPECT_EQ(effectiveLook(QString("auto"), true), Look::Dark);
  EXPECT_EQ(effectiveLook(std::nullopt, false), Look::Light);
  EXPECT_EQ(backgroundFor(Look::Light), QColor(243, 241, 236));
  EXPECT_EQ(backgroundFor(Look::Dark), QColor(20, 20, 22));
}

}  // namespace
}  // namespace vamsu::host
