// A focus session that outlives its process: a small app process starts it
// through the real store and is killed with SIGKILL, the saved moments are
// moved back as if the app had been gone for a long while, and the real
// executable on the same data folder takes the session up, ends it at its
// last heartbeat and stores its rows, cut at midnight, exactly once.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/Waiting.h"

namespace {

QJsonObject readObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

void writeObject(const QString& path, const QJsonObject& object) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(object).toJson());
}

qint64 amsterdamMillis(int y, int m, int d, int h, int min, int s) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone("Europe/Amsterdam")).toMSecsSinceEpoch();
}

// Until `done` holds, however long the processes take; false once `process`
// (when given) ended first.
bool waitFor(const std::function<bool()>& done, const QProcess* process = nullptr) {
  bool came = false;
  vamsu::testing::waitUntil([&] { return (came = done()) || (process && process->state() == QProcess::NotRunning); });
  return came;
}

struct Row {
  QString start;
  int minutes = 0;
  QString source;
  QString course;
  bool ended = false;
};

class FocusRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile study(studyPath());
    ASSERT_TRUE(study.open(QIODevice::WriteOnly));
    study.write(R"({"version": 1, "tables": {
      "programs": [{"id": "p", "name": "Vwo 5", "years": 1}],
      "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde"}]}})");
  }

  QString folder() const { return home.filePath("data-folder"); }
  QString studyPath() const { return QDir(folder()).filePath("vamsu.json"); }
  QString devicePath() const { return QDir(folder()).filePath("apparaat.json"); }

  QProcessEnvironment env() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("TZ", "Europe/Amsterdam");
    e.insert("XDG_DATA_HOME", home.filePath("data"));
    e.insert("XDG_CONFIG_HOME", home.filePath("config"));
    e.insert("VAMSU_DATA", folder());
    for (const char* k : {"VAMSU_TEST", "VAMSU_THEMA", "VAMSU_SCHERP", "VAMSU_MAAT", "VAMSU_WACHT", "VAMSU_FOTO"}) {
      e.remove(k);
    }
    return e;
  }

  // Process 1: starts a session on "wi", beats once, and is killed with
  // SIGKILL. Answers the session's id.
  QString startAndKillDriver() {
    QProcess driver;
    driver.setProcessEnvironment(env());
    driver.start(FOCUS_DRIVER, {"wi"});
    EXPECT_TRUE(driver.waitForStarted(-1));
    QByteArray out;
    const bool started = waitFor([&] {
      out += driver.readAllStandardOutput();
      return out.contains('\n') || driver.state() != QProcess::Running;
    });
    EXPECT_TRUE(started && out.startsWith("gestart ")) << out.constData() << driver.readAllStandardError().constData();
    const QString id = QString::fromUtf8(out.mid(8).trimmed());
    // The session and a heartbeat are in the device settings before the kill.
    EXPECT_TRUE(waitFor(
        [&] {
          const QJsonObject device = readObject(devicePath());
          return device["sessie"].toObject()["id"].toString() == id &&
                 device["hartslag"].toObject()["id"].toString() == id;
        },
        &driver));
    driver.kill();
    driver.waitForFinished();
    EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit);
    return id;
  }

  // Moves the saved start to 23:30 on 10 March 2024 and the last heartbeat
  // to 00:45:20 the next day, long past the absence limit now.
  void moveBack(const QString& id) {
    QJsonObject device = readObject(devicePath());
    QJsonObject session = device["sessie"].toObject();
    ASSERT_EQ(session["id"].toString(), id);
    EXPECT_TRUE(id.startsWith("mac-"));
    EXPECT_EQ(session["bron"].toString(), "app");
    EXPECT_EQ(session["vakId"].toString(), "wi");
    EXPECT_EQ(session["blok"].toInt(-1), 0) << "no blocks were asked for";
    session["start"] = amsterdamMillis(2024, 3, 10, 23, 30, 0);
    device["sessie"] = session;
    device["hartslag"] = QJsonObject{{"id", id}, {"op", amsterdamMillis(2024, 3, 11, 0, 45, 20)}};
    writeObject(devicePath(), device);
  }

  QProcess* launchTirlu(int waitSeconds) {
    auto* tirlu = new QProcess();
    QProcessEnvironment e = env();
    e.insert("VAMSU_FOTO", home.filePath(QString("shot-%1.png").arg(++shots)));
    e.insert("VAMSU_SCHERP", "1");
    if (waitSeconds > 0) e.insert("VAMSU_WACHT", QString::number(waitSeconds));
    tirlu->setProcessEnvironment(e);
    tirlu->start(TIRLU_BINARY, {});
    EXPECT_TRUE(tirlu->waitForStarted(-1));
    return tirlu;
  }

  void runTirlu(int waitSeconds) {
    std::unique_ptr<QProcess> tirlu(launchTirlu(waitSeconds));
    EXPECT_TRUE(tirlu->waitForFinished(-1));
    EXPECT_EQ(tirlu->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tirlu->exitCode(), 0) << tirlu->readAllStandardError().constData();
  }

  std::vector<Row> rowsOf(const QString& id) const {
    std::vector<Row> rows;
    const QJsonArray sessions = readObject(studyPath())["tables"].toObject()["study_sessions"].toArray();
    for (const QJsonValue& value : sessions) {
      const QJsonObject row = value.toObject();
      if (row["session_id"].toString() != id) continue;
      rows.push_back(Row{row["started_at"].toString(), row["minutes"].toInt(), row["source"].toString(),
                         row["course_id"].toString(), row.contains("ended_at")});
    }
    return rows;
  }

  // 30 minutes from 23:30 and 45 from midnight (to the last heartbeat), as
  // "mac" rows of the one session on its course.
  void expectTheTwoParts(const QString& id) {
    const std::vector<Row> rows = rowsOf(id);
    ASSERT_EQ(rows.size(), 2u);
    const QDateTime first = QDateTime::fromString(rows[0].start, Qt::ISODateWithMs);
    const QDateTime second = QDateTime::fromString(rows[1].start, Qt::ISODateWithMs);
    EXPECT_EQ(first.toMSecsSinceEpoch(), amsterdamMillis(2024, 3, 10, 23, 30, 0)) << rows[0].start.toStdString();
    EXPECT_EQ(second.toMSecsSinceEpoch(), amsterdamMillis(2024, 3, 11, 0, 0, 0)) << rows[1].start.toStdString();
    EXPECT_EQ(rows[0].minutes, 30);
    EXPECT_EQ(rows[1].minutes, 45);
    for (const Row& row : rows) {
      EXPECT_EQ(row.source, "mac");
      EXPECT_EQ(row.course, "wi");
      EXPECT_TRUE(row.ended);
    }
  }

  void expectNothingWaiting() {
    const QJsonObject device = readObject(devicePath());
    EXPECT_FALSE(device.contains("sessie"));
    EXPECT_FALSE(device.contains("blokken"));
    EXPECT_FALSE(device.contains("hartslag"));
  }

  QTemporaryDir home;
  int shots = 0;
};

TEST_F(FocusRestart, TheExecutableEndsAKilledSessionAtItsLastHeartbeatAndStoresItsRowsOnce) {
  const QString id = startAndKillDriver();
  moveBack(id);
  ASSERT_FALSE(HasFailure());

  // Past the 60 s that storing waits after an end by absence.
  runTirlu(66);
  expectTheTwoParts(id);
  expectNothingWaiting();

  // A later start finds nothing to take up and stores nothing twice.
  runTirlu(0);
  expectTheTwoParts(id);
  expectNothingWaiting();
}

TEST_F(FocusRestart, RowsQueuedByAKilledExecutableAreStoredByTheNextOneOnce) {
  const QString id = startAndKillDriver();
  moveBack(id);
  ASSERT_FALSE(HasFailure());

  // Killed while storing still waits: the rows are only in the queue.
  std::unique_ptr<QProcess> tirlu(launchTirlu(66));
  ASSERT_TRUE(waitFor(
      [&] {
        const QJsonObject device = readObject(devicePath());
        return device["blokken"].toArray().size() == 2 && !device.contains("sessie") &&
               !device.contains("hartslag");
      },
      tirlu.get()));
  tirlu->kill();
  tirlu->waitForFinished();
  EXPECT_TRUE(rowsOf(id).empty()) << "storing waits after an end by absence";

  runTirlu(0);
  expectTheTwoParts(id);
  expectNothingWaiting();
  runTirlu(0);
  expectTheTwoParts(id);
}

}  // namespace
