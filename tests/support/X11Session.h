#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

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
    if (!xvfb_.waitForStarted(5000)) return;
    while (!xvfb_.canReadLine() && xvfb_.waitForReadyRead(10000)) {
    }
    const QString number = QString::fromUtf8(xvfb_.readLine()).trimmed();
    if (number.isEmpty()) return;
    display_ = QLatin1Char(':') + number;

    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(5000)) return;
    while (!bus_.canReadLine() && bus_.waitForReadyRead(5000)) {
    }
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();

    QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
    wmEnv.insert(QStringLiteral("DISPLAY"), display_);
    wmEnv.insert(QStringLiteral("HOME"), home_.path());
    wmEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    wm_.setProcessEnvironment(wmEnv);
    wm_.start(QStringLiteral("openbox"), {});
    wm_.waitForStarted(5000);
    // Let the window manager take the screen before a program maps windows.
    QThread::msleep(1000);
  }

  ~X11Session() {
    for (QProcess* p : {&wm_, &bus_, &xvfb_}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
          p->kill();
          p->waitForFinished(3000);
        }
      }
    }
  }

  bool running() const { return !display_.isEmpty() && !busAddress_.isEmpty(); }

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
  QTemporaryDir home_;
  QProcess xvfb_, bus_, wm_;
  QString display_, busAddress_;
};

}  // namespace vamsu::testing
