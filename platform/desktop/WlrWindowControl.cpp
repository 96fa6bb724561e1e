/*
 * Watches and minimises windows on a wlroots compositor over a private Wayland connection. start()
 * binds the manager and seat, takes in the windows already open, and then lets a QSocketNotifier
 * drive readEvents from Qt's event loop. The protocol's callbacks collect details in toplevels_,
 * and done() commits them to the inherited windows_ and active_, from which the base class
 * answers, and tells the listeners. For Sway, hide() also sends commands over Sway's own socket
 * and records the result itself.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <wayland-client.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/desktop/WindowControls.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace vamsu {
namespace {

// Sway keeps no minimised windows: it ignores the protocol's request, and
// hides a window by moving it to its scratchpad, asked over its own socket.
class SwayIpc {
 public:
  bool available() const { return !qEnvironmentVariableIsEmpty("SWAYSOCK"); }

  // Connects on first use and keeps the socket for later commands. It may block the UI thread for
  // up to 500 ms; when the connection fails the command is dropped.
  void run(const QString& command) {
    if (!available()) return;
    if (socket_.state() != QLocalSocket::ConnectedState) {
      socket_.connectToServer(qEnvironmentVariable("SWAYSOCK"));
      if (!socket_.waitForConnected(500)) return;
      // Replies are not needed: a command that finds no window does nothing.
      QObject::connect(&socket_, &QLocalSocket::readyRead, &socket_, [this] { socket_.readAll(); });
    }
    const QByteArray payload = command.toUtf8();
    QByteArray message("i3-ipc");
    // The i3 IPC header is the magic text, then the payload length and the message type as 32-bit
    // integers in native byte order. The length counts UTF-8 bytes, not characters: a 15-byte
    // command makes a message of 6 + 8 + 15 = 29 bytes.
    const quint32 header[2] = {static_cast<quint32>(payload.size()), 0u};  // 0: run a command
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    socket_.write(message);
    socket_.flush();
  }

  // Sway reads criteria values as regular expressions, so special characters are escaped and the
  // ends anchored to match one name exactly: org.gnome.Nautilus becomes ^org\.gnome\.Nautilus$.
  // The double quote is escaped too, as it would end the quoted value.
  static QString quotedPattern(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
      if (QStringLiteral("\\^$.|?*+()[]{}\"").contains(c)) escaped += u'\\';
      escaped += c;
    }
    return u'^' + escaped + u'$';
  }

 private:
  QLocalSocket socket_;
};

// A wlroots compositor's windows through zwlr_foreign_toplevel_manager_v1,
// on a Wayland connection of its own. A window moved to Sway's scratchpad
// counts as minimised until it comes forward.
class WlrWindowControl final : public KnownWindows<zwlr_foreign_toplevel_handle_v1*> {
 public:
  // Takes over the connection: the destructor disconnects it, also when start() fails.
  WlrWindowControl(wl_display* display, AppIdentifier ids) : display_(display), ids_(std::move(ids)) {}

  ~WlrWindowControl() override {
    // The notifier goes first, as it watches the descriptor that the disconnect closes; the
    // protocol objects must be destroyed while their connection still exists.
    notifier_.reset();
    for (auto& [handle, t] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  bool start() {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // The first roundtrip delivers the registry's globals. No manager after it means the
    // compositor lacks the protocol.
    if (wl_display_roundtrip(display_) < 0 || !manager_) return false;
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManager, this);
    // The toplevels and their first details arrive with the next answers.
    wl_display_roundtrip(display_);
    wl_display_roundtrip(display_);
    // Set only now, so that windows open before the start are recorded without being told as
    // launched.
    announce_ = true;
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    return true;
  }

  void hide(const std::string& id) override {
    QStringList sway;
    // shownWindows returns a copy of the keys, so changing windows_ in the loop is fine. An app
    // that is already hidden yields no handles and nothing is sent.
    for (zwlr_foreign_toplevel_handle_v1* handle : shownWindows(id)) {
      zwlr_foreign_toplevel_handle_v1_set_minimized(handle);
      if (sway_.available()) {
        Toplevel& t = toplevels_[handle];
        // Both forms are sent because the handle does not tell which applies: app_id matches
        // native Wayland windows, class those under Xwayland.
        const QString pattern = SwayIpc::quotedPattern(t.appId);
        sway << QStringLiteral("[app_id=\"%1\"] move scratchpad").arg(pattern)
             << QStringLiteral("[class=\"%1\"] move scratchpad").arg(pattern);
        // Recorded at once, since Sway reports no minimised state; without this the app would go
        // on counting as shown.
        t.stashed = true;
        windows_[handle].minimised = true;
      }
    }
    // Requests wait in the client's buffer until flushed, and nothing here waits for an answer.
    wl_display_flush(display_);
    if (!sway.isEmpty()) sway_.run(sway.join(QStringLiteral("; ")));
  }

  void raiseOwnWindow() override {
    // Activation needs a seat. Only the first shown window is activated; a minimised one is left
    // alone.
    if (!seat_) return;
    const std::string own = qGuiApp ? QGuiApplication::desktopFileName().toStdString() : std::string();
    if (own.empty()) return;
    for (zwlr_foreign_toplevel_handle_v1* handle : shownWindows(own)) {
      zwlr_foreign_toplevel_handle_v1_activate(handle, seat_);
      wl_display_flush(display_);
      return;
    }
  }

 private:
  // What the protocol tells of a window besides what `windows_` keeps of it
  // (its app, name and whether it is minimised or stashed): the compositor's
  // own id, and what the next "done" makes true.
  struct Toplevel {
    QString appId;  // as the compositor names it
    bool minimised = false;
    bool stashed = false;  // moved to Sway's scratchpad, until it comes forward
    bool known = false;    // its first "done" has come
    QString nextAppId;
    bool nextMinimised = false, nextActivated = false;
  };

  void readEvents() {
    // A non-zero result means events are already queued: they must be dispatched before the socket
    // may be read. Zero obliges this thread to read or cancel, and wl_display_read_events does the
    // reading.
    if (wl_display_prepare_read(display_) == 0) {
      if (wl_display_read_events(display_) < 0) {
        // A broken connection would keep the descriptor readable and fire the notifier without
        // end.
        notifier_->setEnabled(false);
        return;
      }
    }
    wl_display_dispatch_pending(display_);
    wl_display_flush(display_);
  }

  // Applies what the callbacks gathered since the last "done" as one change. The old values are
  // read first, because the news is the difference between old and new. A stashed window whose
  // "done" says activated goes from minimised to shown and is told as ShownAgain, then Activated;
  // without activation it stays minimised.
  void done(zwlr_foreign_toplevel_handle_v1* handle) {
    Toplevel& t = toplevels_[handle];
    Window& w = windows_[handle];
    const bool fresh = !t.known;
    const bool wasShown = !w.minimised;
    const bool wasActive = active_ == handle;
    // The fresh test makes a window that never sent an app id pass through the lookup once as
    // well.
    if (t.nextAppId != t.appId || fresh) {
      t.appId = t.nextAppId;
      w.app = ids_.idOf({{t.appId}, {t.appId}, 0});
      w.name = ids_.nameOf(w.app);
    }
    t.minimised = t.nextMinimised;
    if (t.nextActivated) {
      active_ = handle;
      t.stashed = false;
    } else if (wasActive) {
      active_ = nullptr;
    }
    w.minimised = t.minimised || t.stashed;
    t.known = true;
    if (!announce_ || w.app.empty()) return;
    bool launched = false;
    if (fresh) {
      launched = true;
      // Only an app's first window is a launch: with one window of the same app already known, the
      // second leaves launched false.
      for (const auto& [other, o] : windows_) launched = launched && (other == handle || o.app != w.app);
    }
    // All state is updated before the first listener runs, and a listener may call hide(). appOf
    // looks at the app's other windows too, so hidden describes the whole app.
    if (launched) tell(Event::Launched, appOf(w.app));
    if (!fresh && !wasShown && !w.minimised) tell(Event::ShownAgain, appOf(w.app));
    if (active_ == handle && !wasActive) tell(Event::Activated, appOf(w.app));
  }

  // --- Wayland's callbacks.

  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WlrWindowControl*>(data);
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
      // Binds at most version 3, up to which kHandle has entries, and never above what is offered,
      // which would be a protocol error: an offer of 1 binds 1, an offer of 5 binds 3.
      self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
          registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min<uint32_t>(version, 3)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
  }
  static void globalRemove(void*, wl_registry*, uint32_t) {}

  static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WlrWindowControl*>(data);
    // Creates the entry in toplevels_ only; windows_ gets its own with the first "done", so a
    // half-described window does not show up in runningApps().
    self->toplevels_[handle];
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, self);
  }
  static void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

  static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
  static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id) {
    static_cast<WlrWindowControl*>(data)->toplevels_[handle].nextAppId = QString::fromUtf8(id);
  }
  static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
    Toplevel& t = static_cast<WlrWindowControl*>(data)->toplevels_[handle];
    // The array is the complete set of states, so one that is missing from it has ended. Its size
    // is in bytes: 8 bytes hold two states.
    t.nextMinimised = t.nextActivated = false;
    const auto* begin = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
      if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t.nextMinimised = true;
      if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t.nextActivated = true;
    }
  }
  static void handleDone(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WlrWindowControl*>(data)->done(handle);
  }
  static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WlrWindowControl*>(data);
    self->toplevels_.erase(handle);
    self->windows_.erase(handle);
    // Clearing active_ keeps a later handle at the same address from passing for the active
    // window.
    if (self->active_ == handle) self->active_ = nullptr;
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
  }
  static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  // The entries follow the order of the protocol's events. Ignored events still need a function,
  // as libwayland aborts on an empty entry.
  static constexpr wl_registry_listener kRegistry{global, globalRemove};
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager{toplevel, finished};
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandle{title,      appId,  outputEnter, outputLeave,
                                                                   state,      handleDone, closed, parent};

  wl_display* display_;
  AppIdentifier ids_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
  std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> toplevels_;
  std::unique_ptr<QSocketNotifier> notifier_;
  SwayIpc sway_;
  bool announce_ = false;
};

}  // namespace

std::unique_ptr<WindowControl> makeWlrWindowControl(AppIdentifier ids, const QString& display) {
  const QByteArray name = display.toLocal8Bit();
  // A null name makes libwayland use WAYLAND_DISPLAY. None is returned when the connection or
  // start() fails, and the caller then turns to the freezer.
  wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : name.constData());
  if (!connection) return nullptr;
  auto control = std::make_unique<WlrWindowControl>(connection, std::move(ids));
  if (!control->start()) return nullptr;
  return control;
}

}  // namespace vamsu
