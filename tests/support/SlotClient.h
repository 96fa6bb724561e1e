#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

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
    process_.waitForFinished(3000);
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

  // Waits, running the event loop, until the client said `line` after
  // `since` ms of its life; the moment it said it, or -1.
  qint64 waitFor(const QByteArray& line, qint64 since = 0, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
      for (const auto& [at, said] : lines_) {
        if (at >= since && said == line) return at;
      }
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return -1;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      process_.waitForReadyRead(10);
    }
  }
  // How many times it said `line` after `since` ms.
  int count(const QByteArray& line, qint64 since = 0) const {
    int n = 0;
    for (const auto& [at, said] : lines_) n += at >= since && said == line;
    return n;
  }
  qint64 now() const { return clock_.elapsed(); }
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
      if (line.startsWith("klaar ")) {
        window_ = line.mid(6).toUInt();
        lines_.emplace_back(clock_.elapsed(), QByteArray("klaar"));
      } else {
        lines_.emplace_back(clock_.elapsed(), line);
      }
    }
  }

  QProcess process_;
  QElapsedTimer clock_;
  std::vector<std::pair<qint64, QByteArray>> lines_;
  quint32 window_ = 0;
};

}  // namespace vamsu::testing
