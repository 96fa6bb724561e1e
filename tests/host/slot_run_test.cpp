#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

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

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4 * 1024 * 1024), nullptr);
  std::vector<std::uint32_t> values;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// What the window manager knows of a window it manages: its WM_CLASS
// (instance and class), its title and the sizes of its icons.
struct ManagedWindow {
  QStringList wmClass;
  QString title;
  std::vector<int> iconSizes;
};

// The process's managed windows, in the window manager's order (the first
// mapped first).
std::vector<ManagedWindow> managedWindowsOf(const QString& display, qint64 pid) {
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  std::vector<ManagedWindow> found;
  if (c && !xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atomNamed(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (list && list->format == 32) {
      const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
      for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i) {
        const auto owner = cardinals(c, windows[i], atomNamed(c, "_NET_WM_PID"));
        if (owner.empty() || owner[0] != pid) continue;
        ManagedWindow window;
        auto* names = xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (names) {
          const QByteArray text(static_cast<const char*>(xcb_get_property_value(names)),
                                xcb_get_property_value_length(names));
          window.wmClass = QString::fromLatin1(text).split(QChar(0), Qt::SkipEmptyParts);
        }
        std::free(names);
        auto* title = xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows[i], atomNamed(c, "_NET_WM_NAME"), atomNamed(c, "UTF8_STRING"), 0, 256),
            nullptr);
        if (title) {
          window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title)),
                                           xcb_get_property_value_length(title));
        }
        std::free(title);
        const auto icons = cardinals(c, windows[i], atomNamed(c, "_NET_WM_ICON"));
        for (std::size_t at = 0; at + 2 <= icons.size(); at += 2 + std::size_t{icons[at]} * icons[at + 1]) {
          window.iconSizes.push_back(static_cast<int>(icons[at]));
        }
        found.push_back(window);
      }
    }
    std::free(list);
  }
  if (c) xcb_disconnect(c);
  return found;
}

// The lock notice's title, the same for the whole run.
constexpr const char* kNoticeTitle = "Tot je uittikt met TIRLU.";

bool showsNotice(const QString& display, qint64 pid) {
  for (const ManagedWindow& window : managedWindowsOf(display, pid)) {
    if (window.title == QString::fromUtf8(kNoticeTitle)) return true;
  }
  return false;
}

// The card of 440 by 160 in the middle of the 1280 by 800 screen.
const QRect kCard(1280 / 2 - 220, 800 / 2 - 80, 440, 160);

bool dark(QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }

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
  ASSERT_TRUE(tirlu.waitForStarted(-1));
  // However long a busy machine takes, while the executable runs.
  SlotDesktops::waitUntil([&] { return client.said("geminimaliseerd", started) >= 0; }, &tirlu);
  ASSERT_GE(client.said("geminimaliseerd", started), 0) << "not hidden as the lock came back";

  // Its window carries the app's icon, and the class its desktop entry's
  // StartupWMClass names, so the task bar shows the entry's icon and name.
  const QString display = env.value("DISPLAY");
  SlotDesktops::waitUntil([&] { return !managedWindowsOf(display, tirlu.processId()).empty(); }, &tirlu);
  const std::vector<ManagedWindow> windows = managedWindowsOf(display, tirlu.processId());
  ASSERT_FALSE(windows.empty()) << "the window manager never listed the main window";
  EXPECT_EQ(windows.front().wmClass, (QStringList{"TIRLU", "TIRLU"}));
  EXPECT_EQ(windows.front().iconSizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));

  // The user shows it again: it goes, and the notice says why. A notice of
  // the start, had there been one, is gone first, and with it the quiet
  // after a notice (a notice lives longer than that).
  SlotDesktops::waitUntil([&] { return !showsNotice(display, tirlu.processId()); }, &tirlu);
  const qint64 asked = client.now();
  ASSERT_TRUE(SlotDesktops::activate("x11", client, env));
  const qint64 shown = client.waitFor("normaal", asked);
  ASSERT_GE(shown, 0);
  SlotDesktops::waitUntil([&] { return client.said("geminimaliseerd", shown) >= 0; }, &tirlu);
  const qint64 hidden = client.said("geminimaliseerd", shown);
  ASSERT_GE(hidden, 0) << "not hidden after it was brought back";
  // How soon is the lock's own rhythm, checked on its clock where the lock
  // runs on the test's (SlotInside on this desktop); here the figure is only
  // for the log.
  std::printf("hidden %lld ms after it was shown again\n", static_cast<long long>(hidden - shown));

  // The light letters in the middle of the card.
  const auto letters = [](const QImage& screen) {
    int light = 0;
    for (int x = kCard.left() + 20; x < kCard.right() - 20; ++x) {
      for (int y = kCard.top() + 40; y < kCard.bottom() - 40; ++y) light += screen.pixelColor(x, y).lightness() > 200;
    }
    return light;
  };
  // The notice as the screen shows it: the card painted with its letters,
  // looked at while it is up, however late a busy machine paints them (its
  // ground may stand on the screen a frame before its letters do).
  QImage screen;
  SlotDesktops::waitUntil(
      [&] {
        screen = screenOf(display);
        return !screen.isNull() && dark(screen.pixelColor(kCard.left() + 12, kCard.center().y())) &&
               letters(screen) > 200;
      },
      &tirlu);
  tirlu.terminate();
  tirlu.waitForFinished(-1);

  ASSERT_FALSE(screen.isNull());
  const QString picture = QCoreApplication::applicationDirPath() + "/slot_melding.png";
  screen.save(picture);
  std::printf("the screen with the notice: %s\n", qPrintable(picture));
  // The card: dark at its inner edge, with light letters in the middle, and
  // not beyond it.
  const QRect& card = kCard;
  EXPECT_TRUE(dark(screen.pixelColor(card.left() + 12, card.center().y()))) << "the card's left edge";
  EXPECT_TRUE(dark(screen.pixelColor(card.right() - 12, card.center().y()))) << "the card's right edge";
  EXPECT_TRUE(dark(screen.pixelColor(card.center().x(), card.top() + 8))) << "the card's top";
  EXPECT_GT(letters(screen), 200) << "the title and its line";
  EXPECT_FALSE(dark(screen.pixelColor(card.left() - 30, card.center().y()))) << "the window around it";
}

}  // namespace
