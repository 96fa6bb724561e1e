#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "lock/core/ZuveziCore.h"
#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::lock {
namespace {

TEST(ZuveziCoreTest, CameraCountsAsUnpairedUntilThePairingTestIsInstalled) {
  EXPECT_FALSE(ZuveziCore::cameraPaired());
  ZuveziCore::setCameraPaired([] { return true; });
  EXPECT_TRUE(ZuveziCore::cameraPaired());
  ZuveziCore::setCameraPaired([] { return false; });
  EXPECT_FALSE(ZuveziCore::cameraPaired());
}

// One process stores a session and ends; the next one reads it back through
// the engine. Nothing of a session may live only in memory.
TEST(ZuveziCoreTest, ASessionOutlivesTheProcessThatWroteIt) {
  QTemporaryDir config;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("TZ", "Europe/Amsterdam");
  const auto run = [&env](const char* command) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZUVEZI_SESSION_PROCESS), {QString::fromLatin1(command)});
    EXPECT_TRUE(process.waitForFinished(-1)) << command;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << command;
    EXPECT_EQ(process.exitCode(), 0) << command << process.readAllStandardError().toStdString();
    return Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  };

  const Json written = run("schrijf");
  EXPECT_TRUE(QFile::exists(config.filePath("TIRLU/groep.json")));
  const Json read = run("lees");

  const Json expected = Json::parse(R"({
    "actief": true,
    "start": 1700000000.25,
    "sessie": "4F1C2A9E-1111-4222-8333-944455556666",
    "blok": 25,
    "pauze": 5,
    "einde": ["af", 90],
    "vast": false,
    "pauzes": [[1700001500.75, 1700001800.25]],
    "bron": "tik",
    "slot": true,
    "slotSinds": 1700000060.25,
    "vak": ["v1", "Wiskunde B"],
    "selectie": "{\"applicationTokens\":[]}",
    "planVak": ["v1", "Wiskunde B"],
    "planTaak": ["t1", "Opdracht 3"],
    "planTaakTot": 1700002800.0
  })");
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(read.value(key, Json()), value) << key;
  }
  // The anchor of the first process still holds: same boot, the clocks agree
  // and less than a minute passed during the lock.
  const Json& anchor = written["anker"]["map"];
  EXPECT_EQ(read["anker"], written["anker"]);
  EXPECT_EQ(anchor["opstart"], QSysInfo::bootUniqueId().toStdString());
  EXPECT_TRUE(read["scheef"].is_null());
  EXPECT_NEAR(read["gelezenOp"].get<double>(), anchor["wand"].get<double>(), 60.0);
}

// One process begins a locked session and ends. The next one runs in the
// same boot half an hour later by the boot clock, with the wall clock set
// three hours ahead: it finds the same session running, with its rules and
// its break, at the measured time.
TEST(ZuveziCoreTest, ALockSessionRunsOnInTheNextProcessWhateverTheWallClockSays) {
  QTemporaryDir config;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("TZ", "Europe/Amsterdam");
  const auto run = [&env](const char* command, double wall, double mono) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZUVEZI_SESSION_PROCESS),
                  {QString::fromLatin1(command), QString::number(wall, 'f', 3), QString::number(mono, 'f', 3),
                   QStringLiteral("opstart-A")});
    EXPECT_TRUE(process.waitForFinished(-1)) << command;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << command;
    EXPECT_EQ(process.exitCode(), 0) << command << process.readAllStandardError().toStdString();
    return Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  };
  constexpr double start = 1'715'342'400;  // 2024-05-10 14:00 +02:00
  constexpr double mono = 5000;

  const Json begun = run("begin", start, mono);
  EXPECT_EQ(begun["start"], start);
  const Json read = run("sessie", start + 1800 + 3 * 3600, mono + 1800);

  const Json expected = Json::parse(R"({
    "nu": 1715344200.0,
    "scheef": 10800.0,
    "actief": true,
    "sessie": "4F1C2A9E-1111-4222-8333-944455556666",
    "start": 1715342400.0,
    "slotSinds": 1715342400.0,
    "regels": [25, 5, true, 90],
    "pauzes": [[1715342460.0, 1715342700.0]],
    "vak": ["v1", "Wiskunde B"]
  })");
  EXPECT_EQ(read, expected);
}

// Every step of a touch-out in a process of its own, on one boot clock: only
// the preferences carry the session from one to the next.
TEST(ZuveziCoreTest, ATouchOutAfterTheChoiceSpansProcesses) {
  QTemporaryDir config;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("TZ", "Europe/Amsterdam");
  const auto run = [&env](const char* command, double wall, double mono) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZUVEZI_SESSION_PROCESS),
                  {QString::fromLatin1(command), QString::number(wall, 'f', 3), QString::number(mono, 'f', 3),
                   QStringLiteral("opstart-B")});
    EXPECT_TRUE(process.waitForFinished(-1)) << command;
    EXPECT_EQ(process.exitCode(), 0) << command << process.readAllStandardError().toStdString();
    return Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  };
  constexpr double start = 1'715'342'400;  // 2024-05-10 14:00 +02:00
  constexpr double mono = 7000;

  EXPECT_EQ(run("kies", start, mono), Json::parse(R"({"opgeslagen": true})"));
  EXPECT_EQ(run("tik", start, mono), Json::parse(R"({"uitkomst": "started", "slot": true})"));
  EXPECT_EQ(run("tik", start + 600, mono + 600), Json::parse(R"({"uitkomst": "choose"})"));
  EXPECT_EQ(run("uittikken", start + 620, mono + 620), Json::parse(R"({"uitkomst": "stopped", "minuten": 10})"));

  PreferenceStore stored(config.filePath("TIRLU/groep.json"));
  const std::optional<PrefValue> records = stored.value("zuvezi.sessies");
  ASSERT_TRUE(records.has_value());
  const PrefList* list = records->get<PrefList>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  const PrefMap& record = *(*list)[0].get<PrefMap>();
  EXPECT_EQ(record.at("minuten"), PrefValue(std::int64_t{10}));
  EXPECT_EQ(record.at("vroeg"), PrefValue(true));
  EXPECT_EQ(record.at("bron"), PrefValue("tik"));

  const Json state = run("staat", start + 630, mono + 630);
  EXPECT_EQ(state["actief"], false);
  EXPECT_EQ(state["apps"], 1);
}

}  // namespace
}  // namespace vamsu::lock
