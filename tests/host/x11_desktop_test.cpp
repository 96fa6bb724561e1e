/*
 * Checks the floating panel and the status item against a real X server, window manager and
 * session bus. The outer test starts this same executable again inside an X11Session, with
 * TIRLU_X11_INSIDE set, and judges the run by its exit code and printed summary. In that child,
 * the fixture builds a MainWindow on fake time and fake stores, drives it over the menu bar
 * channel, and reads the outcome from outside: window properties through xcb, the item and its
 * menu through D-Bus. Windows, bus and window manager answer in their own time, so a check has to
 * wait for its condition before it compares.
 */
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QMutex>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "host/MainWindow.h"
#include "host/menubar/MenuBar.h"
#include "host/panel/FloatingPanel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeRecordStore.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Session.h"

namespace vamsu::host {
namespace {

// The checks below run in a child process on a desktop of the test's own
// (Xvfb, openbox, a private session bus); this test starts it.
TEST(X11Desktop, PanelAndStatusItemOnARealDesktop) {
  // The child carries the variable too; a run that has it must not start a desktop and a child of
  // its own.
  if (!qEnvironmentVariableIsEmpty("TIRLU_X11_INSIDE")) GTEST_SKIP() << "inside already";
  if (!testing::X11Session::available()) GTEST_SKIP() << "needs Xvfb, openbox and dbus-daemon";
  testing::X11Session desktop;
  ASSERT_TRUE(desktop.running());
  QProcessEnvironment env = desktop.environment();
  env.insert("TIRLU_X11_INSIDE", "1");
  QProcess inside;
  inside.setProcessEnvironment(env);
  // Merged, so that one readAll() gives a failure message both the test log and what Qt or the X
  // libraries wrote to stderr.
  inside.setProcessChannelMode(QProcess::MergedChannels);
  inside.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11Inside.*"});
  // However long the run takes on a busy machine.
  ASSERT_TRUE(inside.waitForFinished(-1));
  const QString out = QString::fromUtf8(inside.readAll());
  EXPECT_EQ(inside.exitCode(), 0) << out.toStdString();
  // An exit code of 0 is not enough: a filter that matches nothing, or tests that skip themselves,
  // also end in 0. The number is that of the X11Inside tests and has to change along with them.
  EXPECT_TRUE(out.contains("[  PASSED  ] 2 tests")) << out.toStdString();
  EXPECT_FALSE(out.contains("SKIPPED")) << out.toStdString();
}

// However long the window manager and the bus take.
template <typename Done>
bool waitFor(Done done) {
  // Keeps the last answer of `done`, so a wait that ends without the condition holding gives
  // false.
  bool came = false;
  testing::waitUntil([&] { return came = done(); });
  return came;
}

// Qt's own connection, borrowed: it must not be closed here. It exists only on the xcb platform,
// which SetUp asserts before a test body runs.
xcb_connection_t* x11() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The 0 asks the server to create the atom when no one has named it yet. A failed request gives
// XCB_ATOM_NONE. The reply is malloc'ed by xcb and belongs to the caller.
xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(x11(), xcb_intern_atom(x11(), 0, strlen(name), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return a;
}

// Reads at most 64 values of 32 bits. A property that is not set comes back with format 0 and so
// gives an empty list, just as a failed request does.
std::vector<std::uint32_t> property(xcb_window_t window, const char* name) {
  auto* reply = xcb_get_property_reply(
      x11(), xcb_get_property(x11(), 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
  std::vector<std::uint32_t> values;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes: two atoms give 8, and 8 / 4 = 2 values. They are copied before the
    // reply that holds them is freed.
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  free(reply);
  return values;
}

xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root; }

// The window manager keeps this property on the root window; 0 stands for no active window, which
// no real window id equals.
xcb_window_t activeWindow() {
  const auto v = property(root(), "_NET_ACTIVE_WINDOW");
  return v.empty() ? 0 : v[0];
}

// The window manager handles what reaches it in order: once it answered a
// request sent now (the frame a window would get), it has done whatever it
// was going to do with what this process asked of it before.
void waitForTheWindowManager() {
  xcb_connection_t* c = x11();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // The probe is never mapped, so it cannot take the focus or disturb the stacking that the tests
  // look at.
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = probe;
  request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
  // Sent to the root window with the substructure masks, since that is where a window manager
  // listens for client messages.
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  // The probe is new, so a value on it can only be the answer to this request and not one left
  // from an earlier wait.
  waitFor([&] { return !property(probe, "_NET_FRAME_EXTENTS").empty(); });
  xcb_destroy_window(c, probe);
  xcb_flush(c);
}

class X11Inside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("TIRLU_X11_INSIDE")) GTEST_SKIP() << "run by X11Desktop";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }
  // `env` starts empty and holds just the data folder, so none of the child's own variables reach
  // the window through it. Without a tray argument services.tray is null, which is how the status
  // item test gets the real one.
  std::unique_ptr<MainWindow> start(testing::FakeStatusTray* tray = nullptr) {
    QProcessEnvironment env;
    env.insert("VAMSU_DATA", dataDir.path());
    HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu", &records};
    services.timers = &time;
    services.clock = &time;
    services.sleep = &sleep;
    services.tray = tray;
    services.attention = &attention;
    return std::make_unique<MainWindow>(services, env);
  }
  // Sends a call as the app's side of the channel would and returns once it is answered. The
  // result itself is dropped; the tests look at its effects.
  void call(const std::string& method, Json argument = Json()) {
    bool answered = false;
    MethodChannel(channels::kMenuBar, &messenger)
        .invokeMethod(method, std::move(argument), [&](const MethodResult&) { answered = true; });
    waitFor([&] { return answered; });
  }

  // The window is given pointers to these fakes. As fixture members they outlive it, since each
  // test holds its window in a local variable.
  testing::FakeTime time;
  testing::FakeSleepClock sleep;
  testing::FakeUserAttention attention;
  testing::FakeRecordStore records;
  // Has to stay above `prefs`, whose initializer takes a path in prefsDir: members are built in
  // the order they are declared.
  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
};

TEST_F(X11Inside, ThePanelStaysOnTopOnEveryDesktopWithoutTakingTheFocus) {
  // An ordinary window that has the focus before the panel appears. Without that starting point
  // the focus check further down would prove nothing.
  QWidget work;
  work.setWindowTitle("werk");
  work.resize(400, 300);
  work.show();
  work.activateWindow();
  ASSERT_TRUE(waitFor([&] { return activeWindow() == work.winId(); }));

  // Declared before the window that points to it, so it is destroyed after it.
  testing::FakeStatusTray tray;
  auto window = start(&tray);
  call("zweef");
  FloatingPanel* panel = window->menuBarChannel()->panel();
  ASSERT_TRUE(panel);
  const auto panelId = static_cast<xcb_window_t>(panel->winId());
  // 0xFFFFFFFF is the value by which a window is on all desktops instead of on one numbered
  // desktop.
  ASSERT_TRUE(waitFor([&] {
    return property(panelId, "_NET_WM_DESKTOP") == std::vector<std::uint32_t>{0xFFFFFFFFu};
  }));
  const auto states = property(panelId, "_NET_WM_STATE");
  EXPECT_NE(std::find(states.begin(), states.end(), atom("_NET_WM_STATE_ABOVE")), states.end());
  // A focus that stays put gives no event to wait for. Checked at once, the test could pass before
  // the window manager had got round to moving the focus.
  waitForTheWindowManager();
  EXPECT_EQ(activeWindow(), work.winId()) << "the user's window keeps the focus";
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() is the last column inside, hence the + 1. On an area 1280 wide that starts at
  // 0,0: 1279 + 1 - 248 - 24 = 1008, with y at 24.
  const QPoint corner(available.right() + 1 - 248 - 24, available.top() + 24);
  // The window manager has placed it; Qt hears of that from the server's
  // events, which a busy machine may hand it a little later.
  waitFor([&] { return panel->frameGeometry().topLeft() == corner; });
  EXPECT_EQ(panel->frameGeometry().topLeft(), corner);
}

// A status notifier host as a desktop's panel runs it. It answers from a
// thread of its own: the item's side asks it synchronously from the UI
// thread.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

 public:
  // A host is there from the start, so StatusNotifierHostRegistered never needs to be emitted.
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  QStringList items() const {
    // The list is filled on the watcher's thread and read on the test's thread as well; the copy
    // is made while the lock is held.
    QMutexLocker lock(&mutex);
    return registered;
  }
  QStringList registeredItems() const { return items(); }

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    QMutexLocker lock(&mutex);
    // An item may register with an object path instead of a bus name; then the caller's own name
    // is kept. "/StatusNotifierItem" sent by ":1.7" is stored as ":1.7", while
    // "org.kde.StatusNotifierItem-42-1" is stored as it is.
    registered << (service.startsWith('/') ? message.service() : service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString&);
  void StatusNotifierItemUnregistered(const QString&);
  void StatusNotifierHostRegistered();

 private:
  mutable QMutex mutex;
  QStringList registered;
};

QDBusMessage ask(const QDBusMessage& call) {
  // Asynchronous, because the item asked lives in this process on the thread that waits here, and
  // that thread has to stay free to answer. The reply can be an error, so callers check its type
  // first.
  QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
  waitFor([&] { return watcher.isFinished(); });
  return watcher.reply();
}

// Collects the labels of a menu node and, depth first, of its children. A node is an id, a
// property map and an array of variants that each hold another node; the reads must follow that
// order.
QStringList labels(const QDBusArgument& item) {
  QStringList out;
  item.beginStructure();
  int id = 0;
  QVariantMap props;
  item >> id >> props;
  if (props.contains("label")) out << props.value("label").toString();
  item.beginArray();
  while (!item.atEnd()) {
    QDBusVariant child;
    item >> child;
    out += labels(child.variant().value<QDBusArgument>());
  }
  item.endArray();
  item.endStructure();
  return out;
}

TEST_F(X11Inside, TheStatusItemRegistersAndShowsItsClockOverTheBus) {
  QThread thread;
  FakeWatcher watcher;
  watcher.moveToThread(&thread);
  thread.start();
  // A connection of its own gives the watcher a bus name apart from the one the application uses.
  QDBusConnection host = QDBusConnection::connectToBus(
      qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "fake-watcher");
  ASSERT_TRUE(host.registerObject("/StatusNotifierWatcher", &watcher,
                                  QDBusConnection::ExportAllContents));
  // The object is registered before the name, so whoever sees the name appear can call it straight
  // away. Both come before the window, whose item looks for this service.
  ASSERT_TRUE(host.registerService("org.kde.StatusNotifierWatcher"));

  auto window = start();  // the real status item
  call("toon", Json{{"loopt", true}, {"titel", "12:34 · Wiskunde"}, {"kanStop", true}});
  ASSERT_TRUE(waitFor([&] { return !watcher.registeredItems().isEmpty(); }));
  const QString item = watcher.registeredItems().first();

  const QDBusMessage tip = ask(QDBusMessage::createMethodCall(
      item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get")
      << QString("org.kde.StatusNotifierItem") << QString("ToolTip"));
  ASSERT_EQ(tip.type(), QDBusMessage::ReplyMessage) << tip.errorMessage().toStdString();
  // Two wrappers to open: Get returns a variant, and its struct arrives as a still undecoded
  // QDBusArgument.
  const QDBusArgument tipArg = tip.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
  QString iconName, title, text;
  tipArg.beginStructure();
  tipArg >> iconName;
  tipArg.beginArray();
  // The icon's pictures are not checked, but reading goes strictly forward: they must be stepped
  // over to reach the title and the text.
  while (!tipArg.atEnd()) {
    tipArg.beginStructure();
    int w = 0, h = 0;
    QByteArray bytes;
    tipArg >> w >> h >> bytes;
    tipArg.endStructure();
  }
  tipArg.endArray();
  tipArg >> title >> text;
  tipArg.endStructure();
  EXPECT_EQ(title + text, window->menuBarChannel()->statusItem().title.trimmed());
  // The comparison above would also hold if both sides were empty; this one ties them to the title
  // sent with "toon".
  EXPECT_EQ(title + text, "12:34 · Wiskunde");

  // Parent 0 is the root of the menu, depth -1 takes in all levels, and the empty list asks for
  // all properties.
  const QDBusMessage layout = ask(QDBusMessage::createMethodCall(
      item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout")
      << 0 << -1 << QStringList());
  ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
  // Argument 0 is the layout's revision number; the tree itself is argument 1.
  QStringList menu = labels(layout.arguments().at(1).value<QDBusArgument>());
  menu.removeAll(QString());
  EXPECT_EQ(menu, (QStringList{"Stop focusblok", "Zwevende timer", "Open TIRLU"}));

  // The name and the connection go first, so that no new call reaches the watcher. Then its thread
  // must have ended before the locals go: a QThread may not be destroyed while it runs.
  host.unregisterService("org.kde.StatusNotifierWatcher");
  QDBusConnection::disconnectFromBus("fake-watcher");
  thread.quit();
  thread.wait();
}

}  // namespace
}  // namespace vamsu::host

#include "x11_desktop_test.moc"
