// TIRLU's link to its browser extensions, against the real native-messaging
// host: the test starts the host as a browser would and plays the extension
// on the host's standard input and output.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <random>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/browser/HostManifests.h"
#include "platform/browser/HostWire.h"
#include "platform/browser/NativeHostLink.h"
#include "platform/json/Json.h"
#include "tests/support/Waiting.h"

namespace vamsu::browser {
namespace {

using namespace std::chrono_literals;

// The program a host started by this test reports as its browser.
std::string thisProgram() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(); }

// The real host, started with the test as its browser.
class PlayedExtension {
 public:
  explicit PlayedExtension(const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("XDG_STATE_HOME"), runtimeDir + QStringLiteral("/state"));
    host_.setProcessEnvironment(env);
    host_.start(QStringLiteral(TIRLU_BROWSER_HOST), {QStringLiteral("chrome-extension://test/")});
    host_.waitForStarted(-1);
  }
  ~PlayedExtension() {
    host_.closeWriteChannel();
    if (!host_.waitForFinished(3000)) host_.kill();
    host_.waitForFinished();
  }

  // The next message the host relays from TIRLU, however long that takes;
  // none once the host ended.
  std::optional<Json> request() {
    for (;;) {
      if (auto message = reader_.next()) return Json::parse(*message);
      if (host_.waitForReadyRead(-1)) {
        const QByteArray bytes = host_.readAllStandardOutput();
        reader_.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      } else if (host_.state() == QProcess::NotRunning) {
        return std::nullopt;
      }
    }
  }
  void answer(const Json& message) { send(message.dump()); }
  // Any message, framed as the browser frames it.
  void send(const std::string& message) {
    const std::string bytes = frame(message);
    host_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    while (host_.bytesToWrite() > 0 && host_.waitForBytesWritten(-1)) {
    }
  }
  bool running() const { return host_.state() == QProcess::Running; }
  void closeInput() { host_.closeWriteChannel(); }
  bool ends() { return host_.waitForFinished(-1); }

 private:
  QProcess host_;
  FrameReader reader_;
};

// However long the host and the link's thread take.
bool waitFor(const std::function<bool()>& done) {
  bool came = false;
  testing::waitUntil([&] { return came = done(); });
  return came;
}

// The time the tests that wait for an answer give the extension: they are
// about what is relayed, not about how soon, and a busy machine may take
// longer than the link's own second.
constexpr std::chrono::minutes kAnswerTimeHere{10};

class BrowserLink : public ::testing::Test {
 protected:
  QString runtime() const { return dir_.path(); }
  std::string folder() const { return linkFolder(dir_.path().toUtf8().constData(), ::getuid()); }

  QTemporaryDir dir_;
};

TEST_F(BrowserLink, RelaysTheTwoRequestsToTheBrowserOfTheProgramAsked) {
  NativeHostLink link(folder(), kAnswerTimeHere);
  ASSERT_TRUE(link.listening());
  PlayedExtension extension(runtime());
  ASSERT_TRUE(waitFor([&] { return link.connected() == std::vector{thisProgram()}; }));

  auto front = std::async(std::launch::async, [&] { return link.front({"chromium", thisProgram()}); });
  const auto asked = extension.request();
  ASSERT_TRUE(asked);
  EXPECT_EQ((*asked)["request"], "front");
  extension.answer({{"id", (*asked)["id"]}, {"url", "https://www.example.org/a"}, {"tab", 17}, {"focused", true}});
  const auto tab = front.get();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->url, "https://www.example.org/a");
  EXPECT_EQ(tab->tab, 17);

  for (const bool accepted : {true, false}) {
    auto blank = std::async(std::launch::async, [&] { return link.blank(*tab); });
    const auto blankAsked = extension.request();
    ASSERT_TRUE(blankAsked);
    EXPECT_EQ(blankAsked->dump(), Json({{"id", (*blankAsked)["id"]}, {"request", "blank"}, {"tab", 17}}).dump());
    extension.answer({{"id", (*blankAsked)["id"]}, {"blanked", accepted}});
    EXPECT_EQ(blank.get(), accepted);
  }
}

TEST_F(BrowserLink, TheHostNotesTheBrowserThatStartedIt) {
  const QString notes = QString::fromStdString(reachedFolder((runtime() + "/state").toUtf8().constData(), nullptr));
  EXPECT_EQ(notes, runtime() + QStringLiteral("/state/TIRLU/browsers"));
  {
    PlayedExtension extension(runtime());
    // The note is made before TIRLU is looked for: none runs here.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(notes + u'/' + QString::fromStdString(thisProgram())); }));
  }
  EXPECT_EQ(QFileInfo(notes).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
  EXPECT_FALSE(noteReached(notes.toStdString(), "../elders"));
  EXPECT_FALSE(noteReached(notes.toStdString(), ""));
  EXPECT_EQ(reachedFolder(nullptr, "/home/a"), "/home/a/.local/state/TIRLU/browsers");
  EXPECT_EQ(reachedFolder("relative", "/home/a"), "/home/a/.local/state/TIRLU/browsers");
}

TEST_F(BrowserLink, AnotherBrowserOrNoAnswerEndsInNothing) {
  NativeHostLink link(folder(), 300ms);
  PlayedExtension extension(runtime());
  ASSERT_TRUE(waitFor([&] { return !link.connected().empty(); }));

  // The browser in front is another one: its host is not asked at all, so
  // the next request this host sees is the link's first.
  EXPECT_FALSE(link.front({"firefox-esr"}));

  // An answer to another request, or none at all, is no answer.
  auto front = std::async(std::launch::async, [&] { return link.front({thisProgram()}); });
  const auto asked = extension.request();
  ASSERT_TRUE(asked);
  EXPECT_EQ((*asked)["id"], 1) << "a request went to the host of a browser not in front";
  extension.answer({{"id", (*asked)["id"].get<std::uint64_t>() + 1000}, {"url", "https://x.org/"}, {"tab", 1}});
  EXPECT_FALSE(front.get());
  // A window without a tab answers with the id alone.
  front = std::async(std::launch::async, [&] { return link.front({thisProgram()}); });
  const auto again = extension.request();
  ASSERT_TRUE(again);
  extension.answer({{"id", (*again)["id"]}});
  EXPECT_FALSE(front.get());
}

TEST_F(BrowserLink, TheHostFindsTirluWhenItStartsLaterAndAgainAfterARestart) {
  PlayedExtension extension(runtime());
  for (int run = 0; run < 2; ++run) {
    NativeHostLink link(folder());
    ASSERT_TRUE(link.listening());
    EXPECT_TRUE(waitFor([&] { return !link.connected().empty(); })) << "run " << run;
  }
  // The browser closing the port ends the host.
  extension.closeInput();
  EXPECT_TRUE(extension.ends());
}

TEST_F(BrowserLink, ASecondTirluLeavesTheLinkToTheFirst) {
  NativeHostLink first(folder());
  ASSERT_TRUE(first.listening());
  {
    NativeHostLink second(folder());
    EXPECT_FALSE(second.listening());
  }
  PlayedExtension extension(runtime());
  EXPECT_TRUE(waitFor([&] { return first.connected().size() == 1; }));
}

TEST_F(BrowserLink, APeerBreakingTheFramingIsDroppedAndOthersStay) {
  NativeHostLink link(folder());
  PlayedExtension extension(runtime());
  ASSERT_TRUE(waitFor([&] { return link.connected().size() == 1; }));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, link.socketPath().c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(waitFor([&] { return link.connected().size() == 2; }));
  const std::uint32_t tooLong = kMaxMessage + 1;
  ASSERT_EQ(::write(fd, &tooLong, sizeof tooLong), static_cast<ssize_t>(sizeof tooLong));
  EXPECT_TRUE(waitFor([&] { return link.connected().size() == 1; }));
  ::close(fd);
}

// What the browser sends is not the host's to judge: junk of a megabyte, of
// any shape (text, nesting, or longer than the host relays to TIRLU), costs
// no blanking pass: the next request is still relayed and answered (how long
// the pass took is printed for the log).
TEST_F(BrowserLink, JunkFromTheBrowserNeverCostsAPass) {
  std::string bytes(kMaxMessage, '\0');
  std::mt19937 random(7);
  for (char& byte : bytes) byte = static_cast<char>(random());
  const struct {
    const char* name;
    std::string message;
  } junk[] = {
      {"a megabyte of text", Json(std::string(kMaxMessage - 2, 'x')).dump()},
      {"a megabyte of nesting", std::string(kMaxMessage, '[')},
      {"a megabyte of bytes", bytes},
      {"more than the host relays", Json(std::string(kMaxMessage, 'x')).dump()},
  };
  for (const auto& j : junk) {
    SCOPED_TRACE(j.name);
    NativeHostLink link(folder(), kAnswerTimeHere);
    ASSERT_TRUE(link.listening());
    PlayedExtension extension(runtime());
    ASSERT_TRUE(waitFor([&] { return link.connected() == std::vector{thisProgram()}; }));
    extension.send(j.message);
    QElapsedTimer took;
    took.start();
    auto front = std::async(std::launch::async, [&] { return link.front({thisProgram()}); });
    const auto asked = extension.request();
    ASSERT_TRUE(asked) << "no request reached the browser";
    extension.answer({{"id", (*asked)["id"]}, {"url", "https://www.example.org/a"}, {"tab", 17}, {"focused", true}});
    const auto tab = front.get();
    std::printf("%s: the pass took %lld ms\n", j.name, static_cast<long long>(took.elapsed()));
    ASSERT_TRUE(tab) << "the pass got no answer";
    EXPECT_EQ(tab->url, "https://www.example.org/a");
    EXPECT_TRUE(extension.running());
  }
}

// A peer of another user is turned away, however it got to the socket, and
// the link goes on serving its own user. Needs root to become another user.
TEST_F(BrowserLink, APeerOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can connect as another user";
  NativeHostLink link(folder());
  ASSERT_TRUE(link.listening());
  // Open the way that the folder's rights close, so that only the link's own
  // check stands between the stranger and the browsers.
  ::chmod(dir_.path().toUtf8().constData(), 0755);
  ::chmod(folder().c_str(), 0755);
  ::chmod(link.socketPath().c_str(), 0777);

  const std::string path = link.socketPath();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only what is safe after fork in a threaded process.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
    const char hello[] = "\x02\x00\x00\x00{}";
    // The link may have closed the connection already: that is no signal
    // that ends the child, but the refusal this checks.
    if (::send(fd, hello, sizeof hello - 1, MSG_NOSIGNAL) < 0) ::_exit(0);
    // The link closes the connection: reading ends with nothing.
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, -1) != 1) ::_exit(5);
    char byte;
    ::_exit(::read(fd, &byte, 1) <= 0 ? 0 : 6);
  }
  int status = -1;
  ASSERT_TRUE(waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(link.connected().empty());

  PlayedExtension extension(runtime());
  EXPECT_TRUE(waitFor([&] { return link.connected() == std::vector{thisProgram()}; }));
}

TEST_F(BrowserLink, AFolderOfAnotherUserIsNotUsed) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
  NativeHostLink link(folder());
  EXPECT_FALSE(link.listening());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(link.socketPath())));
}

TEST(BrowserWire, FramesSplitWhereverTheBytesBreak) {
  const std::string stream = frame("{\"id\":1}") + frame("") + frame("{\"url\":\"é\"}");
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameReader reader;
    std::vector<std::string> seen;
    reader.feed(stream.data(), cut);
    while (auto message = reader.next()) seen.push_back(*message);
    reader.feed(stream.data() + cut, stream.size() - cut);
    while (auto message = reader.next()) seen.push_back(*message);
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"id\":1}", "", "{\"url\":\"é\"}"})) << "cut at " << cut;
  }
}

// From the browser a message longer than TIRLU takes is skipped whole,
// wherever its bytes break, and the stream goes on; from any other peer it
// breaks the stream.
TEST(BrowserWire, AnOversizedMessageFromTheBrowserIsSkippedWholeAndTheNextRead) {
  const std::string big(kMaxMessage + 10, 'x');
  const std::string stream = frame("{\"id\":1}") + frame(big) + frame("{\"id\":2}");
  const std::size_t bigAt = frame("{\"id\":1}").size();
  for (const std::size_t cut : {std::size_t{0}, bigAt - 1, bigAt + 2, bigAt + 4, bigAt + 5000, stream.size() - 9,
                                stream.size() - 1, stream.size()}) {
    FrameReader reader(FrameReader::Oversized::skipped);
    std::vector<std::string> seen;
    reader.feed(stream.data(), cut);
    while (auto message = reader.next()) seen.push_back(*message);
    reader.feed(stream.data() + cut, stream.size() - cut);
    while (auto message = reader.next()) seen.push_back(*message);
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"id\":1}", "{\"id\":2}"})) << "cut at " << cut;
    EXPECT_FALSE(reader.broken());
  }
  FrameReader strict;
  strict.feed(stream.data(), stream.size());
  EXPECT_EQ(strict.next(), std::optional<std::string>("{\"id\":1}"));
  EXPECT_FALSE(strict.next());
  EXPECT_TRUE(strict.broken());
}

TEST(BrowserWire, TheSocketFolderFollowsTheRuntimeFolder) {
  EXPECT_EQ(linkFolder("/run/user/1000", 1000), "/run/user/1000/TIRLU");
  EXPECT_EQ(linkFolder(nullptr, 1000), "/tmp/tirlu-1000");
  EXPECT_EQ(linkFolder("relative", 7), "/tmp/tirlu-7");
  EXPECT_EQ(linkSocket("/run/user/1000/TIRLU"), "/run/user/1000/TIRLU/browsers");
}

// A user of its own: a home, its configuration home and a folder on its
// search path, with what the browsers the case has would have put there.
class BrowserUser {
 public:
  BrowserUser() { QDir(dir_.path()).mkpath(QStringLiteral("bin")); }

  HostManifests::UserPlaces places() const {
    return {dir_.filePath(QStringLiteral("home")), dir_.filePath(QStringLiteral("home/.config")),
            {dir_.filePath(QStringLiteral("bin"))}};
  }
  QString home(const QString& path) const { return dir_.filePath(QStringLiteral("home/") + path); }
  // A program on the search path; one that may not be run does not count.
  void command(const QString& name, bool executable = true) const {
    QFile file(dir_.filePath(QStringLiteral("bin/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
  void folder(const QString& path) const { ASSERT_TRUE(QDir().mkpath(home(path))); }
  void file(const QString& path, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home(path)).path()));
    QFile out(home(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  QString read(const QString& path) const {
    QFile in(home(path));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_;
};

const QString kFirefoxManifest = QStringLiteral(".mozilla/native-messaging-hosts/nl.vamsu.tirlu.json");
const QString kChromiumManifest = QStringLiteral(".config/chromium/NativeMessagingHosts/nl.vamsu.tirlu.json");

// Each way a browser shows that the user has it leads to the manifest in the
// folder that browser reads, made where it is missing. Firefox ESR on Debian
// 12 keeps a new user's profiles in the configuration home and makes no
// ~/.mozilla, yet reads the manifest only from ~/.mozilla.
TEST(HostManifestsTest, WrittenForEachBrowserTheUserHasIntoTheFolderItReads) {
  struct Case {
    const char* what;
    std::function<void(const BrowserUser&)> has;
    QString manifest;  // empty: none anywhere
  };
  const std::vector<Case> cases{
      {"Firefox with its profiles in the configuration home",
       [](const BrowserUser& user) { user.file(QStringLiteral(".config/mozilla/firefox/profiles.ini"), "[General]\n"); },
       kFirefoxManifest},
      {"Firefox with its profiles in ~/.mozilla",
       [](const BrowserUser& user) { user.file(QStringLiteral(".mozilla/firefox/profiles.ini"), "[General]\n"); },
       kFirefoxManifest},
      {"Firefox ESR on the search path, never started",
       [](const BrowserUser& user) { user.command(QStringLiteral("firefox-esr")); }, kFirefoxManifest},
      {"Chromium on the search path, never started",
       [](const BrowserUser& user) { user.command(QStringLiteral("chromium")); }, kChromiumManifest},
      {"Brave by the file of its first start",
       [](const BrowserUser& user) { user.file(QStringLiteral(".config/BraveSoftware/Brave-Browser/Local State"), "{}"); },
       QStringLiteral(".config/BraveSoftware/Brave-Browser/NativeMessagingHosts/nl.vamsu.tirlu.json")},
      {"a Google Chrome that may not be run",
       [](const BrowserUser& user) { user.command(QStringLiteral("google-chrome"), false); }, QString()},
      {"a ~/.mozilla that another program made", [](const BrowserUser& user) { user.folder(QStringLiteral(".mozilla")); },
       QString()},
      {"a Chromium folder with no more than a manifest in it",
       [](const BrowserUser& user) { user.folder(QStringLiteral(".config/chromium/NativeMessagingHosts")); }, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BrowserUser user;
    c.has(user);
    const QStringList written = HostManifests::writeFor(user.places(), QStringLiteral("/opt/tirlu/tirlu-browser-host"));
    EXPECT_EQ(written, c.manifest.isEmpty() ? QStringList() : QStringList{user.home(c.manifest)});
    if (c.manifest.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(user.home(QStringLiteral(".mozilla/native-messaging-hosts"))));
      EXPECT_FALSE(QFileInfo::exists(user.home(QStringLiteral(".config/google-chrome"))));
      continue;
    }
    const Json json = Json::parse(user.read(c.manifest).toStdString(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.value("path", Json()), "/opt/tirlu/tirlu-browser-host");
    EXPECT_EQ(json.value("name", Json()), "nl.vamsu.tirlu");
  }

  // What each family allows.
  EXPECT_EQ(Json::parse(HostManifests::manifest(HostManifests::Family::Chromium, QStringLiteral("/opt/t/host")).toStdString())
                .dump(),
            Json({{"name", "nl.vamsu.tirlu"},
                  {"description", "TIRLU blanks the websites it locks"},
                  {"path", "/opt/t/host"},
                  {"type", "stdio"},
                  {"allowed_origins", {"chrome-extension://niddimadeoebjecahdkbhmhomlpmfmdd/"}}})
                .dump());
  EXPECT_EQ(Json::parse(HostManifests::manifest(HostManifests::Family::Firefox, QStringLiteral("/opt/t/host")).toStdString())
                ["allowed_extensions"],
            Json({"tirlu@vamsu.nl"}));
}

// An uninstalled TIRLU leaves manifests that name its removed host. The next
// start writes its own host into those of browsers the user has, takes
// TIRLU's away from those of browsers the user no longer has, and leaves
// alone what names a host that is still there or is not TIRLU's.
TEST(HostManifestsTest, AManifestNamingAGoneHostIsRewrittenOrTakenAway) {
  const BrowserUser user;
  user.file(QStringLiteral(".config/mozilla/firefox/profiles.ini"), "[General]\n");
  const QByteArray gone = HostManifests::manifest(HostManifests::Family::Firefox, user.home(QStringLiteral("gone/host")));
  user.file(kFirefoxManifest, gone);
  const QString vivaldi = QStringLiteral(".config/vivaldi/NativeMessagingHosts/nl.vamsu.tirlu.json");
  user.file(vivaldi, HostManifests::manifest(HostManifests::Family::Chromium, user.home(QStringLiteral("gone/host"))));
  user.command(QStringLiteral("other-host"));
  const QString chrome = QStringLiteral(".config/google-chrome/NativeMessagingHosts/nl.vamsu.tirlu.json");
  const QByteArray otherInstall = HostManifests::manifest(
      HostManifests::Family::Chromium, QFileInfo(user.places().searchPath[0] + QStringLiteral("/other-host")).filePath());
  user.file(chrome, otherInstall);
  const QString edge = QStringLiteral(".config/microsoft-edge/NativeMessagingHosts/nl.vamsu.tirlu.json");
  user.file(edge, R"({"name": "org.example.other", "path": "/gone"})");

  EXPECT_EQ(HostManifests::writeFor(user.places(), QStringLiteral("/usr/libexec/tirlu/tirlu-browser-host")),
            QStringList{user.home(kFirefoxManifest)});
  EXPECT_EQ(Json::parse(user.read(kFirefoxManifest).toStdString())["path"], "/usr/libexec/tirlu/tirlu-browser-host");
  EXPECT_FALSE(QFileInfo::exists(user.home(vivaldi)));
  EXPECT_EQ(user.read(chrome).toUtf8(), otherInstall);
  EXPECT_EQ(user.read(edge), QStringLiteral(R"({"name": "org.example.other", "path": "/gone"})"));
}

// Every browser the user has is named until its extension has started the
// host, whether a manifest was there before or not; a note of any of a
// browser's programs counts for it.
TEST(HostManifestsTest, BrowsersTheUserHasWithoutANoteAreThoseWithoutTheExtension) {
  const BrowserUser user;
  QTemporaryDir notes;
  user.file(QStringLiteral(".config/mozilla/firefox/profiles.ini"), "[General]\n");
  user.command(QStringLiteral("chromium"));
  user.file(QStringLiteral(".config/vivaldi/Local State"), "{}");
  EXPECT_EQ(HostManifests::withoutExtension(user.places(), notes.path()), (QStringList{"Chromium", "Vivaldi", "Firefox"}));
  EXPECT_FALSE(QFileInfo::exists(user.home(QStringLiteral(".mozilla")))) << "naming them writes nothing";

  ASSERT_TRUE(noteReached(notes.path().toStdString(), "firefox-esr"));
  ASSERT_TRUE(noteReached(notes.path().toStdString(), "chromium"));
  ASSERT_TRUE(noteReached(notes.path().toStdString(), "brave"));
  EXPECT_EQ(HostManifests::withoutExtension(user.places(), notes.path()), QStringList{"Vivaldi"});
}

// Only absolute PATH folders count: a relative one would depend on the
// folder TIRLU was started in.
TEST(HostManifestsTest, ThisUsersSearchPathKeepsOnlyAbsoluteFolders) {
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "/usr/bin:bin::./local:/opt/x/bin");
  const HostManifests::UserPlaces places = HostManifests::UserPlaces::ofThisUser();
  qputenv("PATH", path);
  EXPECT_EQ(places.searchPath, (QStringList{"/usr/bin", "/opt/x/bin"}));
  EXPECT_EQ(places.home, QDir::homePath());
}

}  // namespace
}  // namespace vamsu::browser
