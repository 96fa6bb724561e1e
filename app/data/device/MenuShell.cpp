/*
 * Keeps the one shared menu model, announces its replacement and runs commands through its
 * callbacks.
 */
#include "app/data/device/MenuShell.h"

#include "app/core/HostCall.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {

MenuBarSync& MenuBarSync::instance() {
  // Never deleted, so it can still be reached while other statics are being destroyed at exit.
  static MenuBarSync* sync = new MenuBarSync;
  return *sync;
}

void MenuBarSync::setShell(std::shared_ptr<const MenuShell> model) {
  MenuBarSync& sync = instance();
  // Compares pointers, not contents.
  if (sync.shell_ == model) return;
  sync.shell_ = std::move(model);
  emit sync.shellChanged();
}

void MenuBarSync::tab(int position) {
  // This copy keeps the model alive if the callback publishes another one.
  const auto model = shell();
  if (!model || !model->schil || !model->onTab) return;
  // With three titles, 0 to 2 pass.
  if (position < 0 || position >= static_cast<int>(model->tabbladen.size())) return;
  model->onTab(position);
}

void MenuBarSync::menu(const QString& command) {
  const auto model = shell();
  if (!model || !model->schil || !model->onAction) return;
  model->onAction(command);
}

void MenuBarSync::toggleFloating() { callHost(channels::kMenuBar, "zweef", Json(), Json(), nullptr); }

}  // namespace vamsu::app
