#include <QCoreApplication>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <limits>

#include "platform/textscale/DesktopTextScale.h"
#include "platform/textscale/RunTextScale.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

// The desktop's text scale: through the Settings portal on a bus of the
// test's own, else through GNOME's own settings, kept in a settings file of
// the test's own (GLib's key-file backend) so the desktop the tests run on
// is never read.
namespace vamsu::platform {
namespace {

using testing::FakeSettingsPortal;
using testing::PrivateBus;

// Every wait below ends on the work itself, however long a busy machine
// takes over it; one that never ends is ended by the test's own time limit.
bool changes(TextScale& scale) {
  QSignalSpy spy(&scale, &TextScale::changed);
  testing::waitUntil([&] { return !spy.isEmpty(); });
  return true;
}

// Runs the event loop until the portal has answered one more question.
void untilAsked(FakeSettingsPortal& portal) {
  const int before = portal.asked();
  testing::waitUntil([&] { return portal.asked() != before; });
}

// A stand-in for gsettings in `dir`, running the shell lines given; its
// path, or empty when it could not be written.
QString gsettingsStandIn(const QTemporaryDir& dir, const char* lines) {
  QFile script(dir.filePath("gsettings"));
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write("#!/bin/sh\n");
  script.write(lines);
  script.close();
  if (!script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return {};
  return script.fileName();
}

TEST(TextScaleRules, TheDesktopsFactorIsHeldWithinWhatThePagesAreLaidOutFor) {
  struct Case {
    double raw;
    std::optional<double> factor;
  };
  for (const Case& c : {Case{1.25, 1.25}, Case{1.0, 1.0}, Case{2.0, 2.0}, Case{0.5, 1.0}, Case{3.0, 2.0},
                        Case{0, std::nullopt}, Case{-1, std::nullopt},
                        Case{std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                        Case{std::numeric_limits<double>::infinity(), std::nullopt}}) {
    EXPECT_EQ(TextScale::within(c.raw), c.factor) << c.raw;
  }
}

TEST(TextScaleRules, ARunsFixedScaleHoldsAndWithoutOneTheDesktopsIsFollowed) {
  FixedTextScale desktop(1.5);
  RunTextScale fixed(1.25, &desktop);
  RunTextScale followed(std::nullopt, &desktop);
  RunTextScale alone(std::nullopt, nullptr);
  QSignalSpy fixedChanged(&fixed, &TextScale::changed);
  QSignalSpy followedChanged(&followed, &TextScale::changed);
  EXPECT_EQ(fixed.factor(), 1.25);
  EXPECT_EQ(followed.factor(), 1.5);
  EXPECT_EQ(alone.factor(), std::nullopt);

  desktop.set(2.0);
  EXPECT_EQ(fixed.factor(), 1.25);
  EXPECT_EQ(fixedChanged.count(), 0);
  EXPECT_EQ(followed.factor(), 2.0);
  EXPECT_EQ(followedChanged.count(), 1);
  desktop.set(std::nullopt);
  EXPECT_EQ(followed.factor(), std::nullopt) << "the desktop sets none any more";
  EXPECT_EQ(RunTextScale::of(1.25, nullptr), 1.25);
}

TEST(TextScaleRules, AnswersAreReadThroughTheirVariantsAndGsettingsLines) {
  const QVariant once = QVariant::fromValue(QDBusVariant(1.25));
  const QVariant twice = QVariant::fromValue(QDBusVariant(once));
  EXPECT_EQ(DesktopTextScale::valueOf(once), 1.25);
  EXPECT_EQ(DesktopTextScale::valueOf(twice), 1.25) << "the first portal's Read";
  EXPECT_EQ(DesktopTextScale::valueOf(QVariant::fromValue(QDBusVariant(QStringLiteral("1.5")))), std::nullopt);
  EXPECT_EQ(DesktopTextScale::valueOf(QVariant()), std::nullopt);

  EXPECT_EQ(DesktopTextScale::fromGsettings(QStringLiteral("1.25\n")), 1.25);
  EXPECT_EQ(DesktopTextScale::fromGsettings(QStringLiteral("1.0")), 1.0);
  EXPECT_EQ(DesktopTextScale::fromGsettings(QStringLiteral("text-scaling-factor: 1.5")), 1.5);
  EXPECT_EQ(DesktopTextScale::fromGsettings(QStringLiteral("No such key")), std::nullopt);
}

class TextScaleOnTheBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.running());
    ASSERT_TRUE(home.isValid());
    // GNOME's own settings in a file of the test's own.
    env.set("GSETTINGS_BACKEND", "keyfile").set("XDG_CONFIG_HOME", home.path().toUtf8());
  }
  // The GNOME setting as the desktop keeps it (none: never set).
  void gnomeSetting(std::optional<double> factor) {
    ASSERT_TRUE(QDir().mkpath(home.filePath("glib-2.0/settings")));
    QFile file(home.filePath("glib-2.0/settings/keyfile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (factor) file.write(QStringLiteral("[org/gnome/desktop/interface]\ntext-scaling-factor=%1\n").arg(*factor).toUtf8());
  }
  static bool gsettingsSet(double factor) {
    QProcess set;
    set.start(DesktopTextScale::standardGsettings(),
              {"set", "org.gnome.desktop.interface", "text-scaling-factor", QString::number(factor)});
    return set.waitForFinished(-1) && set.exitCode() == 0;
  }

  PrivateBus bus;
  QTemporaryDir home;
  testing::ScopedEnv env;
};

TEST_F(TextScaleOnTheBus, ThePortalsFactorIsReadAndFollowedWithoutWaitingForIt) {
  FakeSettingsPortal portal(bus.connect(), 1.5);
  ASSERT_TRUE(portal.publish());
  DesktopTextScale scale(bus.connect(), QString());
  EXPECT_EQ(scale.factor(), std::nullopt) << "nothing is waited for in the making";
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.5);

  portal.change(1.0);
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.0);
  EXPECT_EQ(portal.asked(), 1) << "the portal's own signal carries the value";

  // GNOME's accessibility range reaches 3: the pages take at most 2.
  portal.change(3.0);
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 2.0);
}

TEST_F(TextScaleOnTheBus, ThePortalsFirstVersionIsReadThroughItsRead) {
  FakeSettingsPortal portal(bus.connect(), 1.25, true);
  ASSERT_TRUE(portal.publish());
  DesktopTextScale scale(bus.connect(), QString());
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.25);
  EXPECT_EQ(portal.asked(), 2) << "ReadOne, then Read";
}

TEST_F(TextScaleOnTheBus, ASignalFromAnyoneElseOnlyHasThePortalAskedAgain) {
  FakeSettingsPortal portal(bus.connect(), 1.5);
  ASSERT_TRUE(portal.publish());
  DesktopTextScale scale(bus.connect(), QString());
  ASSERT_TRUE(changes(scale));
  std::vector<double> seen;
  QObject::connect(&scale, &TextScale::changed, [&] { seen.push_back(scale.factor().value_or(0)); });

  QDBusConnection other = bus.connect();
  QDBusMessage forged = QDBusMessage::createSignal(FakeSettingsPortal::kPath, FakeSettingsPortal::kInterface,
                                                   QStringLiteral("SettingChanged"));
  forged << FakeSettingsPortal::kSchema << FakeSettingsPortal::kKey << QVariant::fromValue(QDBusVariant(2.0));
  ASSERT_TRUE(other.send(forged));
  untilAsked(portal);
  EXPECT_EQ(portal.asked(), 2) << "the portal is asked what holds";
  // The answer says 1.5 still: nothing changes.
  portal.change(1.25);
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(seen, std::vector<double>{1.25});
}

TEST_F(TextScaleOnTheBus, WithoutThePortalGnomesOwnSettingIsReadAndFollowed) {
  if (DesktopTextScale::standardGsettings().isEmpty()) GTEST_SKIP() << "no gsettings";
  gnomeSetting(1.25);
  DesktopTextScale scale(bus.connect());
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.25);

  // The monitor may still be starting when the first change is made, and
  // it says nothing when it is ready: the user changes it again until it is
  // seen, however long a loaded machine takes to start it (the test's own
  // time limit ends a monitor that never answers).
  double set = 1.5;
  bool seen = false;
  for (int attempt = 0; !seen; ++attempt) {
    set = attempt % 2 == 0 ? 1.5 : 1.55;
    ASSERT_TRUE(gsettingsSet(set));
    QSignalSpy spy(&scale, &TextScale::changed);
    seen = spy.wait(2000);
  }
  ASSERT_TRUE(scale.factor());
  EXPECT_NEAR(*scale.factor(), set, 0.051);
}

TEST_F(TextScaleOnTheBus, APortalWithoutTheKeyLeavesItToGnome) {
  if (DesktopTextScale::standardGsettings().isEmpty()) GTEST_SKIP() << "no gsettings";
  FakeSettingsPortal portal(bus.connect(), std::nullopt);
  ASSERT_TRUE(portal.publish());
  gnomeSetting(1.75);
  DesktopTextScale scale(bus.connect());
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.75);
  EXPECT_EQ(portal.asked(), 1);
}

TEST_F(TextScaleOnTheBus, NoPortalAndNoSettingIsGnomesDefault) {
  if (DesktopTextScale::standardGsettings().isEmpty()) GTEST_SKIP() << "no gsettings";
  gnomeSetting(std::nullopt);
  DesktopTextScale scale(bus.connect());
  ASSERT_TRUE(changes(scale));
  EXPECT_EQ(scale.factor(), 1.0);
}

// GNOME's own processes of a text scale that are still running, by what
// they were asked. A process's end is dealt with as it is seen, so one
// that is no longer running has had its answer read.
int gnomeAsking(const DesktopTextScale& scale, const QString& what) {
  int count = 0;
  for (const QProcess* process : scale.findChildren<QProcess*>()) {
    if (process->arguments().value(0) == what && process->state() != QProcess::NotRunning) ++count;
  }
  return count;
}

TEST_F(TextScaleOnTheBus, WhileThePortalIsSlowGnomesSettingStandsInAndThePortalsAnswerTakesOver) {
  if (DesktopTextScale::standardGsettings().isEmpty()) GTEST_SKIP() << "no gsettings";
  FakeSettingsPortal portal(bus.connect(), 1.5);
  portal.hold();
  ASSERT_TRUE(portal.publish());
  gnomeSetting(1.25);
  DesktopTextScale scale(bus.connect());
  std::vector<double> seen;
  QObject::connect(&scale, &TextScale::changed, [&] { seen.push_back(scale.factor().value_or(0)); });
  testing::waitUntil([&] { return !seen.empty() && portal.held() == 1; });
  EXPECT_EQ(seen, std::vector<double>{1.25}) << "GNOME's, while the portal has the question";

  portal.answerHeld();
  testing::waitUntil([&] { return seen.size() == 2; });
  EXPECT_EQ(seen, (std::vector<double>{1.25, 1.5}));
  // The portal is followed from now on; GNOME's monitor has ended.
  testing::waitUntil([&] { return gnomeAsking(scale, "monitor") == 0; });
  portal.change(1.75);
  testing::waitUntil([&] { return seen.size() == 3; });
  EXPECT_EQ(seen, (std::vector<double>{1.25, 1.5, 1.75}));
}

// The other order: the portal answers while GNOME is still being asked.
// A stand-in for gsettings answers `get` only when the test writes the
// answer into a pipe.
TEST_F(TextScaleOnTheBus, GnomesAnswerAfterThePortalsIsNotTaken) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray gate = QFile::encodeName(dir.filePath("gate"));
  ASSERT_EQ(::mkfifo(gate.constData(), 0600), 0);
  const QString script = gsettingsStandIn(dir,
                                           "here=\"$(dirname \"$0\")\"\n"
                                           "case \"$1\" in\n"
                                           "  get) : > \"$here/asked\"; read answer < \"$here/gate\"; echo \"$answer\" ;;\n"
                                           "  monitor) exec sleep 600 ;;\n"
                                           "esac\n");
  ASSERT_FALSE(script.isEmpty());

  FakeSettingsPortal portal(bus.connect(), 1.5);
  ASSERT_TRUE(portal.publish());
  DesktopTextScale scale(bus.connect(), script);
  testing::waitUntil([&] { return scale.factor() == 1.5 && QFile::exists(dir.filePath("asked")); });

  // Opening the pipe waits for the stand-in, which is at it by now.
  const int writer = ::open(gate.constData(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "1.25\n", 5), 5);
  ::close(writer);
  // Once it has ended, what it answered has been dealt with.
  testing::waitUntil([&] { return gnomeAsking(scale, "get") == 0; });
  EXPECT_EQ(scale.factor(), 1.5) << "the portal's answer holds";
}

// The GNOME monitor is a process of its own that TIRLU cannot stop when it
// is killed: it must end with TIRLU instead of running on as an orphan. A
// stand-in for gsettings notes the monitor's process id; this test's own
// binary, started again as TIRLU's stand-in, watches through it and is
// killed.
TEST(TextScaleMonitor, EndsWithTheProcessThatStartedIt) {
  const QByteArray folder = qgetenv("TIRLU_MONITOR_FOLDER");
  if (!folder.isEmpty()) {
    DesktopTextScale scale(QDBusConnection(QStringLiteral("no bus")), QString::fromUtf8(folder + "/gsettings"));
    testing::waitUntil([&] { return QFile::exists(QString::fromUtf8(folder + "/monitor.pid")); });
    ::raise(SIGKILL);
  }
  QTemporaryDir dir;
  ASSERT_FALSE(gsettingsStandIn(dir,
                                 "case \"$1\" in\n"
                                 "  get) echo 1.25 ;;\n"
                                 "  monitor) echo $$ > \"$(dirname \"$0\")/monitor.pid.new\" &&\n"
                                 "           mv \"$(dirname \"$0\")/monitor.pid.new\" \"$(dirname \"$0\")/monitor.pid\" &&\n"
                                 "           exec sleep 600 ;;\n"
                                 "esac\n")
                   .isEmpty());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TIRLU_MONITOR_FOLDER", dir.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=TextScaleMonitor.EndsWithTheProcessThatStartedIt")});
  ASSERT_TRUE(child.waitForFinished(-1));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  QFile noted(dir.filePath("monitor.pid"));
  ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
  const pid_t monitor = noted.readAll().trimmed().toInt();
  ASSERT_GT(monitor, 0);
  // Gone, or a zombie left for a parent that does not reap.
  const auto ended = [monitor] {
    if (::kill(monitor, 0) != 0) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(monitor));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
  };
  testing::waitUntil(ended);
}

}  // namespace
}  // namespace vamsu::platform
