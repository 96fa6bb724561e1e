#include <QCoreApplication>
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
#include "tests/support/FakeTime.h"
#include "tests/support/WatchedControl.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Session.h"

namespace vamsu::host {
namespace {

using testing::SlotClient;
using namespace std::chrono_literals;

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
  // However long the run takes on a busy machine.
  ASSERT_TRUE(inside.waitForFinished(-1));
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

// Moves the lock's clock on by `by`, timer by timer. After a timer that asked
// the desktop to hide the app, the clock stands still until the desktop did:
// the lock's next look then finds what a desktop that keeps up shows, and no
// hide is still on its way when the test goes on.
void runLock(testing::FakeTime& time, testing::WatchedControl& control, std::chrono::milliseconds by,
             const std::string& id) {
  const std::int64_t until = time.nowMicros() + std::chrono::microseconds(by).count();
  for (auto due = time.nextDue(); due && *due <= until; due = time.nextDue()) {
    const std::size_t before = control.hides().size();
    time.advance(std::chrono::microseconds(*due - time.nowMicros()));
    if (control.hideOf(id, before)) testing::waitUntil([&] { return control.shows(id) != true; });
  }
  time.advance(std::chrono::microseconds(until - time.nowMicros()));
}

// A locked client is minimised as the lock comes on, and again within
// 0.45 s each time it is brought forward, with the notice; once the lock is
// off it stays. The lock runs on the test's clock, which moves only when the
// test moves it: what the lock must do within 0.45 s is read on that clock,
// and a busy machine only makes the desktop slower to carry it out.
TEST(SlotInside, ALockedClientIsMinimisedEachTimeItComesForward) {
  const QString kind = qEnvironmentVariable("TIRLU_SLOT_KIND");
  if (kind.isEmpty()) GTEST_SKIP() << "run by SlotDesktops";
  QTemporaryDir home;
  testing::ScopedEnv env;
  env.set("XDG_DATA_HOME", home.filePath("data").toUtf8());
  SlotClient::writeEntry(home.filePath("data"), SLOT_CLIENT);
  ASSERT_EQ(chooseWindowControl(SessionFacts::gather()), kindNamed(kind));
  auto desktop = makeWindowControl();
  testing::FakeTime time;
  testing::WatchedControl control(*desktop, time);
  const std::string locked = SlotClient::kId;

  QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
  clientEnv.insert("QT_QPA_PLATFORM", "xcb");
  SlotClient client(SLOT_CLIENT, clientEnv);
  ASSERT_GE(client.waitFor("klaar"), 0) << "the client did not show";
  SlotClient other(SLOT_CLIENT, clientEnv, {"--klasse", "AnderKlant"});
  ASSERT_GE(other.waitFor("klaar"), 0);
  // The control has taken in the client's window before the lock looks.
  testing::waitUntil([&] { return control.shows(locked) == true; });

  PreferenceStore prefs(home.filePath("standaard.json"));
  MacSlot slot(control, time, time, prefs, "nl.vamsu.tirlu");
  // Only the first client is the locked app.
  const qint64 applied = client.now();
  slot.apply({SlotClient::kId}, {});
  ASSERT_TRUE(control.hideOf(locked, 0)) << "not asked to hide as the lock came on";
  const qint64 hidden = testing::SlotDesktops::seen(kind, client, true, applied);
  ASSERT_GE(hidden, 0) << "not minimised when the lock came on";
  std::printf("minimised %lld ms after the lock came on\n", static_cast<long long>(hidden - applied));

  for (int round = 0; round < 2; ++round) {
    // The control sees the client hidden before the user brings it back;
    // the second round comes after the notice's 2.5 s, so it shows anew.
    testing::waitUntil([&] { return control.shows(locked) == false; });
    if (round == 1) runLock(time, control, 2700ms, locked);
    // In the second round the client is held still while it comes forward
    // and the lock minimises it again, as on a busy machine: it still tells
    // both when it goes on, from the window's unmapping and mapping. GNOME
    // Shell keeps a minimised X11 window mapped, so there only its state
    // tells; on Sway the test reads the compositor's tree.
    const bool held = round == 1 && (kind == u"x11" || kind == u"kwin");
    if (held) client.hold();
    const std::size_t hidesBefore = control.hides().size();
    const std::int64_t askedAt = time.nowMicros();
    const qint64 asked = client.now();
    // Where the desktop's news may hide the client before the test saw it
    // shown (GNOME Shell keeps the window mapped, Sway's tree is read now
    // and then), the lock hears of the show once the test saw it; its clock
    // stands still meanwhile. Openbox and KWin unmap the window, which the
    // client tells in order, and KWin's news is answered as it comes.
    const bool holdNews = kind == u"gnome" || kind == u"wlroots";
    if (holdNews) control.holdNews();
    ASSERT_TRUE(testing::SlotDesktops::activate(kind, client)) << "the desktop did not take the activation";
    qint64 shown = held ? -1 : testing::SlotDesktops::seen(kind, client, false, asked);
    ASSERT_TRUE(held || shown >= 0) << "the activation did not show the client (round " << round << ")";
    // The lock heard of it, or sees it on its next look.
    testing::waitUntil([&] { return control.hideOf(locked, hidesBefore) || control.shows(locked) == true; });
    if (holdNews) control.passNews();
    if (control.hideOf(locked, hidesBefore)) testing::waitUntil([&] { return control.shows(locked) != true; });
    runLock(time, control, 450ms, locked);
    const auto again = control.hideOf(locked, hidesBefore);
    ASSERT_TRUE(again) << "not asked to hide within 0.45 s of the lock's clock (round " << round << ")";
    std::printf("round %d: asked to hide %lld ms after the show, on the lock's clock\n", round,
                static_cast<long long>((again->atMicros - askedAt) / 1000));
    if (held) {
      testing::waitUntil([&] { return control.shows(locked) == false; });
      client.resume();
      shown = testing::SlotDesktops::seen(kind, client, false, asked);
      ASSERT_GE(shown, 0) << "the client did not tell it was shown (round " << round << ")";
    }
    const qint64 minimised = testing::SlotDesktops::seen(kind, client, true, shown);
    ASSERT_GE(minimised, 0) << "not minimised after the activation (round " << round << ")";
    std::printf("round %d: shown %lld ms after the request, minimised again %lld ms after that\n", round,
                static_cast<long long>(shown - asked), static_cast<long long>(minimised - shown));
    ASSERT_TRUE(slot.notice());
    EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor("Slotklant"));
  }

  slot.apply({}, {});
  const std::size_t hidesWhileOn = control.hides().size();
  testing::waitUntil([&] { return control.shows(locked) == false; });
  const qint64 asked = client.now();
  ASSERT_TRUE(testing::SlotDesktops::activate(kind, client));
  ASSERT_GE(testing::SlotDesktops::seen(kind, client, false, asked), 0);
  testing::waitUntil([&] { return control.shows(locked) == true; });
  // Many sweeps' time: none comes, nor anything that hides.
  runLock(time, control, 3s, locked);
  client.drain();
  EXPECT_EQ(control.hides().size(), hidesWhileOn) << "the lock is off";
  EXPECT_EQ(control.shows(locked), true) << "the lock is off";
  EXPECT_FALSE(client.minimised()) << "the lock is off";
  for (const testing::WatchedControl::Hide& hide : control.hides()) {
    EXPECT_EQ(hide.id, locked) << "another app is never hidden";
  }
  if (kind == u"wlroots") {
    EXPECT_EQ(testing::SlotDesktops::swayShows("AnderKlant"), true) << "another app is never hidden";
  } else {
    other.drain();
    EXPECT_EQ(other.count("geminimaliseerd"), 0) << "another app is never hidden";
  }
}

}  // namespace
}  // namespace vamsu::host
