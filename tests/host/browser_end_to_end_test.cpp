// The website lock end to end: a real browser with TIRLU's extension, the real
// native-messaging host, the link and the browser pass in this process, and a
// local web server for the sites. The browser runs headless in a new user's
// home that it set up itself; the test reads its tabs through the profile's
// own debugging port.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

#include "host/lock/LockNotice.h"
#include "host/lock/MacSlot.h"
#include "platform/browser/HostManifests.h"
#include "platform/browser/HostWire.h"
#include "platform/browser/NativeHostLink.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/FakeTime.h"
#include "tests/support/FakeWindowControl.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

using testing::LocalHttpServer;

// The time the link gives the extension to answer: the test is about what
// reaches the browser, not how soon a busy machine lets it answer.
constexpr std::chrono::minutes kAnswerTimeHere{10};

// However long the browser takes to answer.
QJsonDocument waitForJson(QNetworkReply* reply) {
  testing::waitUntil([&] { return reply->isFinished(); });
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return QJsonDocument::fromJson(body);
}

// Opens tabs in a browser and reads where they are.
class TabReader {
 public:
  virtual ~TabReader() = default;
  virtual QString open(const QUrl& url) = 0;  // the new tab's id
  virtual QString urlOf(const QString& tab) = 0;
};

// Chromium's DevTools HTTP end on the throwaway profile.
class DevToolsTabs final : public TabReader {
 public:
  explicit DevToolsTabs(int port) : base_(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}
  QString open(const QUrl& url) override {
    QNetworkRequest request(QUrl(base_ + QStringLiteral("/json/new?") + url.toString()));
    return waitForJson(network_.put(request, QByteArray())).object().value(QStringLiteral("id")).toString();
  }
  QString urlOf(const QString& tab) override {
    const QJsonArray targets = waitForJson(network_.get(QNetworkRequest(QUrl(base_ + "/json/list")))).array();
    for (const QJsonValue& target : targets) {
      if (target[QStringLiteral("id")].toString() == tab) return target[QStringLiteral("url")].toString();
    }
    return {};
  }

 private:
  QString base_;
  QNetworkAccessManager network_;
};

// Firefox's WebDriver BiDi end on the throwaway profile.
class BidiTabs final : public TabReader {
 public:
  explicit BidiTabs(const QUrl& url) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { answers_.push_back(QJsonDocument::fromJson(text.toUtf8()).object()); });
    socket_.open(url);
    testing::waitUntil([&] {
      return socket_.state() == QAbstractSocket::ConnectedState || socket_.state() == QAbstractSocket::UnconnectedState;
    });
    if (socket_.state() != QAbstractSocket::ConnectedState) ADD_FAILURE() << "WebDriver BiDi did not open";
    // The session begins once the browser has started up.
    call(QStringLiteral("session.new"), QJsonObject{{"capabilities", QJsonObject{}}});
  }
  QString open(const QUrl& url) override {
    const QString context =
        call(QStringLiteral("browsingContext.create"), {{"type", "tab"}})[QStringLiteral("context")].toString();
    call(QStringLiteral("browsingContext.navigate"), {{"context", context}, {"url", url.toString()}, {"wait", "none"}});
    return context;
  }
  // Installs an extension for this session; answers its id.
  QString installExtension(const QString& xpi) {
    return call(QStringLiteral("webExtension.install"),
                {{"extensionData", QJsonObject{{"type", "archivePath"}, {"path", xpi}}}})[QStringLiteral("extension")]
        .toString();
  }
  QString urlOf(const QString& tab) override {
    const QJsonArray contexts = call(QStringLiteral("browsingContext.getTree"), {})[QStringLiteral("contexts")].toArray();
    for (const QJsonValue& context : contexts) {
      if (context[QStringLiteral("context")].toString() == tab) return context[QStringLiteral("url")].toString();
    }
    return {};
  }

 private:
  // However long the browser takes; nothing once the connection closed.
  QJsonObject call(const QString& method, const QJsonObject& params) {
    const int id = ++lastId_;
    socket_.sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}}).toJson(QJsonDocument::Compact)));
    QJsonObject result;
    bool answered = false;
    testing::waitUntil([&] {
      for (const QJsonObject& answer : answers_) {
        if (answer[QStringLiteral("id")].toInt() == id) {
          result = answer[QStringLiteral("result")].toObject();
          answered = true;
        }
      }
      return answered || socket_.state() != QAbstractSocket::ConnectedState;
    });
    if (!answered) ADD_FAILURE() << "no answer to " << method.toStdString();
    return result;
  }

  QWebSocket socket_;
  std::vector<QJsonObject> answers_;
  int lastId_ = 0;
};

// The lock as it runs in the app, on a desktop whose app in front is the
// browser under test, with its sweep every 0.3 s of a clock the test moves:
// each pass a sweep starts ends, however long the browser takes, before the
// clock moves on.
struct SweepingLock {
  SweepingLock(const std::string& browserId, browser::BrowserTabs& tabs) {
    desktop.apps = {{browserId, QString::fromStdString(browserId), false}};
    desktop.front = browserId;
    slot.blankSitesWith(tabs);
    slot.apply({}, {"locked.test"});
  }
  ~SweepingLock() { slot.apply({}, {}); }

  void sweep() {
    time.advance(MacSlot::kSweep);
    testing::waitUntil([&] { return !slot.browserBusy(); });
  }

  testing::FakeTime time;
  testing::FakeWindowControl desktop;
  QTemporaryDir dir;
  PreferenceStore prefs{dir.filePath(QStringLiteral("standaard.json"))};
  MacSlot slot{desktop, time, time, prefs, "nl.vamsu.tirlu"};
};

class BrowserEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const LocalHttpServer::Reply page{200, {{"Content-Type", "text/html"}}, "<title>page</title>a page", {}};
    web_.on(QStringLiteral("/x"), page);
    web_.on(QStringLiteral("/"), page);
    ASSERT_NE(web_.port(), 0);
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    link_ = std::make_unique<browser::NativeHostLink>(
        browser::linkFolder(dir_.filePath(QStringLiteral("run")).toUtf8().constData(), ::getuid()), kAnswerTimeHere);
    ASSERT_TRUE(link_->listening());
  }
  void TearDown() override {
    if (browser_.state() != QProcess::NotRunning) {
      browser_.terminate();
      if (!browser_.waitForFinished(10'000)) browser_.kill();
      browser_.waitForFinished(-1);
    }
    // The browser's last processes still write into the profile until they
    // have closed the host's input.
    testing::waitUntil([&] { return link_ == nullptr || link_->connected().empty(); });
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir_.filePath(QStringLiteral("state")));
    return env;
  }

  // The host noted the browser that started it, as one whose extension came.
  QString notes() const {
    return QString::fromStdString(browser::reachedFolder(dir_.filePath(QStringLiteral("state")).toUtf8().constData(), nullptr));
  }

  QUrl site(const QString& host, const QString& path) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(web_.port()).arg(path));
  }

  // With "locked.test" locked, a tab on a page under it goes blank within
  // 1.5 s of the lock's clock with one notice naming the site; a tab on
  // another site stays.
  void checkBlanking(TabReader& tabs, const std::string& browserId) {
    testing::waitUntil([&] { return !link_->connected().empty() || browser_.state() == QProcess::NotRunning; });
    ASSERT_FALSE(link_->connected().empty()) << "the browser's host never reached the link";
    SweepingLock lock(browserId, *link_);

    // A site that is not locked stays, pass after pass: for 2 s of the lock's
    // clock.
    const QUrl openSite = site(QStringLiteral("open.test"), QStringLiteral("/"));
    const QString open = tabs.open(openSite);
    testing::waitUntil([&] { return tabs.urlOf(open) == openSite.toString(); });
    for (int sweep = 0; sweep < 7; ++sweep) lock.sweep();
    EXPECT_EQ(tabs.urlOf(open), openSite.toString());
    EXPECT_EQ(lock.slot.notice(), nullptr);

    // Once the browser shows the locked page (its load is the browser's
    // time, not the lock's), the lock blanks it within five sweeps.
    const QUrl lockedSite = site(QStringLiteral("www.sub.locked.test"), QStringLiteral("/x"));
    const QString locked = tabs.open(lockedSite);
    ASSERT_FALSE(locked.isEmpty());
    testing::waitUntil([&] { return tabs.urlOf(locked) == lockedSite.toString(); });
    for (int sweep = 0; sweep < 5 && !lock.slot.notice(); ++sweep) lock.sweep();
    ASSERT_NE(lock.slot.notice(), nullptr) << "not blanked within 1.5 s of the lock's clock";
    testing::waitUntil([&] { return tabs.urlOf(locked) == QStringLiteral("about:blank"); });
    EXPECT_EQ(lock.slot.notice()->title(), LockNotice::titleFor(QStringLiteral("locked.test")));
    ASSERT_TRUE(lock.slot.lastNotice());
    EXPECT_EQ(lock.slot.lastNotice()->id, "locked.test");
    EXPECT_EQ(web_.requestsFor(QStringLiteral("/x")).size(), 1u);
    EXPECT_FALSE(web_.requestsFor(QStringLiteral("/")).empty());
  }

  // A home of a new user, with nothing in it yet: the browser sets it up
  // itself, as on its first start.
  QString freshHome() const {
    const QString home = dir_.filePath(QStringLiteral("home"));
    EXPECT_TRUE(QDir().mkpath(home));
    return home;
  }
  QProcessEnvironment environmentIn(const QString& home) const {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) env.remove(QLatin1String(name));
    return env;
  }
  // The folders TIRLU finds that user's browsers by, as at its start.
  static browser::HostManifests::UserPlaces placesOf(const QString& home) {
    return {home, home + QStringLiteral("/.config"), browser::HostManifests::UserPlaces::ofThisUser().searchPath};
  }
  // Runs a browser's first start to its own end, however long it takes here
  // (Firefox makes its whole profile).
  static void firstStart(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, arguments);
    ASSERT_TRUE(first.waitForStarted(-1));
    ASSERT_TRUE(first.waitForFinished(-1)) << "the first start did not end";
  }
  // TIRLU's start for that user: the manifest of each browser it has, and
  // until the extension ran, the browser is named in the lock settings.
  void tirluStarts(const QString& home, const QString& manifest, const QString& name) {
    const QStringList written = browser::HostManifests::writeFor(placesOf(home), QStringLiteral(TIRLU_BROWSER_HOST));
    EXPECT_TRUE(written.contains(home + u'/' + manifest)) << written.join(u' ').toStdString();
    EXPECT_TRUE(browser::HostManifests::withoutExtension(placesOf(home), notes()).contains(name));
  }
  // Once the extension ran, the lock settings no longer name the browser.
  void checkNoted(const QString& home, const QString& program, const QString& name) {
    EXPECT_TRUE(QFileInfo::exists(notes() + u'/' + program));
    EXPECT_FALSE(browser::HostManifests::withoutExtension(placesOf(home), notes()).contains(name));
  }

  QTemporaryDir dir_;
  LocalHttpServer web_;
  std::unique_ptr<browser::NativeHostLink> link_;
  QProcess browser_;
};

// Both browsers are in tools/packages.txt, so `make test` has them. Each
// runs on a home that the browser set up on a first start of its own; the
// test makes none of its folders. Then TIRLU starts and writes the
// manifests, the extension is added, and a locked site in front goes blank.
TEST_F(BrowserEndToEnd, ChromiumBlanksALockedSiteInFront) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed: run make setup";
  const QString home = freshHome();
  const QProcessEnvironment env = environmentIn(home);
  // Headless, Chromium would keep a throwaway profile of its own: it is
  // pointed at the folder it uses on a desktop.
  const QString profile = home + QStringLiteral("/.config/chromium");
  const QStringList headless{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--user-data-dir=") + profile};
  firstStart(chromium, headless + QStringList{QStringLiteral("--dump-dom"), QStringLiteral("about:blank")}, env);
  ASSERT_TRUE(QFileInfo(profile + QStringLiteral("/Default")).isDir()) << "Chromium made no profile";

  tirluStarts(home, QStringLiteral(".config/chromium/NativeMessagingHosts/nl.vamsu.tirlu.json"),
              QStringLiteral("Chromium"));

  browser_.setProcessEnvironment(env);
  browser_.start(chromium, headless + QStringList{QStringLiteral("--load-extension=") + QStringLiteral(TIRLU_EXTENSION_DIR),
                                                  QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1"),
                                                  QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
  ASSERT_TRUE(browser_.waitForStarted(-1));
  QFile portFile(profile + QStringLiteral("/DevToolsActivePort"));
  // However long the browser takes to start and load the extension.
  testing::waitUntil([&] { return (portFile.exists() && portFile.size() > 0) || browser_.state() == QProcess::NotRunning; });
  ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
  DevToolsTabs tabs(portFile.readLine().trimmed().toInt());
  checkBlanking(tabs, "chromium");
  checkNoted(home, QStringLiteral("chromium"), QStringLiteral("Chromium"));
}

// The default profile that Firefox chose, from the folder it keeps its
// profiles in: the one its installation is tied to.
QString defaultFirefoxProfile(const QString& home) {
  for (const QString& root : {home + QStringLiteral("/.config/mozilla/firefox"), home + QStringLiteral("/.mozilla/firefox")}) {
    QFile installs(root + QStringLiteral("/installs.ini"));
    if (!installs.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : installs.readAll().split('\n')) {
      if (line.startsWith("Default=")) return root + u'/' + QString::fromUtf8(line.mid(8).trimmed());
    }
  }
  return {};
}

TEST_F(BrowserEndToEnd, FirefoxEsrBlanksALockedSiteInFront) {
  const QString firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
  ASSERT_FALSE(firefox.isEmpty()) << "firefox-esr is not installed: run make setup";
  const QString home = freshHome();
  const QProcessEnvironment env = environmentIn(home);
  // One picture and Firefox ends, with its profile made where it keeps them.
  firstStart(firefox,
             {QStringLiteral("--headless"), QStringLiteral("--no-remote"), QStringLiteral("--screenshot"),
              dir_.filePath(QStringLiteral("first.png")), QStringLiteral("about:blank")},
             env);
  const QString profile = defaultFirefoxProfile(home);
  ASSERT_FALSE(profile.isEmpty()) << "Firefox made no profile";

  tirluStarts(home, QStringLiteral(".mozilla/native-messaging-hosts/nl.vamsu.tirlu.json"), QStringLiteral("Firefox"));

  // Test-only preferences: the test's sites resolve to this machine.
  QFile prefs(profile + QStringLiteral("/user.js"));
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly | QIODevice::Append));
  prefs.write(
      "user_pref(\"network.dns.localDomains\", \"www.sub.locked.test,open.test\");\n"
      "user_pref(\"dom.security.https_first\", false);\n"
      "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n");
  prefs.close();

  // Its default profile, as a start from the desktop takes it.
  browser_.setProcessEnvironment(env);
  browser_.start(firefox, {QStringLiteral("--headless"), QStringLiteral("--remote-debugging-port=0"),
                           QStringLiteral("about:blank")});
  ASSERT_TRUE(browser_.waitForStarted(-1));
  QFile portFile(profile + QStringLiteral("/WebDriverBiDiServer.json"));
  // However long the browser takes: Firefox makes its whole profile on a
  // first start.
  testing::waitUntil([&] { return (portFile.exists() && portFile.size() > 0) || browser_.state() == QProcess::NotRunning; });
  ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
  const QJsonObject server = QJsonDocument::fromJson(portFile.readAll()).object();
  BidiTabs tabs(QUrl(QStringLiteral("ws://%1:%2/session")
                         .arg(server[QStringLiteral("ws_host")].toString())
                         .arg(server[QStringLiteral("ws_port")].toInt())));
  // The unsigned extension goes in as "Load Temporary Add-on" takes it.
  ASSERT_EQ(tabs.installExtension(QStringLiteral(TIRLU_EXTENSION_XPI)), QStringLiteral("tirlu@vamsu.nl"));
  checkBlanking(tabs, "firefox-esr");
  checkNoted(home, QStringLiteral("firefox-esr"), QStringLiteral("Firefox"));
}

// The id that the host manifests allow is the one the browsers derive from
// the public key in the extension's manifest.
TEST(BrowserExtension, ItsKeyGivesTheIdTheManifestsAllow) {
  QFile manifest(QStringLiteral(TIRLU_EXTENSION_DIR "/manifest.json"));
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  const QJsonObject fields = QJsonDocument::fromJson(manifest.readAll()).object();
  const QByteArray key = QByteArray::fromBase64(fields[QStringLiteral("key")].toString().toLatin1());
  const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
  QByteArray id;
  for (const char digit : hex) id += static_cast<char>('a' + QByteArray(1, digit).toInt(nullptr, 16));
  EXPECT_EQ(id.toStdString(), browser::kChromiumExtensionId);
  EXPECT_EQ(fields[QStringLiteral("browser_specific_settings")][QStringLiteral("gecko")][QStringLiteral("id")]
                .toString()
                .toStdString(),
            browser::kGeckoExtensionId);
}

}  // namespace
}  // namespace vamsu::host
