#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

#include "platform/desktop/DesktopServices.h"

namespace vamsu {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t a = reply->atom;
  std::free(reply);
  return a;
}

// EWMH: a window on desktop 0xFFFFFFFF is on all of them. Before the
// window is mapped the property is read by the window manager; once mapped
// only a request to the root window moves it.
class XcbDesktopPin final : public DesktopPin {
 public:
  void onAllDesktops(QWidget* window) override {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) return;
    const std::uint32_t all = 0xFFFFFFFFu;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen) {
      xcb_client_message_event_t event;
      std::memset(&event, 0, sizeof event);
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = id;
      event.type = desktop;
      event.data.data32[0] = all;
      event.data.data32[1] = 1;  // a normal application
      xcb_send_event(c, 0, screen->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
  }
};

}  // namespace

std::unique_ptr<DesktopPin> makeDesktopPin() { return std::make_unique<XcbDesktopPin>(); }

}  // namespace vamsu
