#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vamsu {

// One running app as the desktop shows it. Its id is the desktop-file id
// without ".desktop" ("org.gnome.Nautilus"), empty when no entry names it.
struct RunningApp {
  std::string id;
  QString name;         // the entry's localised name; empty when none
  bool hidden = false;  // every window minimised, or the app frozen
  bool operator==(const RunningApp&) const = default;
};

// What the lock needs of the desktop's windows: the running apps, the one in
// front, news of an app that comes forward, hiding an app and bringing the
// own window back. Each desktop has its own way to do it (see
// `makeWindowControl`); all of them work on the UI thread.
class WindowControl {
 public:
  // An app whose window became the active one, an app that started (its
  // first window appeared) and an app whose window was shown again after it
  // had been hidden.
  enum class Event { Activated, Launched, ShownAgain };
  using Listener = std::function<void(const RunningApp&)>;
  using Subscription = std::uint64_t;

  virtual ~WindowControl() = default;

  virtual std::vector<RunningApp> runningApps() const = 0;
  virtual std::optional<RunningApp> frontmostApp() const = 0;
  // Minimises every window of the app (or freezes it where nothing can
  // minimise): asked again for an app that is hidden already, it does no harm.
  virtual void hide(const std::string& id) = 0;
  // Activates the own app's main window, when it shows one.
  virtual void raiseOwnWindow() = 0;
  // Keeps a window of the own app above the others where the desktop does not
  // let an app ask that itself.
  virtual void keepAbove(QWidget* window) { (void)window; }
  // The lock is over: undoes what the user cannot undo (a frozen app thaws);
  // minimised windows stay where they are.
  virtual void release() {}

  // Listeners are told on the UI thread, after the desktop's state has been
  // taken in, so runningApps() already shows what the news is about.
  Subscription subscribe(Event event, Listener listener) {
    const Subscription id = ++lastSubscription_;
    listeners_.emplace(id, Entry{event, std::move(listener)});
    return id;
  }
  void unsubscribe(Subscription id) { listeners_.erase(id); }
  std::size_t subscriptions() const { return listeners_.size(); }

 protected:
  void tell(Event event, const RunningApp& app) {
    // A listener may subscribe or unsubscribe while it is told.
    std::vector<Listener> told;
    for (const auto& [id, entry] : listeners_) {
      if (entry.event == event) told.push_back(entry.listener);
    }
    for (const Listener& listener : told) listener(app);
  }

 private:
  struct Entry {
    Event event;
    Listener listener;
  };
  std::map<Subscription, Entry> listeners_;
  Subscription lastSubscription_ = 0;
};

}  // namespace vamsu
