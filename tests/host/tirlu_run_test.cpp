#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/prefs/PreferenceStore.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Session.h"

namespace {

// Nothing, then each hostile thing in a small file's place.
std::vector<std::optional<vamsu::testing::Hostile>> hostileOrNone() {
  std::vector<std::optional<vamsu::testing::Hostile>> all{std::nullopt};
  for (const vamsu::testing::Hostile kind : vamsu::testing::kEveryHostile) all.emplace_back(kind);
  return all;
}

struct Outcome {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QByteArray err;
  qint64 elapsedMs = 0;
};

class TirluRun : public ::testing::Test {
 protected:
  QProcessEnvironment baseEnv() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("VAMSU_DATA", home.filePath("demo"));
    env.insert("XDG_RUNTIME_DIR", runtime());
    for (const char* k : {"VAMSU_TEST", "VAMSU_THEMA", "VAMSU_SCHERP", "VAMSU_MAAT", "VAMSU_WACHT"}) {
      env.remove(k);
    }
    return env;
  }

  // Runs the executable to its end, however long that takes here.
  Outcome launch(const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(TIRLU_BINARY, {});
    EXPECT_TRUE(p.waitForStarted(-1));
    EXPECT_TRUE(p.waitForFinished(-1));
    return Outcome{p.exitCode(), p.exitStatus(), p.readAllStandardError(), clock.elapsed()};
  }

  // A screenshot run at pixel ratio 1 that writes `png`: it ends by itself,
  // without an error, having written the whole window.
  Outcome photograph(QProcessEnvironment env, const QString& png) {
    env.insert("VAMSU_FOTO", png);
    env.insert("VAMSU_SCHERP", "1");
    const Outcome r = launch(env);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1200, 800));
    return r;
  }

  // A study folder of the focus form with one course, "Lezen".
  static bool writeFocusStudy(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    QFile study(QDir(folder).filePath("vamsu.json"));
    if (!study.open(QIODevice::WriteOnly)) return false;
    study.write(R"({"version": 1, "tables": {
    "programs": [{"id": "p", "name": "Focus", "years": 1, "kind": "focus", "general_moved": true}],
    "courses": [{"id": "c1", "name": "Lezen", "sort": 1, "color": 2}]}})");
    return true;
  }

  // The runtime folder, where a running executable holds its lock.
  QString runtime() const {
    const QString folder = home.filePath("run");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
  }

  // Whether some process holds a lock in the runtime folder.
  bool lockHeld() const {
    for (const QString& name : QDir(runtime()).entryList({"*.lock"}, QDir::Files)) {
      const int fd = ::open(QFile::encodeName(QDir(runtime()).filePath(name)).constData(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
      ::close(fd);
      if (held) return true;
    }
    return false;
  }

  QTemporaryDir home;
};

TEST_F(TirluRun, ScreenshotRunsWritePicturesOfTheAskedSize) {
  struct Case {
    const char* name;
    const char* scherp;
    const char* maat;
    const char* thema;
    QSize size;
    QColor background;
  } cases[] = {
      {"default", nullptr, nullptr, "licht", {2400, 1600}, QColor(243, 241, 236)},
      {"sharp 1", "1", nullptr, "donker", {1200, 800}, QColor(20, 20, 22)},
      {"phone", nullptr, "390x844", "licht", {780, 1688}, QColor(243, 241, 236)},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env = baseEnv();
    const QString png = home.filePath(QString("%1.png").arg(c.name));
    env.insert("VAMSU_FOTO", png);
    if (c.scherp) env.insert("VAMSU_SCHERP", c.scherp);
    if (c.maat) env.insert("VAMSU_MAAT", c.maat);
    env.insert("VAMSU_THEMA", c.thema);
    const Outcome r = launch(env);
    EXPECT_EQ(r.status, QProcess::NormalExit) << c.name;
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err.toStdString();
    EXPECT_GE(r.elapsedMs, 3900) << c.name;
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.size(), c.size) << c.name;
    // A corner of the page, clear of what the first screen shows.
    EXPECT_EQ(image.pixelColor(image.width() / 10, image.height() / 20), c.background) << c.name;
  }
}

TEST_F(TirluRun, TheStoredLookColoursThePicture) {
  struct Case {
    const char* name;
    QByteArray stored;
    QColor background;
  } cases[] = {
      {"stored light", R"({"weergave":"licht"})", QColor(243, 241, 236)},
      {"stored dark", R"({"bomen":true,"weergave":"donker"})", QColor(20, 20, 22)},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env = baseEnv();
    const QString folder = home.filePath(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath("apparaat.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.stored);
    file.close();
    env.insert("VAMSU_DATA", folder);
    const QString png = home.filePath(QString("%1.png").arg(c.name));
    env.insert("VAMSU_FOTO", png);
    env.insert("VAMSU_SCHERP", "1");
    const Outcome r = launch(env);
    EXPECT_EQ(r.exitCode, 0) << c.name << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << c.name;
    // A corner of the page, clear of what the first screen shows.
    EXPECT_EQ(image.pixelColor(image.width() / 10, image.height() / 20), c.background) << c.name;
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), c.stored) << "a screenshot run only reads the setting";
  }
}

TEST_F(TirluRun, AnUnreadableStudyIsPicturedWithItsRetryButtonAndLeftAlone) {
  QProcessEnvironment env = baseEnv();
  const QString folder = home.filePath("kapot");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile study(QDir(folder).filePath("vamsu.json"));
  ASSERT_TRUE(study.open(QIODevice::WriteOnly));
  study.write("[]");
  study.close();
  env.insert("VAMSU_DATA", folder);
  env.insert("VAMSU_THEMA", "licht");
  env.insert("VAMSU_SCHERP", "1");
  const QString png = home.filePath("kapot.png");
  env.insert("VAMSU_FOTO", png);
  const Outcome r = launch(env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The filled retry button, in the light look's button colour.
  int buttonPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) buttonPixels += image.pixelColor(x, y) == QColor(0x17, 0x17, 0x1A);
  }
  EXPECT_GT(buttonPixels, 3000);
  ASSERT_TRUE(study.open(QIODevice::ReadOnly));
  EXPECT_EQ(study.readAll(), QByteArray("[]"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"vamsu.json"})) << "nothing written beside it";
}

TEST_F(TirluRun, AFocusOnlyStudyGetsItsGeneralActivityOnTheFirstLoad) {
  QProcessEnvironment env = baseEnv();
  const QString folder = home.filePath("focus");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile study(QDir(folder).filePath("vamsu.json"));
  ASSERT_TRUE(study.open(QIODevice::WriteOnly));
  study.write(R"({"version": 1, "tables": {
    "programs": [{"id": "p", "name": "Focus", "years": 1, "kind": "focus"}],
    "study_sessions": [
      {"id": "s1", "started_at": "2024-06-01T08:00:00Z", "minutes": 30},
      {"id": "s2", "course_id": "weg", "started_at": "2024-06-02T08:00:00Z", "minutes": 15}]}})");
  study.close();
  env.insert("VAMSU_DATA", folder);
  env.insert("VAMSU_SCHERP", "1");
  env.insert("VAMSU_FOTO", home.filePath("focus.png"));
  const Outcome r = launch(env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

  ASSERT_TRUE(study.open(QIODevice::ReadOnly));
  const QJsonObject tables = QJsonDocument::fromJson(study.readAll()).object()["tables"].toObject();
  const QJsonArray courses = tables["courses"].toArray();
  ASSERT_EQ(courses.size(), 1);
  const QString general = courses[0].toObject()["id"].toString();
  EXPECT_EQ(courses[0].toObject()["name"].toString().toLower(), "focus");
  const QJsonArray sessions = tables["study_sessions"].toArray();
  ASSERT_EQ(sessions.size(), 2);
  for (const QJsonValue& session : sessions) EXPECT_EQ(session.toObject()["course_id"].toString(), general);
  EXPECT_TRUE(tables["programs"].toArray()[0].toObject()["general_moved"].toBool());
}

// App asks for the touch that launched it as it starts; the executable hands
// it over once and forgets it.
TEST_F(TirluRun, TheLastTouchIsTakenAtTheStart) {
  const QString standard = home.filePath("config/TIRLU/voorkeuren.json");
  ASSERT_TRUE(QDir().mkpath(home.filePath("config/TIRLU")));
  const double tenSecondsAgo = static_cast<double>(QDateTime::currentMSecsSinceEpoch() - 10'000);
  {
    vamsu::PreferenceStore prefs(standard);
    ASSERT_TRUE(prefs.set("vamsu.zuvezi.laatsteTik",
                          vamsu::PrefValue(vamsu::PrefMap{
                              {"uitkomst", "aan"}, {"vak", ""}, {"slot", false}, {"op", tenSecondsAgo}})));
    ASSERT_TRUE(prefs.set("VamsuZwevendOpen", false));
  }
  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_FOTO", home.filePath("tik.png"));
  env.insert("VAMSU_SCHERP", "1");
  const Outcome r = launch(env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  vamsu::PreferenceStore prefs(standard);
  EXPECT_FALSE(prefs.value("vamsu.zuvezi.laatsteTik").has_value());
  EXPECT_EQ(prefs.boolValue("VamsuZwevendOpen"), false) << "the rest of the file stays";
}

// The focus tab with this device's running session, at the first window
// size and at a phone's: both show the dark running face, whose page fills
// the phone frame, never the light page with its card inside the frame.
TEST_F(TirluRun, TheFocusTabShowsTheDarkRunningFaceAtEverySize) {
  const QString folder = home.filePath("lopend");
  ASSERT_TRUE(writeFocusStudy(folder));
  const QColor lightPage(243, 241, 236);
  for (const char* maat : {"1200x800", "390x844"}) {
    QProcessEnvironment env = baseEnv();
    env.insert("VAMSU_DATA", folder);
    env.insert("VAMSU_THEMA", "licht");
    env.insert("VAMSU_SCHERP", "1");
    env.insert("VAMSU_MAAT", maat);
    env.insert("VAMSU_FOCUS", "aftellen");
    env.insert("VAMSU_TAB", "2");
    const QString png = home.filePath(QString("focus-%1.png").arg(maat));
    env.insert("VAMSU_FOTO", png);
    const Outcome r = launch(env);
    EXPECT_EQ(r.exitCode, 0) << maat << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << maat;
    // Across the middle of the frame, under the title row: the dark page
    // and its card, nowhere the light page's background.
    int light = 0;
    const int y = image.height() / 10;
    for (int x = image.width() * 2 / 5; x < image.width() * 4 / 5; ++x) light += image.pixelColor(x, y) == lightPage;
    EXPECT_EQ(light, 0) << maat;
  }
}

// The notification step asks the desktop's notification server through the
// session bus. Without a bus the question is answered at once (nothing can
// notify) and the step is pictured; with a server that never answers the
// question is still open when the picture is taken. Either way the run ends
// soon after its picture.
TEST_F(TirluRun, TheNotificationStepRunEndsAfterItsPictureWhateverTheDesktopAnswers) {
  const QString folder = home.filePath("meldingen");
  ASSERT_TRUE(writeFocusStudy(folder));
  // A bus whose notification server is stopped: it holds its name and
  // answers nothing.
  vamsu::testing::PrivateBus bus;
  ASSERT_TRUE(bus.running());
  QProcess server;
  server.start(NOTIFY_SERVER, {bus.address()});
  ASSERT_TRUE(server.waitForReadyRead(-1));
  ::kill(static_cast<pid_t>(server.processId()), SIGSTOP);
  for (const bool withBus : {false, true}) {
    QProcessEnvironment env = baseEnv();
    env.insert("VAMSU_DATA", folder);
    env.insert("VAMSU_THEMA", "licht");
    env.insert("VAMSU_SCHERP", "1");
    env.insert("VAMSU_BLAD", "meldingen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", withBus ? bus.address() : "unix:path=" + home.filePath("geen-bus"));
    const QString png = home.filePath(QString("meldingen-%1.png").arg(withBus));
    env.insert("VAMSU_FOTO", png);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TIRLU_BINARY, {});
    ASSERT_TRUE(p.waitForStarted(-1));
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> written;
    while (p.state() != QProcess::NotRunning) {
      p.waitForFinished(50);
      if (!written && QFileInfo::exists(png)) written = clock.elapsed();
    }
    ASSERT_TRUE(written) << "no picture " << withBus;
    // A run that waited for the stopped server's answer would end only once
    // the bus gave up on the call, 25 s after it: it ends well before.
    EXPECT_LT(clock.elapsed() - *written, 25'000) << "still running after its picture, bus " << withBus;
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (withBus) continue;
    // The page's dots, top left: on the second of two steps the first dot
    // is short and the second long, in the button colour.
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    const auto darkIn = [&image](int x) {
      for (int y = 0; y < 60; ++y) {
        if (image.pixelColor(x, y).lightness() < 80) return true;
      }
      return false;
    };
    EXPECT_TRUE(darkIn(45)) << "the second dot is the long one";
    EXPECT_FALSE(darkIn(27)) << "the first dot is short and pale";
  }
  ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
  server.kill();
  server.waitForFinished();
}

// What a hostile or unlucky user puts in place of each small file the start
// reads: the window must come (a FIFO held it for ever), memory must stay
// small (a link to /dev/zero took 11.7 GB), the file reads as its
// "unreadable" case and nothing else in its folder changes.
TEST_F(TirluRun, HostileSmallFilesNeitherHoldNorFloodTheStart) {
  struct Place {
    const char* name;
    const char* folder;  // under the home
    const char* file;
  } places[] = {
      {"voorkeuren.json", "config/TIRLU", "voorkeuren.json"},
      {"groep.json", "config/TIRLU", "groep.json"},
      {"apparaat.json", "demo", "apparaat.json"},
      // The cloud study's source record, read while the study opens.
      {"a cloud record", "data/TIRLU/iCloud/Records", "studie-bron.json"},
  };
  // Everything in a folder, by name: its kind and bytes.
  const auto contents = [](const QString& folder) {
    QStringList seen;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                                 QDir::NoDotAndDotDot,
                                                             QDir::Name)) {
      QString line = entry.fileName() + (entry.isSymLink() ? " link " + entry.symLinkTarget() : QString());
      if (entry.isFile() && !entry.isSymLink()) {
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly)) line += " " + QString::number(qHash(file.readAll()));
      }
      seen << line;
    }
    return seen;
  };
  const auto names = [](const QStringList& lines) {
    QSet<QString> out;
    for (const QString& line : lines) out.insert(line.section(QLatin1Char(' '), 0, 0));
    return out;
  };
  for (const Place& place : places) {
    // First a start with nothing in the file's place: what it makes there
    // (the other settings file, the locks) a start with a hostile file may
    // make too.
    QSet<QString> made;
    for (const std::optional<vamsu::testing::Hostile> kind : hostileOrNone()) {
      const std::string trace =
          std::string(place.name) + " as " + (kind ? vamsu::testing::nameOf(*kind) : "nothing");
      SCOPED_TRACE(trace);
      QTemporaryDir fresh;
      QProcessEnvironment env = baseEnv();
      const auto at = [&](const QString& path) { return fresh.filePath(path); };
      env.insert("XDG_DATA_HOME", at("data"));
      env.insert("XDG_CONFIG_HOME", at("config"));
      env.insert("VAMSU_DATA", at("demo"));
      ASSERT_TRUE(QDir().mkpath(at("demo")) && QDir().mkpath(at("config/TIRLU")));
      QFile study(at("demo/vamsu.json"));
      ASSERT_TRUE(study.open(QIODevice::WriteOnly));
      study.write(R"({"version":1,"tables":{"programs":[{"id":"p","name":"Focus","kind":"focus","general_moved":true}],)"
                  R"("courses":[{"id":"c","name":"Focus","program_id":"p"}]}})");
      study.close();
      if (std::string(place.name) == "a cloud record") {
        // A study kept in the cloud folder: no demonstration folder, the
        // marker of the choice and the study in the cloud folder's Documents.
        env.remove("VAMSU_DATA");
        ASSERT_TRUE(QDir().mkpath(at("data/TIRLU/iCloud/Documents")) && QDir().mkpath(at(place.folder)));
        ASSERT_TRUE(QFile::copy(at("demo/vamsu.json"), at("data/TIRLU/iCloud/Documents/vamsu.json")));
        QFile marker(at("data/TIRLU/icloud-studie"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
      }
      const QString folder = at(place.folder);
      ASSERT_TRUE(QDir().mkpath(folder));
      if (kind) {
        ASSERT_TRUE(vamsu::testing::makeHostile(QDir(folder).filePath(place.file), *kind));
      }
      const QStringList was = contents(folder);
      photograph(env, at("shot.png"));
      rusage after{};
      getrusage(RUSAGE_CHILDREN, &after);
      EXPECT_LT(after.ru_maxrss, 200 * 1024) << "peak kB of the runs so far";
      const QStringList now = contents(folder);
      if (!kind) {
        made = names(now) - names(was);
        continue;
      }
      // Everything else is as it was; only what any start makes was added.
      // The file itself is as it was too, unless the start writes it: then
      // a readable one keeps every key, and one it cannot read is kept
      // aside as it was, under the file's "onleesbaar" name.
      const QString file = QString::fromLatin1(place.file);
      const QRegularExpression asideName("^" + QRegularExpression::escape(file.chopped(5)) +
                                         "(\\.json\\.onleesbaar-|-onleesbaar-)");
      QSet<QString> added = names(now) - names(was);
      for (const QString& entry : was) {
        const QString name = entry.section(QLatin1Char(' '), 0, 0);
        if (now.contains(entry)) continue;
        ASSERT_TRUE(name == file && made.contains(file)) << entry.left(200).toStdString() << " changed";
        if (*kind == vamsu::testing::Hostile::manyKeys) {
          QFile written(QDir(folder).filePath(file));
          ASSERT_TRUE(written.open(QIODevice::ReadOnly));
          const QJsonObject keys = QJsonDocument::fromJson(written.readAll()).object();
          EXPECT_TRUE(keys.contains("k0") && keys.contains("k79999")) << "keys lost";
          continue;
        }
        bool keptAside = false;
        for (const QString& other : now) {
          const QString otherName = other.section(QLatin1Char(' '), 0, 0);
          if (!asideName.match(otherName).hasMatch()) continue;
          keptAside = other.section(QLatin1Char(' '), 1) == entry.section(QLatin1Char(' '), 1);
          added.remove(otherName);
        }
        EXPECT_TRUE(keptAside) << "the unreadable file is not kept aside as it was";
      }
      for (const QString& name : added) EXPECT_TRUE(made.contains(name)) << name.toStdString();
    }
  }
}

// A course name of 10 MB held the window for 23 s and took 914 MB while
// every label shaped all of it; texts are cut to what can show first.
TEST_F(TirluRun, AHugeCourseNameNeitherHoldsNorFloodsTheWindow) {
  QProcessEnvironment env = baseEnv();
  ASSERT_TRUE(QDir().mkpath(home.filePath("demo")));
  QString name;
  while (name.size() < 10'000'000) name += "Wiskunde en statistiek ";
  QJsonObject course{{"id", "c"}, {"name", name}, {"program_id", "p"}, {"sort", 1}, {"color", 2}};
  QJsonObject tables{
      {"programs", QJsonArray{QJsonObject{{"id", "p"}, {"name", "Studie"}, {"sort", 1}, {"general_moved", true}}}},
      {"courses", QJsonArray{course}},
      {"tasks", QJsonArray{QJsonObject{{"id", "t"}, {"title", name}, {"course_id", "c"}, {"priority", "medium"},
                                       {"done", false}, {"due_date", QDate::currentDate().toString(Qt::ISODate)}}}}};
  QFile study(home.filePath("demo/vamsu.json"));
  ASSERT_TRUE(study.open(QIODevice::WriteOnly));
  study.write(QJsonDocument(QJsonObject{{"version", 1}, {"tables", tables}}).toJson(QJsonDocument::Compact));
  study.close();
  const Outcome r = photograph(env, home.filePath("shot.png"));
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  EXPECT_LT(used.ru_maxrss, 400 * 1024) << "peak kB";
  std::printf("a 10 MB course name: the picture after %lld ms, peak %ld kB\n", static_cast<long long>(r.elapsedMs),
              used.ru_maxrss);
}

// The frozen apps' record is read wherever a window control is chosen (here
// X11's), through the one reader: a FIFO in its place held the start for
// ever (no window came), and a link to /dev/zero passed 1.5 GB in 2 s.
TEST_F(TirluRun, AHostileFrozenAppsRecordNeitherHoldsNorFloodsTheStart) {
  if (!vamsu::testing::X11Session::available()) GTEST_SKIP() << "needs Xvfb, openbox and dbus-daemon";
  vamsu::testing::X11Session desktop;
  ASSERT_TRUE(desktop.running());
  struct Case {
    std::string name;
    std::function<bool(const QString&)> make;
  };
  std::vector<Case> cases;
  for (const vamsu::testing::Hostile kind : vamsu::testing::kEveryHostile) {
    cases.push_back({vamsu::testing::nameOf(kind), [kind](const QString& path) {
                       return vamsu::testing::makeHostile(path, kind);
                     }});
  }
  cases.push_back({"80,000 app units", [](const QString& path) {
                     std::string text = R"({"eenheden":[)";
                     for (int i = 0; i < 80'000; ++i) {
                       text += (i ? ",\"" : "\"") + ("app-gnome-org.spel.S" + std::to_string(i)) + "-7.scope\"";
                     }
                     text += "]}";
                     QFile file(path);
                     return file.open(QIODevice::WriteOnly) &&
                            file.write(text.data(), static_cast<qint64>(text.size())) ==
                                static_cast<qint64>(text.size());
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir fresh;
    ASSERT_TRUE(QDir().mkpath(fresh.filePath("state/TIRLU")));
    ASSERT_TRUE(c.make(fresh.filePath("state/TIRLU/bevroren.json")));
    QProcessEnvironment env = desktop.environment();
    const QProcessEnvironment base = baseEnv();
    for (const char* k : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "VAMSU_DATA", "XDG_RUNTIME_DIR"}) env.insert(k, base.value(k));
    for (const char* k : {"VAMSU_TEST", "VAMSU_THEMA", "VAMSU_MAAT", "VAMSU_WACHT"}) env.remove(k);
    env.insert("XDG_STATE_HOME", fresh.filePath("state"));
    env.insert("XDG_SESSION_TYPE", "x11");
    env.insert("XDG_CURRENT_DESKTOP", "openbox");
    const Outcome r = photograph(env, fresh.filePath("shot.png"));
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    EXPECT_LT(after.ru_maxrss, 200 * 1024) << "peak kB of the runs so far";
    std::printf("%s: the picture after %lld ms\n", c.name.c_str(), static_cast<long long>(r.elapsedMs));
  }
}

// The settings writer never writes what its reader refuses: the lock's
// preferences, filled by the app's own writer to just under their limit,
// are read whole at the next start, not set aside with every key in them.
TEST_F(TirluRun, GroupPreferencesFilledToTheirLimitKeepEveryKeyAtTheNextStart) {
  const QString group = home.filePath("config/TIRLU/groep.json");
  ASSERT_TRUE(QDir().mkpath(home.filePath("config/TIRLU")));
  int kept = 0;
  {
    vamsu::PreferenceStore prefs(group);
    ASSERT_TRUE(prefs.set("zuvezi.routines.roosterFout", true));
    while (kept < 12 && prefs.set("vulling." + std::to_string(kept), std::string(1 << 20, 'x'))) ++kept;
  }
  ASSERT_LT(kept, 12) << "the writer never refused";
  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_FOTO", home.filePath("vol.png"));
  env.insert("VAMSU_SCHERP", "1");
  const Outcome r = launch(env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QDir(home.filePath("config/TIRLU")).entryList({"groep.json.onleesbaar-*"}).isEmpty())
      << "set aside as unreadable";
  const std::vector<std::string> keys = vamsu::PreferenceStore(group).keys();
  for (int i = 0; i < kept; ++i) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), "vulling." + std::to_string(i)), keys.end()) << i;
  }
}

// Another process holds the study's lock and is stopped, with a temporary
// beside the study: the first data screen shows (the app stayed on "Je
// gegevens worden opgehaald" while a paused writer held it), and the run
// quits as soon as its picture is taken (it could not quit at all).
TEST_F(TirluRun, AStudyLockHeldByAStoppedProcessHoldsNeitherTheScreenNorTheQuit) {
  const QString folder = home.filePath("gedeeld");
  ASSERT_TRUE(writeFocusStudy(folder));
  const auto shoot = [&](const QString& png, QProcess* holder) {
    QProcessEnvironment env = baseEnv();
    env.insert("VAMSU_DATA", folder);
    env.insert("VAMSU_THEMA", "licht");
    env.insert("VAMSU_SCHERP", "1");
    env.insert("VAMSU_FOTO", png);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TIRLU_BINARY, {});
    EXPECT_TRUE(p.waitForStarted(-1));
    // However long the picture takes here; then the quit, timed.
    vamsu::testing::waitUntil([&] { return QFileInfo(png).size() > 0 || p.state() == QProcess::NotRunning; });
    EXPECT_GT(QFileInfo(png).size(), 0) << "no picture";
    QElapsedTimer clock;
    clock.start();
    const bool quit = p.waitForFinished(-1);
    const qint64 quitMs = clock.elapsed();
    if (holder) holder->kill();
    return quit ? quitMs : qint64{-1};
  };
  const qint64 alone = shoot(home.filePath("alleen.png"), nullptr);
  EXPECT_GE(alone, 0);

  QFile temporary(QDir(folder).filePath("vamsu.json.4242-1.tmp"));
  ASSERT_TRUE(temporary.open(QIODevice::WriteOnly));
  temporary.write(R"({"version": 1, "tables": {)");
  temporary.close();
  QProcess holder;
  holder.start(STUDY_WRITER, {folder, "hold"});
  ASSERT_TRUE(holder.waitForStarted(-1));
  ASSERT_TRUE(holder.waitForReadyRead(-1));
  ASSERT_EQ(holder.readLine().trimmed(), "vast");
  ASSERT_EQ(::kill(static_cast<pid_t>(holder.processId()), SIGSTOP), 0);
  const qint64 held = shoot(home.filePath("vast.png"), &holder);
  holder.waitForFinished(-1);
  // A quit that waited for the lock would wait for as long as the holder is
  // stopped: for ever, which the test's own time limit ends. How long the
  // quit took is only this machine's speed.
  ASSERT_GE(held, 0) << "the run did not quit";
  std::printf("quit %lld ms after the picture (%lld ms without the lock held)\n", static_cast<long long>(held),
              static_cast<long long>(alone));
  // The same first screen as without the lock.
  const QImage was(home.filePath("alleen.png"));
  const QImage now(home.filePath("vast.png"));
  ASSERT_EQ(was.size(), now.size());
  int differ = 0;
  for (int y = 0; y < was.height(); ++y) {
    for (int x = 0; x < was.width(); ++x) differ += was.pixel(x, y) != now.pixel(x, y);
  }
  EXPECT_LT(differ, was.width() * was.height() / 100) << "not the first data screen";
  EXPECT_TRUE(temporary.exists()) << "a temporary whose lock is held is left alone";
}

// Folders and files an older version made open to others are closed at the
// next start, not at their first write: the app's folders become 0700 and
// its files 0600. A link is not followed.
TEST_F(TirluRun, TheAppsOwnFoldersAndFilesAreClosedToOthersAtTheStart) {
  const QString data = home.filePath("data/TIRLU");
  const QString config = home.filePath("config/TIRLU");
  const QString outside = home.filePath("elders.txt");
  for (const QString& folder : {data + "/Back-ups", config, home.filePath("demo")}) ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList files{data + "/apparaat.json", data + "/Back-ups/vamsu-2024-01-01.json",
                          config + "/voorkeuren.json", home.filePath("demo/vamsu.json"), outside};
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(path.endsWith(".txt") ? "elders" : "{}");
  }
  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data + "/link.txt").constData()), 0);
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  for (const QString& folder : {data, data + "/Back-ups", config, home.filePath("demo")}) {
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  }
  for (const QString& path : files) ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_TEST", "true");
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(TIRLU_BINARY, {});
  ASSERT_TRUE(p.waitForStarted(-1));
  const auto closed = [&] {
    for (const QString& folder : {data, data + "/Back-ups", config, home.filePath("demo")}) {
      if (mode(folder) != 0700) return false;
    }
    for (const QString& path : files.mid(0, 4)) {
      if (mode(path) != 0600) return false;
    }
    return true;
  };
  // However long the start takes here, while it runs.
  vamsu::testing::waitUntil([&] { return closed() || p.state() == QProcess::NotRunning; });
  p.terminate();
  p.waitForFinished(10000);
  EXPECT_TRUE(closed()) << std::oct << mode(data) << " " << mode(data + "/apparaat.json");
  EXPECT_EQ(mode(outside), 0644) << "the link's target is not the app's";
}

TEST_F(TirluRun, ScreenshotRunNeedsNoDisplay) {
  QProcessEnvironment env = baseEnv();
  for (const char* k : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(k);
  photograph(env, home.filePath("zonder-scherm.png"));
}

TEST_F(TirluRun, ScreenshotThatCannotBeWrittenFailsClearly) {
  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_FOTO", home.filePath("bestaat-niet/shot.png"));
  const Outcome r = launch(env);
  EXPECT_EQ(r.status, QProcess::NormalExit);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("cannot write the screenshot")) << r.err.toStdString();
}

TEST_F(TirluRun, SecondLaunchHandsOverToTheRunningOne) {
  QProcess first;
  first.setProcessEnvironment(baseEnv());
  first.start(TIRLU_BINARY, {});
  ASSERT_TRUE(first.waitForStarted(-1));
  vamsu::testing::waitUntil([&] { return lockHeld() || first.state() == QProcess::NotRunning; });
  ASSERT_TRUE(lockHeld());
  // Launched while the first is still starting: it waits for the first one
  // to listen, asks it forward and ends.
  const Outcome second = launch(baseEnv());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(first.state(), QProcess::Running) << "closing a second launch must not end the first";
  first.terminate();
  first.waitForFinished(5000);
}

// A lock session left running in the group preferences is finished by the
// executable's own end timer, at the moment its end rule sets.
TEST_F(TirluRun, ALockSessionEndsByItsOwnTimer) {
  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_TEST", "true");
  ASSERT_TRUE(QDir().mkpath(home.filePath("config/TIRLU")));
  const QString prefs = home.filePath("config/TIRLU/groep.json");
  const double start = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 50;
  {
    vamsu::PreferenceStore store(prefs);
    ASSERT_TRUE(store.set("zuvezi.actief", true));
    ASSERT_TRUE(store.set("zuvezi.start", vamsu::PrefDate{start}));
    ASSERT_TRUE(store.set("zuvezi.slot", true));
    ASSERT_TRUE(store.set("zuvezi.sessie.blok", std::int64_t{0}));
    ASSERT_TRUE(store.set("zuvezi.sessie.pauze", std::int64_t{0}));
    ASSERT_TRUE(store.set("zuvezi.sessie.einde.soort", "af"));
    ASSERT_TRUE(store.set("zuvezi.sessie.einde.minuten", std::int64_t{1}));
  }

  QProcess p;
  p.setProcessEnvironment(env);
  p.start(TIRLU_BINARY, {});
  ASSERT_TRUE(p.waitForStarted(-1));
  const auto active = [&] {
    const vamsu::PrefMap values = vamsu::PreferenceStore(prefs).values();
    const auto it = values.find("zuvezi.actief");
    const bool* on = it == values.end() ? nullptr : it->second.get<bool>();
    return on && *on;
  };
  // Its end is due ten seconds after the start; however long the start
  // takes here, while it runs.
  vamsu::testing::waitUntil([&] { return !active() || p.state() == QProcess::NotRunning; });
  p.terminate();
  p.waitForFinished(-1);
  ASSERT_FALSE(active()) << "the executable ended with the session still running";

  const vamsu::PrefMap values = vamsu::PreferenceStore(prefs).values();
  const auto records = values.find("zuvezi.sessies");
  ASSERT_NE(records, values.end());
  const vamsu::PrefList* list = records->second.get<vamsu::PrefList>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  const vamsu::PrefMap* record = (*list)[0].get<vamsu::PrefMap>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->at("minuten"), vamsu::PrefValue(std::int64_t{1}));
  const double* end = record->at("eind").get<double>();
  ASSERT_TRUE(end);
  EXPECT_NEAR(*end / 1000.0, start + 60, 1.0);
}

}  // namespace

namespace {

TEST_F(TirluRun, StartingUpArmsEveryStoredRoutineAndForgetsAnEarlierFailure) {
  const QString group = home.filePath("config/TIRLU/groep.json");
  ASSERT_TRUE(QDir().mkpath(home.filePath("config/TIRLU")));
  {
    vamsu::PreferenceStore prefs(group);
    vamsu::PrefMap routine;
    routine.emplace("begin", std::int64_t{480});
    routine.emplace("einde", std::int64_t{600});
    routine.emplace("dagen", vamsu::PrefList{std::int64_t{1}, std::int64_t{3}});
    routine.emplace("aan", true);
    ASSERT_TRUE(prefs.set("zuvezi.routines", vamsu::PrefValue(vamsu::PrefList{routine})));
    ASSERT_TRUE(prefs.set("zuvezi.routines.roosterFout", vamsu::PrefValue(true)));
  }
  QProcessEnvironment env = baseEnv();
  env.insert("VAMSU_TEST", "true");
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(TIRLU_BINARY, {});
  ASSERT_TRUE(p.waitForStarted(-1));
  bool cleared = false;
  vamsu::testing::waitUntil([&] {
    cleared = !vamsu::PreferenceStore(group).value("zuvezi.routines.roosterFout").has_value();
    return cleared || p.state() != QProcess::Running;
  });
  p.kill();
  p.waitForFinished();
  EXPECT_TRUE(cleared) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(vamsu::PreferenceStore(group).value("zuvezi.routines").has_value());
}

}  // namespace
