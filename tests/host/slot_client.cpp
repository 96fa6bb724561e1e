// A small app for the lock's desktop tests: one window whose state it
// reports on standard output, line by line, as the window manager sees it.
//   klaar <window id>   shown for the first time
//   geminimaliseerd     minimised
//   normaal             shown again
//   tik                 every 100 ms with --tik (a frozen app stops)
// With --klasse <name> its WM_CLASS names another app.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class Window final : public QWidget {
 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) say(isMinimized() ? "geminimaliseerd" : "normaal");
    QWidget::changeEvent(event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // WM_CLASS's class, which the test's desktop entry names as StartupWMClass.
  const QStringList args = app.arguments();
  const auto other = args.indexOf(QStringLiteral("--klasse"));
  QApplication::setApplicationName(other > 0 && other + 1 < args.size() ? args[other + 1]
                                                                         : QStringLiteral("SlotKlant"));
  Window window;
  window.setWindowTitle(QStringLiteral("Slotklant"));
  window.resize(320, 200);
  window.show();
  QTimer::singleShot(300, &window, [&] { say("klaar " + QByteArray::number(window.winId())); });
  QTimer tick;
  if (args.contains(QStringLiteral("--tik"))) {
    QObject::connect(&tick, &QTimer::timeout, [] { say("tik"); });
    tick.start(100);
  }
  return QApplication::exec();
}
