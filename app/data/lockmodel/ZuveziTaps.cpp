#include "app/data/lockmodel/ZuveziTaps.h"

#include <QMetaObject>

#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"

namespace vamsu::app {

void ZuveziTaps::handle(const std::string& method, const Json& arguments) {
  if (method != "tik" || !arguments.is_object()) return;
  ZuveziTap tap;
  try {
    tap = ZuveziTap::fromMap(arguments);
  } catch (const ZuveziTypeError&) {
    return;  // a touch that cannot be read shows nothing
  }
  QMetaObject::invokeMethod(
      this, [this, tap] { emit tapped(tap); }, Qt::QueuedConnection);
}

ZuveziTaps& Zuvezi::taps() {
  static ZuveziTaps* taps = new ZuveziTaps();  // lives as long as the process
  if (!underTest()) {
    // Installed again on every read, so the handler sits on whichever
    // messenger is current; the same handler each time.
    Messenger::current().setHandler(
        channels::kLock,
        [](const std::string& method, const Json& arguments, Responder respond) {
          respond(Json());
          taps->handle(method, arguments);
        },
        ChannelEnd::App);
  }
  return *taps;
}

}  // namespace vamsu::app
