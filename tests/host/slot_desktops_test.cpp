#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include "host/lock/LockNotice.h"
#include "host/lock/MacSlot.h"
#include "platform/desktop/WindowControlChoice.h"
#include "platform/desktop/WindowControls.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "tests/support/SlotClient.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SlotDesktops.h"
#include "tests/support/X11Session.h"

namespace vamsu::host {
namespace {

using testing::SlotClient;

// Each test below starts a real desktop of its own and runs the scenario of
// SlotInside in a child of this binary on it.
void runInside(const QProcessEnvironment& desktopEnv, const char* kind, QStringList runAs = {}) {
  QProcessEnvironment env = desktopEnv;
  env.insert("TIRLU_SLOT_KIND", kind);
  QProcess inside;
  inside.setProcessEnvironment(env);
  inside.setProcessChannelMode(QProcess::MergedChannels);
  QStringList command = runAs + QStringList{QCoreApplication::applicationFilePath(), "--gtest_filter=SlotInside.*"};
  inside.start(command.takeFirst(), command);
  ASSERT_TRUE(inside.waitForFinished(120000));
  const QString out = QString::fromUtf8(inside.readAll());
  // The figures of the run, for the log.
  static const QRegularExpression figures(QStringLiteral("^(minimised|round).*$"),
                                          QRegularExpression::MultilineOption);
  for (auto it = figures.globalMatch(out); it.hasNext();) std::printf("%s: %s\n", kind, qPrintable(it.next().captured(0)));
  EXPECT_EQ(inside.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  EXPECT_FALSE(out.contains("SKIPPED")) << out.toStdString();
}

TEST(SlotDesktops, X11WithOpenbox) {
  if (!qEnvironmentVariableIsEmpty("TIRLU_SLOT_KIND")) GTEST_SKIP() << "inside already";
  if (!testing::X11Session::available()) GTEST_SKIP() << "needs Xvfb, openbox and dbus-daemon";
  if (!testing::SlotDesktops::has("wmctrl")) GTEST_SKIP() << "needs wmctrl";
  testing::X11Session desktop;
  ASSERT_TRUE(desktop.running());
  QProcessEnvironment env = desktop.environment();
  env.insert("XDG_SESSION_TYPE", "x11");
  env.insert("XDG_CURRENT_DESKTOP", "openbox");
  runInside(env, "x11");
}

TEST(SlotDesktops, KWinWayland) {
  if (!qEnvironmentVariableIsEmpty("TIRLU_SLOT_KIND")) GTEST_SKIP() << "inside already";
  testing::KWinSession desktop;
  if (!desktop.skipReason().isEmpty()) GTEST_SKIP() << desktop.skipReason().toStdString();
  runInside(desktop.environment(), "kwin");
}

TEST(SlotDesktops, GnomeShellHeadless) {
  if (!qEnvironmentVariableIsEmpty("TIRLU_SLOT_KIND")) GTEST_SKIP() << "inside already";
  testing::GnomeSession desktop(
      [](const QString& dataHome) { installGnomeExtension(dataHome, QStringLiteral(TIRLU_GNOME_EXTENSION)); });
  if (!desktop.skipReason().isEmpty()) GTEST_SKIP() << desktop.skipReason().toStdString();
  runInside(desktop.environment(), "gnome");
}

TEST(SlotDesktops, SwayHeadless) {
  if (!qEnvironmentVariableIsEmpty("TIRLU_SLOT_KIND")) GTEST_SKIP() << "inside already";
  testing::SwaySession desktop;
  if (!desktop.skipReason().isEmpty()) GTEST_SKIP() << desktop.skipReason().toStdString();
  runInside(desktop.environment(), "wlroots", desktop.runAs());
}

WindowControlKind kindNamed(const QString& name) {
  if (name == "kwin") return WindowControlKind::KWin;
  if (name == "gnome") return WindowControlKind::GnomeShell;
  if (name == "wlroots") return WindowControlKind::Wlroots;
  return WindowControlKind::X11;
}

// A locked client is minimised as the lock comes on, and again within
// 0.45 s each time it is brought forward, with the notice; once the lock is
// off it stays.
TEST(SlotInside, ALockedClientIsMinimisedEachTimeItComesForward) {
  const QString kind = qEnvironmentVariable("TIRLU_SLOT_KIND");
  if (kind.isEmpty()) GTEST_SKIP() << "run by SlotDesktops";
  QTemporaryDir home;
  testing::ScopedEnv env;
  env.set("XDG_DATA_HOME", home.filePath("data").toUtf8());
  SlotClient::writeEntry(home.filePath("data"), SLOT_CLIENT);
  ASSERT_EQ(chooseWindowControl(SessionFacts::gather()), kindNamed(kind));
  auto control = makeWindowControl();

  QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
  clientEnv.insert("QT_QPA_PLATFORM", "xcb");
  SlotClient client(SLOT_CLIENT, clientEnv);
  ASSERT_GE(client.waitFor("klaar"), 0) << "the client did not show";
  SlotClient other(SLOT_CLIENT, clientEnv, {"--klasse", "AnderKlant"});
  ASSERT_GE(other.waitFor("klaar"), 0);

  PreferenceStore prefs(home.filePath("standaard.json"));
  MacSlot slot(*control, TimerSource::system(), Clock::system(), prefs, "nl.vamsu.tirlu");
  // Only the first client is the locked app.
  const qint64 applied = client.now();
  slot.apply({SlotClient::kId}, {});
  const qint64 hidden = testing::SlotDesktops::seen(kind, client, true, applied);
  ASSERT_GE(hidden, 0) << "not minimised when the lock came on";
  std::printf("minimised %lld ms after the lock came on\n", static_cast<long long>(hidden - applied));

  for (int round = 0; round < 2; ++round) {
    testing::SlotDesktops::waitQuietly(round == 0 ? 300 : 2700);
    // In the second round the client is held still while it comes forward
    // and the lock minimises it again, as on a busy machine: it still tells
    // both when it goes on, from the window's unmapping and mapping. GNOME
    // Shell keeps a minimised X11 window mapped, so there only its state
    // tells; on Sway the test reads the compositor's tree.
    const bool held = round == 1 && (kind == u"x11" || kind == u"kwin");
    if (held) client.hold();
    const qint64 asked = client.now();
    ASSERT_TRUE(testing::SlotDesktops::activate(kind, client))
        << "the desktop did not take the activation";
    if (held) {
      testing::SlotDesktops::waitQuietly(600);
      client.resume();
    }
    const qint64 shown = testing::SlotDesktops::seen(kind, client, false, asked);
    ASSERT_GE(shown, 0) << "the activation did not show the client (round " << round << ")";
    const qint64 again = testing::SlotDesktops::seen(kind, client, true, shown);
    ASSERT_GE(again, 0) << "not minimised after the activation (round " << round << ")";
    // From the moment the client saw itself shown: the client's own lag on a
    // busy machine falls out of the figure.
    EXPECT_LT(again - shown, 450) << "round " << round;
    std::printf("round %d: shown %lld ms after the request, minimised again %lld ms after that\n", round,
                static_cast<long long>(shown - asked), static_cast<long long>(again - shown));
    ASSERT_TRUE(slot.notice());
    EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor("Slotklant"));
  }

  slot.apply({}, {});
  // The client's last words from the locked time are read first: a line is
  // stamped when it is read, and a hide of the last round's second look must
  // not count as one after the lock ended.
  testing::SlotDesktops::waitQuietly(400);
  const qint64 asked = client.now();
  ASSERT_TRUE(testing::SlotDesktops::activate(kind, client));
  ASSERT_GE(testing::SlotDesktops::seen(kind, client, false, asked), 0);
  testing::SlotDesktops::waitQuietly(700);
  EXPECT_LT(testing::SlotDesktops::seen(kind, client, true, asked, 100), 0) << "the lock is off";
  if (kind == u"wlroots") {
    EXPECT_EQ(testing::SlotDesktops::swayShows("AnderKlant"), true) << "another app is never hidden";
  } else {
    EXPECT_EQ(other.count("geminimaliseerd"), 0) << "another app is never hidden";
  }
}

}  // namespace
}  // namespace vamsu::host
