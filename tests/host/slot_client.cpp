// A small app for the lock's desktop tests: one window whose state it
// reports on standard output, line by line, as the window manager sees it.
//   klaar <window id>   shown for the first time
//   geminimaliseerd     minimised
//   normaal             shown again
//   tik                 every 100 ms with --tik (a frozen app stops)
// With --klasse <name> its WM_CLASS names another app.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <xcb/xcb.h>

namespace {

void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Says a state once, whichever of the two ways below noticed it first.
void sayState(bool minimised) {
  static int last = -1;
  if (last == int(minimised)) return;
  last = int(minimised);
  say(minimised ? "geminimaliseerd" : "normaal");
}

class Window final : public QWidget {
 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) sayState(isMinimized());
    QWidget::changeEvent(event);
  }
};

// Qt reads the window's state when it comes to a state change, not as it
// was at the change: a client kept waiting while the window manager showed
// the window and the lock minimised it again reads it minimised twice and
// never says it was shown. A window manager that unmaps a minimised window
// (Openbox, KWin) maps it as it shows it again, and those events queue up
// in order.
class Mapping final : public QAbstractNativeEventFilter {
 public:
  explicit Mapping(const QWidget& window) : window_(window) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created)) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto own = static_cast<xcb_window_t>(window_.winId());
    switch (event->response_type & 0x7f) {
      case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == own) sayState(false);
        break;
      case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == own) sayState(true);
        break;
    }
    return false;
  }

 private:
  const QWidget& window_;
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
  Mapping mapping(window);
  app.installNativeEventFilter(&mapping);
  window.show();
  QTimer::singleShot(300, &window, [&] { say("klaar " + QByteArray::number(window.winId())); });
  QTimer tick;
  if (args.contains(QStringLiteral("--tik"))) {
    QObject::connect(&tick, &QTimer::timeout, [] { say("tik"); });
    tick.start(100);
  }
  return QApplication::exec();
}
