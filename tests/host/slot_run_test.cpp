#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "platform/prefs/PreferenceStore.h"
#include "tests/support/SlotClient.h"
#include "tests/support/SlotDesktops.h"
#include "tests/support/X11Session.h"

namespace {

using vamsu::testing::SlotClient;
namespace SlotDesktops = vamsu::testing::SlotDesktops;

// The whole screen of an X display as a picture.
QImage screenOf(const QString& display) {
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  QImage image;
  if (c && !xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, ~0u),
        nullptr);
    if (reply && reply->depth == 24) {
      const QImage view(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                        QImage::Format_RGB32);
      image = view.copy();
    }
    std::free(reply);
  }
  if (c) xcb_disconnect(c);
  return image;
}

// The real executable on an X11 desktop, with a touched-in locked session in
// its preferences that locks the test's client: the client is minimised as
// the executable starts, and when the user brings it back it goes again and
// the notice shows in the middle of the screen.
TEST(SlotRun, TheExecutableHidesTheLockedAppAndShowsTheNotice) {
  if (!vamsu::testing::X11Session::available() || !SlotDesktops::has("wmctrl")) {
    GTEST_SKIP() << "needs Xvfb, openbox, dbus-daemon and wmctrl";
  }
  vamsu::testing::X11Session desktop;
  ASSERT_TRUE(desktop.running());
  QTemporaryDir home;
  SlotClient::writeEntry(home.filePath("data"), SLOT_CLIENT);
  ASSERT_TRUE(QDir().mkpath(home.filePath("config/TIRLU")));
  {
    vamsu::PreferenceStore group(home.filePath("config/TIRLU/groep.json"));
    const double start = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 50;
    ASSERT_TRUE(group.set("zuvezi.actief", true));
    ASSERT_TRUE(group.set("zuvezi.start", vamsu::PrefDate{start}));
    ASSERT_TRUE(group.set("zuvezi.slot", true));
    ASSERT_TRUE(group.set("zuvezi.bron", "tik"));
    ASSERT_TRUE(group.set("zuvezi.sessie.blok", std::int64_t{0}));
    ASSERT_TRUE(group.set("zuvezi.sessie.pauze", std::int64_t{0}));
    ASSERT_TRUE(group.set("zuvezi.sessie.einde.soort", "af"));
    ASSERT_TRUE(group.set("zuvezi.sessie.einde.minuten", std::int64_t{30}));
    ASSERT_TRUE(group.set("zuvezi.selectie", QByteArray(R"({"applicationTokens":[{"id":"tirlu-slotklant"}],)"
                                                        R"("categoryTokens":[],"webDomainTokens":[]})")));
  }

  QProcessEnvironment env = desktop.environment();
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_SESSION_TYPE", "x11");
  env.insert("XDG_CURRENT_DESKTOP", "openbox");
  env.insert("VAMSU_DATA", home.filePath("studie"));
  const QString runtime = SlotDesktops::privateFolder(home, "run");
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("LANGUAGE", "nl");
  for (const char* k : {"VAMSU_TEST", "VAMSU_FOTO", "VAMSU_THEMA"}) env.remove(k);

  SlotClient client(SLOT_CLIENT, env);
  ASSERT_GE(client.waitFor("klaar"), 0);
  const qint64 started = client.now();
  QProcess tirlu;
  tirlu.setProcessEnvironment(env);
  tirlu.setProcessChannelMode(QProcess::ForwardedChannels);
  tirlu.start(TIRLU_BINARY, {});
  ASSERT_TRUE(tirlu.waitForStarted());
  ASSERT_GE(client.waitFor("geminimaliseerd", started, 30000), 0) << "not hidden as the lock came back";

  // The user shows it again: it goes, and the notice says why.
  SlotDesktops::waitQuietly(1500);
  const qint64 asked = client.now();
  ASSERT_TRUE(SlotDesktops::activate("x11", client, env));
  const qint64 shown = client.waitFor("normaal", asked, 5000);
  ASSERT_GE(shown, 0);
  const qint64 hidden = client.waitFor("geminimaliseerd", shown, 5000);
  ASSERT_GE(hidden, 0) << "not hidden after it was brought back";
  EXPECT_LT(hidden - shown, 450);
  SlotDesktops::waitQuietly(400);
  const QImage screen = screenOf(env.value("DISPLAY"));
  tirlu.terminate();
  tirlu.waitForFinished(10000);

  ASSERT_FALSE(screen.isNull());
  const QString picture = QCoreApplication::applicationDirPath() + "/slot_melding.png";
  screen.save(picture);
  std::printf("the screen with the notice: %s\n", qPrintable(picture));
  // The card of 440 by 160 in the middle of the 1280 by 800 screen: dark at
  // its inner edge, with light letters in the middle, and not beyond it.
  const QRect card(1280 / 2 - 220, 800 / 2 - 80, 440, 160);
  auto dark = [](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
  EXPECT_TRUE(dark(screen.pixelColor(card.left() + 12, card.center().y()))) << "the card's left edge";
  EXPECT_TRUE(dark(screen.pixelColor(card.right() - 12, card.center().y()))) << "the card's right edge";
  EXPECT_TRUE(dark(screen.pixelColor(card.center().x(), card.top() + 8))) << "the card's top";
  int light = 0;
  for (int x = card.left() + 20; x < card.right() - 20; ++x) {
    for (int y = card.top() + 40; y < card.bottom() - 40; ++y) light += screen.pixelColor(x, y).lightness() > 200;
  }
  EXPECT_GT(light, 200) << "the title and its line";
  EXPECT_FALSE(dark(screen.pixelColor(card.left() - 30, card.center().y()))) << "the window around it";
}

}  // namespace
