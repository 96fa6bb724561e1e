// A newcomer's first start on a plain X11 desktop (Xvfb with openbox and a
// session bus, but no notification server), driven with the mouse through
// xdotool: the set-up, the lock's set-up steps, quitting, starting again.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/prefs/PreferenceStore.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Session.h"

namespace {

bool inside() { return !qEnvironmentVariableIsEmpty("TIRLU_X11_INSIDE"); }

// The checks below run in a child process on a desktop of the test's own;
// this test starts it.
TEST(X11FirstRun, SetUpQuitAndStartAgainOnAPlainDesktop) {
  if (inside()) GTEST_SKIP() << "inside already";
  if (!vamsu::testing::X11Session::available() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
    GTEST_SKIP() << "needs Xvfb, openbox, dbus-daemon and xdotool";
  }
  // Room for the first window of 1200 by 800 with its menu bar and frame.
  vamsu::testing::X11Session desktop(QStringLiteral("1400x900x24"));
  ASSERT_TRUE(desktop.running());
  QProcessEnvironment env = desktop.environment();
  env.insert("TIRLU_X11_INSIDE", "1");
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11FirstRunInside.*"});
  // However long the run takes on a busy machine.
  ASSERT_TRUE(child.waitForFinished(-1));
  const QString out = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  EXPECT_FALSE(out.contains("SKIPPED")) << out.toStdString();
}

// Where things are on the first window's 1200 by 800 content, and the
// colours that tell its pages apart.
constexpr int kContentHeight = 800;
const QColor kPage(243, 241, 236);
const QColor kSidebar(250, 249, 246);
const QColor kField(224, 219, 210);

class X11FirstRunInside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inside()) GTEST_SKIP() << "run by X11FirstRun";
    QDir root(home.path());
    for (const char* folder : {"config", "data/applications", "share", "run"}) root.mkpath(folder);
    QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The one app the desktop offers to lock.
    QFile entry(home.filePath("data/applications/proefapp.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Proefapp\nExec=true\n");
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished();
    }
  }

  // A first start: a fresh home, no test switches.
  void start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
      if (key.startsWith("VAMSU_") || key.startsWith("XDG_")) env.remove(key);
    }
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_DATA_DIRS", home.filePath("share"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("LANG", "nl_NL.UTF-8");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TIRLU_BINARY, {});
    ASSERT_TRUE(app.waitForStarted(-1));
    window.reset();
    ASSERT_TRUE(waitFor([this] {
      window = mainWindow();
      return window.has_value();
    })) << "no window";
  }

  static QString xdotool(const QStringList& args) {
    QProcess tool;
    tool.start("xdotool", args);
    tool.waitForFinished(-1);
    return QString::fromUtf8(tool.readAllStandardOutput());
  }
  // The main window: the one named TIRLU that is as wide as the first window.
  static std::optional<WId> mainWindow() {
    for (const QString& id : xdotool({"search", "--name", "^TIRLU$"}).split('\n', Qt::SkipEmptyParts)) {
      if (xdotool({"getwindowgeometry", id}).contains("Geometry: 1200x")) return id.toULongLong();
    }
    return std::nullopt;
  }
  // The window's content as drawn now; the menu bar sits above it.
  QImage content() const {
    const QImage whole = QGuiApplication::primaryScreen()->grabWindow(*window).toImage();
    return whole.copy(0, whole.height() - kContentHeight, whole.width(), kContentHeight);
  }
  QColor at(int x, int y) const { return content().pixelColor(x, y); }
  bool dark(int x, int y) const { return at(x, y).lightness() < 60; }
  bool dimmed(int x, int y) const {
    const int l = at(x, y).lightness();
    return l > 120 && l < 200;
  }
  // The overview: the sidebar beside the page, no button across the bottom.
  bool overview() const { return at(150, 500) == kSidebar && !dark(798, 707); }

  void click(int x, int y) {
    const int menu = QGuiApplication::primaryScreen()->grabWindow(*window).height() - kContentHeight;
    xdotool({"mousemove", "--window", QString::number(*window), QString::number(x), QString::number(y + menu),
             "click", "1"});
  }
  // Until `done` holds, however long the executable takes; false once it
  // ended first.
  bool waitFor(const std::function<bool()>& done) {
    bool came = false;
    vamsu::testing::waitUntil([&] { return (came = done()) || app.state() == QProcess::NotRunning; });
    return came;
  }
  // Lets the executable's own time pass on its real clock: a page's motion
  // before its buttons stand still, or the 700 ms a step stands before a
  // press counts. It runs from when the page was seen drawn, after the page
  // came: a busy machine only makes it longer.
  static void pause(int ms) {
    const QDeadlineTimer passed(ms);
    while (!passed.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Waits for a page; when it does not come, keeps what the window showed
  // beside the temporary folder for whoever reads the failure.
  ::testing::AssertionResult reached(const char* page, const std::function<bool()>& shown) {
    if (waitFor(shown)) return ::testing::AssertionSuccess();
    const QString picture = QDir::temp().filePath(QStringLiteral("tirlu-x11-%1.png").arg(page));
    content().save(picture);
    return ::testing::AssertionFailure() << "not " << page << ": " << picture.toStdString();
  }
  bool stepsSeen() const {
    return vamsu::PreferenceStore(home.filePath("config/TIRLU/voorkeuren.json"))
        .boolValue("vamsu.zuvezi.stappen")
        .value_or(false);
  }
  void quit() {
    // Keys go to the window that has the focus, as a user's do.
    xdotool({"windowactivate", "--sync", QString::number(*window)});
    xdotool({"key", "ctrl+q"});
    EXPECT_TRUE(app.waitForFinished(-1)) << "quit";
  }

  QTemporaryDir home;
  QProcess app;
  std::optional<WId> window;
};

TEST_F(X11FirstRunInside, AfterTheSetUpAStartShowsTheOverviewAndNoStep) {
  start();
  // Only on this computer; try without a touchpoint; focus on "Studie".
  ASSERT_TRUE(reached("the-cloud-question", [this] { return dark(430, 534); }));
  pause(300);
  click(598, 584);
  ASSERT_TRUE(reached("the-touchpoint-question", [this] { return dark(430, 575) && !dark(430, 534); }));
  pause(300);
  click(598, 659);
  ASSERT_TRUE(reached("the-focus-question", [this] { return at(760, 463) == kField; }));
  pause(300);
  click(595, 406);
  click(598, 575);
  // The lock's set-up: nothing on this desktop can notify, so choosing the
  // apps is its one step; a press counts once the step has stood 700 ms.
  ASSERT_TRUE(reached("the-set-up-steps", [this] { return dark(798, 707) && at(150, 500) == kPage; }));
  pause(900);
  click(598, 707);
  ASSERT_TRUE(reached("the-app-picker", [this] { return dimmed(50, 50); }));
  pause(300);
  click(439, 430);
  pause(300);
  click(598, 497);
  ASSERT_TRUE(reached("the-website-picker", [this] { return dimmed(50, 50) && dark(430, 737); }));
  pause(300);
  click(598, 737);
  ASSERT_TRUE(reached("the-overview-after-the-set-up", [this] { return overview(); }));
  ASSERT_TRUE(waitFor([this] { return stepsSeen(); }));
  quit();

  start();
  ASSERT_TRUE(reached("the-overview-after-a-restart", [this] { return overview(); }));
  // Offers come after the first frame: nothing comes over it.
  pause(1000);
  EXPECT_TRUE(overview()) << "a step came over the overview";
  quit();
}

}  // namespace
