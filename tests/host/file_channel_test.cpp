/*
 * Sends calls over the file and app channels as the app would and checks both the answers and what
 * became of the files. A temporary home takes the place of the user's, so the bin, the data folder
 * and the files all lie inside it. Answers arrive through a callback while events run, which is
 * why the calls go through a helper that waits. Showing a file is tried with a file manager on a
 * private bus and without one, when the folder is opened instead.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include "host/channels/FileChannel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/desktop/DesktopFileManager.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

// Makes an asynchronous call read like a plain one: the callback fills `answer`, and events are
// handled until it has.
MethodResult call(Messenger& messenger, const char* channel, const std::string& method,
                  Json argument) {
  std::optional<MethodResult> answer;
  MethodChannel(channel, &messenger)
      .invokeMethod(method, std::move(argument), [&](const MethodResult& r) { answer = r; });
  // However long the file system and the bus take.
  testing::waitUntil([&] { return answer.has_value(); });
  // When no answer came, the result says that there was no handler, so the test fails on a
  // comparison and not on an empty optional.
  return answer.value_or(MethodResult(MissingHandler{}));
}

// Keeps what `done` said last, so the caller gets false when the waiting ended without it.
template <typename Done>
bool waitFor(Done done) {
  bool came = false;
  testing::waitUntil([&] { return came = done(); });
  return came;
}

// A file manager on the bus, as the desktop's would answer.
class FakeFileManager1 : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  // Grows with each call, so a file shown twice would stand in it twice.
  QStringList shown;

 public slots:
  // QtDBus finds this slot by its name and argument types, so both have to match the method that
  // is called over the bus. The second argument, the startup id, plays no part here.
  void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// Its file manager has no bus to turn to, so a folder it opens is noted in `opened`; tests that
// expect a refusal check that this stays empty.
class FileChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The home bin serves files on the home's own file system; the app's
    // data folder is TIRLU in it.
    env.set("XDG_DATA_HOME", home.path().toUtf8()).set("HOME", home.path().toUtf8()).unset("VAMSU_DATA");
    QDir().mkpath(home.filePath("TIRLU"));
    // Comes after the environment is set, so that the handlers find the temporary home and not the
    // user's own bin.
    registerFileActions(messenger, files);
    registerAppChannel(messenger);
  }

  // A file in the app's data folder, or where `folder` says.
  QString makeFile(const QString& name, const QString& folder = "TIRLU") {
    // QFile makes no folders itself. `folder` is relative to the home, so "elders" lies beside the
    // app's data folder and not in it.
    QDir().mkpath(home.filePath(folder));
    QFile f(home.filePath(folder + "/" + name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notities");
    return f.fileName();
  }

  QTemporaryDir home;
  testing::ScopedEnv env;
  // Stands before `files`, whose callback writes to it, and so outlives it.
  QStringList opened;
  DesktopFileManager files{[this](const QString& folder) { opened << folder; },
                           QDBusConnection(QStringLiteral("not-connected"))};
  // Declared last and so destroyed first, while the `files` its handlers were given still exists.
  Messenger messenger;
};

TEST_F(FileChannelTest, APathMustBeAText) {
  // The argument is judged before the method's name: even the unknown "iets" gets the "pad" error
  // for a number, null or object. Only with a text does it turn out not to be implemented.
  for (const char* method : {"prullenbak", "toon", "iets"}) {
    for (const Json& argument : {Json(5), Json(), Json{{"pad", "/x"}}}) {
      EXPECT_EQ(call(messenger, channels::kFiles, method, argument),
                MethodResult(MethodError{"pad", "Geen pad", Json()}))
          << method << " " << argument.dump();
    }
  }
  EXPECT_TRUE(call(messenger, channels::kFiles, "iets", Json("/x")).isNotImplemented());
}

TEST_F(FileChannelTest, AFileGoesToTheBinWithItsInfo) {
  const QString path = makeFile("verslag.txt");
  EXPECT_EQ(call(messenger, channels::kFiles, "prullenbak", Json(path.toStdString())),
            MethodResult(Json()));
  EXPECT_FALSE(QFileInfo::exists(path));
  // The bin is the Trash folder right under XDG_DATA_HOME, which is the home itself here.
  EXPECT_TRUE(QFileInfo::exists(home.filePath("Trash/files/verslag.txt")));
  QFile info(home.filePath("Trash/info/verslag.txt.trashinfo"));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  EXPECT_TRUE(info.readAll().contains("Path="));

  // Gone already: the system's reason, never a silent success.
  const MethodResult again = call(messenger, channels::kFiles, "prullenbak", Json(path.toStdString()));
  ASSERT_TRUE(again.isError());
  EXPECT_EQ(again.error().code, "prullenbak");
  EXPECT_FALSE(again.error().message.empty());
}

TEST_F(FileChannelTest, ShowingAFileThatIsNotThereIsAnError) {
  const MethodResult r =
      call(messenger, channels::kFiles, "toon", Json(home.filePath("TIRLU/weg.pdf").toStdString()));
  ASSERT_TRUE(r.isError());
  EXPECT_EQ(r.error().code, "toon");
  EXPECT_FALSE(r.error().message.empty());
  // The TIRLU folder does exist, but a missing file must not lead to its folder being opened.
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileChannelTest, TheFileManagerOnTheBusShowsTheFile) {
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.running());
  QDBusConnection server = bus.connect();
  FakeFileManager1 fileManager;
  ASSERT_TRUE(server.registerService(DesktopFileManager::kService));
  ASSERT_TRUE(server.registerObject(DesktopFileManager::kPath, &fileManager,
                                    QDBusConnection::ExportAllSlots));

  QStringList folders;
  DesktopFileManager onBus([&](const QString& folder) { folders << folder; }, bus.connect());
  // The fixture's messenger is tied to the file manager without a bus, so this one gets its own.
  Messenger own;
  registerFileActions(own, onBus);
  const QString path = makeFile("met spatie.pdf");
  EXPECT_EQ(call(own, channels::kFiles, "toon", Json(path.toStdString())), MethodResult(Json()));
  // The channel's answer does not show that the slot has run, so that is waited for separately.
  ASSERT_TRUE(waitFor([&] { return !fileManager.shown.isEmpty(); }));
  EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(path).toString()});
  EXPECT_TRUE(folders.isEmpty());

  // Nobody owns the name: the folder opens instead.
  server.unregisterService(DesktopFileManager::kService);
  // The same object now takes the other way, so the owner of the name is looked for at each call
  // and not once at the start.
  EXPECT_EQ(call(own, channels::kFiles, "toon", Json(path.toStdString())), MethodResult(Json()));
  ASSERT_TRUE(waitFor([&] { return !folders.isEmpty(); }));
  EXPECT_EQ(folders, QStringList{home.filePath("TIRLU")});
}

// Paths come from course folders named by study rows, which another
// machine may have written: a course file anywhere may be binned or shown,
// a folder only inside the app's own folders, and only by a whole path.
TEST_F(FileChannelTest, FilesAnywhereButFoldersOnlyTheAppsOwn) {
  const QString outside = makeFile("van-iemand.txt", "elders");
  // A link inside the data folder that leads out of it, to test that a path is judged by where the
  // link lies.
  ASSERT_EQ(::symlink(QFile::encodeName(home.filePath("elders")).constData(),
                      QFile::encodeName(home.filePath("TIRLU/naar-elders")).constData()), 0);
  makeFile("eigen.txt", "TIRLU/iCloud/Documents");
  // Each of these is refused with "pad" before anything happens: a folder outside, one that only
  // seems inside until its ".." is worked out, relative paths, the root and an empty text.
  for (const QString& path : {home.filePath("elders"),
                              home.filePath("TIRLU/../elders"), QString("elders/van-iemand.txt"),
                              QString("van-iemand.txt"), QString("/"), QString("")}) {
    for (const char* method : {"prullenbak", "toon"}) {
      const MethodResult r = call(messenger, channels::kFiles, method, Json(path.toStdString()));
      ASSERT_TRUE(r.isError()) << method << " " << path.toStdString();
      EXPECT_EQ(r.error().code, "pad") << method << " " << path.toStdString();
    }
  }
  EXPECT_TRUE(QFileInfo(home.filePath("elders")).isDir());
  EXPECT_TRUE(opened.isEmpty());
  // The link itself lies in the data folder: binning it takes the link, not
  // what it points to.
  EXPECT_EQ(call(messenger, channels::kFiles, "prullenbak", Json(home.filePath("TIRLU/naar-elders").toStdString())),
            MethodResult(Json()));
  // Has to be checked before the loop below, which puts this very file in the bin.
  EXPECT_TRUE(QFile::exists(outside));
  // A course file outside the app's folders, and one in the cloud folder.
  for (const QString& path : {outside, home.filePath("TIRLU/iCloud/Documents/eigen.txt")}) {
    EXPECT_EQ(call(messenger, channels::kFiles, "prullenbak", Json(path.toStdString())), MethodResult(Json()));
    EXPECT_FALSE(QFile::exists(path));
  }
  EXPECT_TRUE(QFile::exists(home.filePath("Trash/files/van-iemand.txt")));
}

TEST(AppChannel, SystemTextFromTheKernelVersion) {
  // A last part of zero is dropped and another one kept: 6.8.0 becomes 6.8, while 5.15.3 stays. It
  // goes by whole parts and not by characters, so 6.10 does not shrink to 6.1. Whatever follows
  // the first dash is left out.
  const std::pair<const char*, const char*> cases[] = {
      {"6.1.0-18-amd64", "Linux 6.1"},
      {"5.15.3", "Linux 5.15.3"},
      {"6.8.0", "Linux 6.8"},
      {"4.19.1-rt", "Linux 4.19.1"},
      {"6.10", "Linux 6.10"},
  };
  for (const auto& [kernel, text] : cases) EXPECT_EQ(osText(kernel), text) << kernel;
}

TEST(AppChannel, InfoAnswersVersionBuildAndSystem) {
  Messenger messenger;
  registerAppChannel(messenger);
  const MethodResult info = call(messenger, channels::kAppInfo, "info", Json());
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value()["versie"], Json(BuildInfo::current().version));
  EXPECT_FALSE(BuildInfo::current().version.empty());
  EXPECT_EQ(info.value()["build"], Json(BuildInfo::current().build));
  // Only the start is compared, as the rest depends on the kernel the test runs on.
  EXPECT_EQ(info.value()["os"].get<std::string>().rfind("Linux ", 0), 0u);
  for (const char* other : {"achtergrond", "update", "instellingen"}) {
    EXPECT_TRUE(call(messenger, channels::kAppInfo, other, Json()).isNotImplemented());
  }
}

}  // namespace
}  // namespace vamsu::host

#include "file_channel_test.moc"
