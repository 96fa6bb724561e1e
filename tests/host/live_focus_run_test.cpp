/*
 * Runs the built TIRLU executable in a temporary home whose records folder, settings and
 * environment are prepared before the start. The test plays the phone by saving a record through
 * its own store on the same folder. It then polls the program's output for that record and the
 * folder for this computer's own, and kills the program once it has both.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/json/Json.h"
#include "platform/records/RecordStore.h"

// The real executable shares focus through the cloud folder: a record the
// phone wrote there is read and logged, and this computer's own is written.
namespace {

TEST(LiveFocusRun, ThePhonesRecordIsReadAndThisComputersIsWritten) {
  QTemporaryDir home;
  const QString data = home.filePath("data");
  const QString demo = home.filePath("demo");
  const QString records = data + "/TIRLU/iCloud/Records";
  ASSERT_TRUE(QDir().mkpath(records));
  ASSERT_TRUE(QDir().mkpath(demo));
  {
    QFile settings(demo + "/apparaat.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"icloud": true})");
  }
  const std::string phone = R"({"toestel":"iphone","actief":false})";
  // The phone's side: another process writing its record into the folder.
  vamsu::FolderRecordStore store(records);
  ASSERT_TRUE(store.save("focus-iphone.json", vamsu::CloudRecord{"Focus", vamsu::Json{{"tekst", phone}}, {}}));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Values from the shell that runs the tests must not reach the program.
  for (const char* k : {"VAMSU_TEST", "VAMSU_FOTO", "VAMSU_THEMA"}) env.remove(k);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", data);
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  QDir().mkpath(home.filePath("run"));
  // The runtime folder is for its owner alone, as the XDG base directory rules ask.
  QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("VAMSU_DATA", demo);
  env.insert("VAMSU_LOG_FOCUS", "1");
  QProcess app;
  app.setProcessEnvironment(env);
  app.start(TIRLU_BINARY, {});
  ASSERT_TRUE(app.waitForStarted(-1));

  // However long the executable takes, while it runs.
  QByteArray out;
  bool logged = false;
  std::optional<vamsu::CloudRecord> own;
  // Ends once both were seen, or when the program stops by itself; the checks below then tell
  // which one is missing.
  while (app.state() == QProcess::Running && !(logged && own)) {
    app.waitForReadyRead(100);
    out += app.readAllStandardOutput();
    // The whole output so far is split again each round, since one read can end in the middle of a
    // line.
    for (const QByteArray& line : out.split('\n')) {
      if (line.startsWith("focus ") && line.endsWith(" iphone: " + QByteArray::fromStdString(phone))) logged = true;
    }
    try {
      // A load that throws leaves own as it was, and the next round tries again.
      own = store.load("focus-mac.json");
    } catch (const vamsu::RecordStoreError&) {
    }
  }
  app.kill();
  app.waitForFinished();
  EXPECT_TRUE(logged) << out.toStdString();
  ASSERT_TRUE(own);
  const vamsu::Json text = vamsu::Json::parse(own->fields.value("tekst", std::string("{}")));
  EXPECT_EQ(text.value("toestel", ""), "mac");
  EXPECT_TRUE(text.contains("geschreven"));
}

}  // namespace
