/*
 * Pushes the theme's name to the executable, first from attach and then on the setting's changed
 * signal. Both paths end in push, which remembers the last value and drops repeats.
 */
#include "app/data/device/MenuBarLook.h"

#include "app/core/HostCall.h"
#include "platform/channels/ChannelNames.h"
#include "app/data/device/ThemeSetting.h"
#include "platform/json/Json.h"

namespace vamsu::app {

MenuBarLook::MenuBarLook(ThemeSetting& setting, QObject* parent)
    : QObject(parent), setting_(setting) {}

std::string MenuBarLook::valueOf(const ThemeSetting& setting) {
  switch (setting.effective()) {
    case ThemeChoice::Light: return "licht";
    case ThemeChoice::Dark: return "donker";
    case ThemeChoice::Auto: break;
  }
  return "auto";
}

void MenuBarLook::attach() {
  if (connection_) return;
  connection_ = connect(&setting_, &ThemeSetting::changed, this, &MenuBarLook::push);
  push();
}

// The last sent value is kept, so attaching again sends only if the theme changed in between.
void MenuBarLook::detach() { disconnect(connection_); }

void MenuBarLook::push() {
  const std::string value = valueOf(setting_);
  if (sent_ == value) return;
  sent_ = value;
  callHost(channels::kMenuBar, "thema", Json(value), Json(), nullptr);
}

}  // namespace vamsu::app
