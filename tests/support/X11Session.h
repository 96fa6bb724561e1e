#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

#include <xcb/xcb.h>

namespace vamsu::testing {

// A desktop of the test's own: an Xvfb display, the openbox window manager
// on it and a private session bus, for a child process that needs a real X
// server. Everything is stopped when it goes.
class X11Session {
 public:
  static bool available() {
    for (const char* tool : {"Xvfb", "openbox", "dbus-daemon"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    }
    return true;
  }

  // `screen` is the display's size and depth, as Xvfb takes it.
  explicit X11Session(const QString& screen = QStringLiteral("1280x800x24")) {
    // Xvfb picks a free display and writes its number to the descriptor.
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // However long a busy machine takes: each says what it was asked or ends.
    if (!xvfb_.waitForStarted(-1)) return;
    while (!xvfb_.canReadLine() && xvfb_.waitForReadyRead(-1)) {
    }
    const QString number = QString::fromUtf8(xvfb_.readLine()).trimmed();
    if (number.isEmpty()) return;
    display_ = QLatin1Char(':') + number;

    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(-1)) return;
    while (!bus_.canReadLine() && bus_.waitForReadyRead(-1)) {
    }
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();

    QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
    wmEnv.insert(QStringLiteral("DISPLAY"), display_);
    wmEnv.insert(QStringLiteral("HOME"), home_.path());
    wmEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    wm_.setProcessEnvironment(wmEnv);
    wm_.start(QStringLiteral("openbox"), {});
    if (!wm_.waitForStarted(-1)) return;
    // The window manager takes the screen before a program maps windows: it
    // says so on the root window, as every EWMH window manager does.
    managed_ = waitForManager();
  }

  ~X11Session() {
    for (QProcess* p : {&wm_, &bus_, &xvfb_}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
          p->kill();
          p->waitForFinished(-1);
        }
      }
    }
  }

  bool running() const { return !display_.isEmpty() && !busAddress_.isEmpty() && managed_; }

  // The environment of a program on this desktop.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
  }

 private:
  // Until the root window names the window manager's check window, and that
  // window names itself back; false when the window manager ended first.
  bool waitForManager() {
    xcb_connection_t* c = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    bool named = false;
    if (c && !xcb_connection_has_error(c)) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
      auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kCheck - 1, kCheck), nullptr);
      const xcb_atom_t check = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(atom);
      const auto windowIn = [&](xcb_window_t window) -> xcb_window_t {
        auto* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t found = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
          found = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return found;
      };
      while (wm_.state() == QProcess::Running && !named) {
        const xcb_window_t wm = windowIn(root);
        named = wm != XCB_WINDOW_NONE && windowIn(wm) == wm;
        if (!named) wm_.waitForFinished(20);
      }
    }
    if (c) xcb_disconnect(c);
    return named;
  }

  QTemporaryDir home_;
  QProcess xvfb_, bus_, wm_;
  QString display_, busAddress_;
  bool managed_ = false;
};

}  // namespace vamsu::testing
