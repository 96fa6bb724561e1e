/*
 * Follows the windows of an X11 desktop and tells when an app is launched, activated or shown
 * again, and asks the window manager to hide an app or raise this program's window. The
 * constructor interns the atoms, watches the root and reads the present state without announcing
 * it. After that, the socket notifier runs `drain`, which turns property changes into fresh reads
 * of the client list, the active window or one window's state. These reads wait for their replies
 * on the same connection, and events arriving meanwhile queue up for `drain`. Requests go the
 * other way, as client messages to the root.
 */
#include "platform/desktop/WindowControls.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/desktop/OwnWindow.h"

namespace vamsu {
namespace {

// Owns a reply that xcb allocated with malloc. A null reply, as for a window already closed, reads
// as an empty property, so callers need no check of their own.
struct Reply {
  xcb_get_property_reply_t* reply = nullptr;
  ~Reply() { std::free(reply); }
  int length() const { return reply ? xcb_get_property_value_length(reply) : 0; }
  const void* data() const { return reply ? xcb_get_property_value(reply) : nullptr; }
  std::vector<std::uint32_t> words() const {
    std::vector<std::uint32_t> out;
    // The length is in bytes: 12 bytes give 3 words. A property of another format gives none
    // rather than misread numbers.
    if (reply && reply->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(data());
      out.assign(v, v + length() / 4);
    }
    return out;
  }
  // The strings of a text property, split at their zero bytes.
  QStringList strings() const {
    QStringList out;
    if (!reply || reply->format != 8) return out;
    const QByteArray bytes(static_cast<const char*>(data()), length());
    // A WM_CLASS of "xterm\0XTerm\0" gives xterm and XTerm; the empty piece after the last zero is
    // dropped.
    for (const QByteArray& part : bytes.split('\0')) {
      if (!part.isEmpty()) out << QString::fromUtf8(part);
    }
    return out;
  }
};

// Windows of the desktop that belong to no app and are never hidden.
constexpr const char* kNoAppTypes[] = {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                                       "_NET_WM_WINDOW_TYPE_NOTIFICATION"};

// The X11 desktop through its EWMH window manager, on a connection of its
// own: the client list and the active window watched on the root, each app
// window's state watched on the window, iconified by WM_CHANGE_STATE.
class XcbWindowControl final : public KnownWindows<xcb_window_t> {
 public:
  XcbWindowControl(xcb_connection_t* c, AppIdentifier ids) : c_(c), ids_(std::move(ids)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    internAtoms();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Watched before the first reads, so that a change in between arrives as an event instead of
    // being lost.
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    // Apps already open at the start are recorded but not reported as launched.
    refreshClients(false);
    refreshActive(false);
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    // Events read in while the start asked its questions are not announced
    // by the socket again.
    QTimer::singleShot(0, notifier_.get(), [this] { drain(); });
  }

  ~XcbWindowControl() override {
    // The notifier goes first, since it watches a descriptor that disconnecting closes; the
    // pending first `drain` goes with it.
    notifier_.reset();
    xcb_disconnect(c_);
  }

  void hide(const std::string& id) override {
    if (id.empty()) return;
    // ICCCM 4.1.4: the window manager iconifies on this request.
    for (const xcb_window_t window : shownWindows(id)) {
      // 3 is ICCCM's IconicState.
      sendToRoot(window, atoms_.at("WM_CHANGE_STATE"), {3, 0, 0, 0, 0});
    }
    xcb_flush(c_);
  }

  void raiseOwnWindow() override {
    QWidget* own = ownMainWindow();
    if (!own) return;
    // On another Qt platform, such as Wayland, `winId` is no X11 window id and cannot go into a
    // message.
    if (QGuiApplication::platformName() != u"xcb") {
      raiseOwnMainWindow();
      return;
    }
    // As a pager asks it, which window managers follow without the focus
    // stealing checks they apply to an app's own request.
    sendToRoot(static_cast<xcb_window_t>(own->winId()), atoms_.at("_NET_ACTIVE_WINDOW"),
               {2, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(c_);
  }

 private:
  // Each name later passed to `atoms_.at` must be listed here, or that call throws.
  void internAtoms() {
    std::vector<const char*> names = {"_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "WM_STATE",
                                      "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "WM_CHANGE_STATE",
                                      "_NET_WM_WINDOW_TYPE", "_NET_WM_PID", "_GTK_APPLICATION_ID",
                                      "_KDE_NET_WM_DESKTOP_FILE"};
    for (const char* type : kNoAppTypes) names.push_back(type);
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // All the requests are sent before the first reply is awaited, so the 13 names cost about one
    // round trip, not 13.
    for (const char* name : names) cookies.push_back(xcb_intern_atom(c_, 0, std::strlen(name), name));
    for (std::size_t i = 0; i < names.size(); ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookies[i], nullptr);
      // A failed request still gets an entry, so that lookups do not throw.
      atoms_[names[i]] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      std::free(reply);
    }
  }

  // `words` counts units of 32 bits: the default 256 reads at most 1024 bytes, and the rest of a
  // longer value is cut off.
  Reply property(xcb_window_t window, xcb_atom_t atom, std::uint32_t words = 256) const {
    Reply r;
    r.reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
    return r;
  }

  // Only queues the message; callers flush, so hiding several windows goes out together. Window
  // ids hold across the whole server, so one made on Qt's connection works here too.
  void sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[i];
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }

  // Either sign is enough: WM_STATE at 3 (IconicState), or the hidden atom in _NET_WM_STATE. With
  // neither property the window counts as shown.
  bool iconicOf(xcb_window_t window) const {
    const auto state = property(window, atoms_.at("WM_STATE"), 2).words();
    if (!state.empty() && state[0] == 3) return true;
    const auto net = property(window, atoms_.at("_NET_WM_STATE")).words();
    return std::find(net.begin(), net.end(), atoms_.at("_NET_WM_STATE_HIDDEN")) != net.end();
  }

  // Whether a window of the client list is an app's: not the desktop, a dock
  // or a notification, and not placed by the app itself.
  bool isAppWindow(xcb_window_t window) const {
    auto* attributes =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    // The window may have closed since the list was read.
    if (!attributes) return false;
    const bool overrideRedirect = attributes->override_redirect;
    std::free(attributes);
    if (overrideRedirect) return false;
    // A window may name several types, and one match rules it out; a window without a type counts
    // as an app's.
    for (const std::uint32_t type : property(window, atoms_.at("_NET_WM_WINDOW_TYPE")).words()) {
      for (const char* name : kNoAppTypes) {
        if (type == atoms_.at(name)) return false;
      }
    }
    return true;
  }

  Window readWindow(xcb_window_t window) {
    AppIdentifier::Hints hints;
    hints.ids << property(window, atoms_.at("_GTK_APPLICATION_ID")).strings()
              << property(window, atoms_.at("_KDE_NET_WM_DESKTOP_FILE")).strings();
    // WM_CLASS holds the instance, then the class; the class names the app.
    QStringList wmClass = property(window, XCB_ATOM_WM_CLASS).strings();
    std::reverse(wmClass.begin(), wmClass.end());
    hints.classes = wmClass;
    if (const auto pid = property(window, atoms_.at("_NET_WM_PID"), 1).words(); !pid.empty()) {
      hints.pid = pid[0];
    }
    Window w;
    w.app = ids_.idOf(hints);
    w.name = ids_.nameOf(w.app);
    w.minimised = iconicOf(window);
    return w;
  }

  // Brings `windows_` and `ignored_` in line with the client list. An app counts as launched when
  // none of its windows remained from before: if A keeps window 1 while 2 of A and 3 and 4 of B
  // appear, only B is told, and once.
  void refreshClients(bool announce) {
    const auto list = property(root_, atoms_.at("_NET_CLIENT_LIST"), 4096).words();
    const std::set<xcb_window_t> now(list.begin(), list.end());
    std::set<std::string> before;
    for (auto it = windows_.begin(); it != windows_.end();) {
      if (!now.contains(it->first)) {
        it = windows_.erase(it);
      } else {
        before.insert(it->second.app);
        ++it;
      }
    }
    for (auto it = ignored_.begin(); it != ignored_.end();) {
      // Forgotten as soon as it leaves the list, because the server may give the same id to a
      // later window.
      it = now.contains(*it) ? std::next(it) : ignored_.erase(it);
    }
    std::vector<std::string> launched;
    for (const xcb_window_t window : list) {
      if (windows_.contains(window) || ignored_.contains(window)) continue;
      if (!isAppWindow(window)) {
        ignored_.insert(window);
        continue;
      }
      const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      // Selected before the window is read, so that a later state change reaches `stateChanged`.
      // The mask belongs to this connection alone and leaves the app's own untouched.
      xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
      Window w = readWindow(window);
      if (!w.app.empty() && !before.contains(w.app)) {
        before.insert(w.app);
        launched.push_back(w.app);
      }
      windows_.emplace(window, std::move(w));
    }
    if (!announce) return;
    // Told after the loop, when `windows_` already holds each new window.
    for (const std::string& id : launched) tell(Event::Launched, appOf(id));
  }

  void refreshActive(bool announce) {
    const auto active = property(root_, atoms_.at("_NET_ACTIVE_WINDOW"), 1).words();
    const xcb_window_t window = active.empty() ? 0 : active[0];
    if (window == active_) return;
    active_ = window;
    if (!announce) return;
    // The active window can change before the new client list has been handled. Refreshing first
    // makes the window known and puts Launched ahead of Activated.
    if (window && !windows_.contains(window) && !ignored_.contains(window)) refreshClients(true);
    const auto it = windows_.find(window);
    if (it != windows_.end() && !it->second.app.empty()) tell(Event::Activated, appOf(it->second.app));
  }

  void stateChanged(xcb_window_t window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return;
    const bool was = it->second.minimised;
    // Restoring a window may change both state properties and so bring two events. Each reads the
    // state afresh, so once the first has stored it as shown, the second finds no change and tells
    // nothing.
    it->second.minimised = iconicOf(window);
    if (was && !it->second.minimised && !it->second.app.empty()) {
      tell(Event::ShownAgain, appOf(it->second.app));
    }
  }

  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      // The top bit marks an event sent by another client: 156 & 0x7f is 28, a property notify.
      // Errors of unchecked requests arrive here as type 0 and are skipped.
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (property->window == root_) {
        if (property->atom == atoms_.at("_NET_CLIENT_LIST")) refreshClients(true);
        if (property->atom == atoms_.at("_NET_ACTIVE_WINDOW")) refreshActive(true);
      } else if (property->atom == atoms_.at("WM_STATE") || property->atom == atoms_.at("_NET_WM_STATE")) {
        stateChanged(property->window);
      }
    }
    // A broken connection can leave the descriptor readable, which would wake the notifier without
    // end.
    if (xcb_connection_has_error(c_)) notifier_->setEnabled(false);
  }

  xcb_connection_t* c_;
  AppIdentifier ids_;
  xcb_window_t root_ = 0;
  std::map<std::string, xcb_atom_t> atoms_;
  // Listed windows found not to be an app's, kept so that each refresh need not ask about them
  // again.
  std::set<xcb_window_t> ignored_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

// Answers null when the display cannot be reached. An empty `display` leaves the choice to the
// DISPLAY variable.
std::unique_ptr<WindowControl> makeXcbWindowControl(AppIdentifier ids, const QString& display) {
  const QByteArray name = display.toLocal8Bit();
  xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : name.constData(), nullptr);
  if (!c || xcb_connection_has_error(c)) {
    // xcb hands back an object even for a failed connection, and it still has to be released.
    if (c) xcb_disconnect(c);
    return nullptr;
  }
  return std::make_unique<XcbWindowControl>(c, std::move(ids));
}

}  // namespace vamsu
