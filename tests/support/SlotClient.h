#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <vector>

#include <signal.h>

namespace vamsu::testing {

// The lock tests' small app (tests/host/slot_client.cpp) as a running
// process: what it reported, and when. Its desktop entry
// "tirlu-slotklant.desktop" names it by its WM_CLASS.
class SlotClient {
 public:
  static constexpr const char* kId = "tirlu-slotklant";

  // Writes the entry into <dataHome>/applications.
  static void writeEntry(const QString& dataHome, const QString& program) {
    QDir().mkpath(dataHome + QStringLiteral("/applications"));
    QFile file(dataHome + QStringLiteral("/applications/tirlu-slotklant.desktop"));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(("[Desktop Entry]\nType=Application\nName=Slotklant\nStartupWMClass=SlotKlant\nExec=" +
                program + "\n")
                   .toUtf8());
  }

  SlotClient(const QString& program, const QProcessEnvironment& env, QStringList arguments = {}) {
    clock_.start();
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { read(); });
    process_.start(program, arguments);
  }
  ~SlotClient() {
    process_.kill();
    process_.waitForFinished(-1);
  }
  SlotClient(const SlotClient&) = delete;
  SlotClient& operator=(const SlotClient&) = delete;

  qint64 pid() const { return process_.processId(); }
  // Holds the client still, as a busy machine holds a process, and lets it go
  // on; what happened meanwhile is read when it goes on.
  void hold() const { ::kill(static_cast<pid_t>(pid()), SIGSTOP); }
  void resume() const { ::kill(static_cast<pid_t>(pid()), SIGCONT); }
  // Its window's id, once it said "klaar".
  quint32 window() const { return window_; }
  bool running() const { return process_.state() == QProcess::Running; }

  // Waits, running the event loop, until the client said `line` at or after
  // the moment `since` (see `now`), however long that takes; the moment it
  // was read, or -1 once the client ended without saying it.
  qint64 waitFor(const QByteArray& line, qint64 since = 0) {
    for (;;) {
      if (const qint64 at = said(line, since); at >= 0) return at;
      if (process_.state() == QProcess::NotRunning) return -1;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      process_.waitForReadyRead(10);
    }
  }
  // Takes in every line the client has written so far.
  void drain() {
    while (process_.waitForReadyRead(0)) {
    }
    read();
  }
  // When it first said `line` at or after `since`, of what was read so far;
  // -1 when not yet.
  qint64 said(const QByteArray& line, qint64 since = 0) const {
    for (const auto& [at, text] : lines_) {
      if (at >= since && text == line) return at;
    }
    return -1;
  }
  // How many times it said `line` at or after `since`.
  int count(const QByteArray& line, qint64 since = 0) const {
    int n = 0;
    for (const auto& [at, said] : lines_) n += at >= since && said == line;
    return n;
  }
  // A moment of its life in ms, later than every line read so far: a line
  // read in the same millisecond as a moment taken after it still counts as
  // before, and one read later as after.
  qint64 now() const { return std::max(clock_.elapsed(), lastStamp_ + 1); }
  bool minimised() const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
      if (it->second == "geminimaliseerd") return true;
      if (it->second == "normaal") return false;
    }
    return false;
  }

 private:
  void read() {
    while (process_.canReadLine()) {
      const QByteArray line = process_.readLine().trimmed();
      lastStamp_ = now();
      if (line.startsWith("klaar ")) {
        window_ = line.mid(6).toUInt();
        lines_.emplace_back(lastStamp_, QByteArray("klaar"));
      } else {
        lines_.emplace_back(lastStamp_, line);
      }
    }
  }

  QProcess process_;
  QElapsedTimer clock_;
  // Each line stamped with the moment it was read, each later than the one
  // before.
  std::vector<std::pair<qint64, QByteArray>> lines_;
  qint64 lastStamp_ = -1;
  quint32 window_ = 0;
};

}  // namespace vamsu::testing
