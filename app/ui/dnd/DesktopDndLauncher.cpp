/*
 * Adapts DesktopDnd, set up on the session bus with the system timers, to the DndLauncher
 * interface, turning its callback into a Future.
 */
#include "app/ui/dnd/DesktopDndLauncher.h"

#include "app/data/store/dnd/DndSync.h"
#include "platform/desktop/DesktopDnd.h"

namespace vamsu::app {
namespace {

class Launcher final : public QObject, public DndLauncher {
 public:
  explicit Launcher(QObject* owner)
      : QObject(owner), desktop_(QDBusConnection::sessionBus(), MomentTimers::system(), this) {}

  Future<bool> run(const QString& command) override {
    Future<bool> taken;
    // The lambda completes its own copy of the future, which relies on copies sharing one state.
    desktop_.run(command, [taken](bool ok) { taken.complete(ok); });
    return taken;
  }
  Future<bool> openSettings() override { return Future<bool>::ready(desktop_.openSettings()); }

 private:
  DesktopDnd desktop_;
};

}  // namespace

DndLauncher* desktopDndLauncher(QObject* owner) { return new Launcher(owner); }

}  // namespace vamsu::app
