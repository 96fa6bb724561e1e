// The website lock end to end: a real browser with TIRLU's extension, the real
// native-messaging host, the link and the browser pass in this process, and a
// local web server for the sites. The browser runs headless on a throwaway
// profile; the test reads its tabs through the profile's own debugging port.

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

  QTemporaryDir dir_;
  LocalHttpServer web_;
  std::unique_ptr<browser::NativeHostLink> link_;
  QProcess browser_;
};

// Both browsers are in tools/packages.txt, so `make test` has them.
TEST_F(BrowserEndToEnd, ChromiumBlanksALockedSiteInFront) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed: run make setup";
  const QString profile = dir_.filePath(QStringLiteral("profile"));
  ASSERT_TRUE(browser::HostManifests::writeInto(profile + QStringLiteral("/NativeMessagingHosts"),
                                                browser::HostManifests::Family::Chromium,
                                                QStringLiteral(TIRLU_BROWSER_HOST)));
  browser_.setProcessEnvironment(environment());
  browser_.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                            QStringLiteral("--user-data-dir=") + profile,
                            QStringLiteral("--load-extension=") + QStringLiteral(TIRLU_EXTENSION_DIR),
                            QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1"),
                            QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
  ASSERT_TRUE(browser_.waitForStarted(-1));
  QFile portFile(profile + QStringLiteral("/DevToolsActivePort"));
  // However long the browser takes to start and load the extension.
  testing::waitUntil([&] { return (portFile.exists() && portFile.size() > 0) || browser_.state() == QProcess::NotRunning; });
  ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
  DevToolsTabs tabs(portFile.readLine().trimmed().toInt());
  checkBlanking(tabs, "chromium");
  EXPECT_TRUE(QFileInfo::exists(notes() + QStringLiteral("/chromium")));
}

TEST_F(BrowserEndToEnd, FirefoxEsrBlanksALockedSiteInFront) {
  const QString firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
  ASSERT_FALSE(firefox.isEmpty()) << "firefox-esr is not installed: run make setup";
  const QString home = dir_.filePath(QStringLiteral("home"));
  const QString profile = dir_.filePath(QStringLiteral("profile"));
  ASSERT_TRUE(browser::HostManifests::writeInto(home + QStringLiteral("/.mozilla/native-messaging-hosts"),
                                                browser::HostManifests::Family::Firefox,
                                                QStringLiteral(TIRLU_BROWSER_HOST)));
  // Test-only preferences: an unsigned extension in the profile is taken in
  // without a question; the test's sites resolve to this machine.
  QDir(profile).mkpath(QStringLiteral("extensions"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TIRLU_EXTENSION_XPI), profile + QStringLiteral("/extensions/tirlu@vamsu.nl.xpi")));
  QFile prefs(profile + QStringLiteral("/user.js"));
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
  prefs.write(
      "user_pref(\"xpinstall.signatures.required\", false);\n"
      "user_pref(\"extensions.autoDisableScopes\", 0);\n"
      "user_pref(\"extensions.enabledScopes\", 15);\n"
      "user_pref(\"network.dns.localDomains\", \"www.sub.locked.test,open.test\");\n"
      "user_pref(\"dom.security.https_first\", false);\n"
      "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n");
  prefs.close();

  // Until the extension has run, the lock settings name Firefox.
  EXPECT_EQ(browser::HostManifests::withoutExtension(dir_.filePath(QStringLiteral("config")), home, notes()),
            QStringList{"Firefox"});

  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("HOME"), home);
  browser_.setProcessEnvironment(env);
  browser_.start(firefox, {QStringLiteral("--headless"), QStringLiteral("--no-remote"), QStringLiteral("--profile"),
                           profile, QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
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
  checkBlanking(tabs, "firefox-esr");
  // So the lock settings no longer name Firefox.
  EXPECT_TRUE(QFileInfo::exists(notes() + QStringLiteral("/firefox-esr")));
  EXPECT_EQ(browser::HostManifests::withoutExtension(dir_.filePath(QStringLiteral("config")), home, notes()),
            QStringList());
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
