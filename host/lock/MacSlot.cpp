/*
 * Keeps locked apps out of sight while a lock holds. apply() stores the lists and lets setLocked()
 * start or stop enforcement, which has two sources: the window control's events, which lead to
 * check(), and a sweep every 300 ms that catches what the events did not. check() hides one app,
 * looks again 150 ms later and shows a notice unless one for that app is recent. Callbacks capture
 * `this`, so the destructor ends subscriptions and timers first.
 */
#include "host/lock/MacSlot.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

#include "host/lock/LockNotice.h"
#include "platform/desktop/WindowControlChoice.h"
#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"

namespace vamsu::host {

MacSlot::MacSlot(WindowControl& control, TimerSource& timers, const Clock& clock,
                 PreferenceStore& standardPreferences, std::string ownId)
    : control_(control),
      timers_(timers),
      clock_(clock),
      standard_(standardPreferences),
      ownId_(std::move(ownId)),
      // Read here, on the UI thread: the app list is made on a pool thread.
      iconTheme_(QIcon::themeName()) {}

MacSlot::~MacSlot() {
  for (const auto id : observers_) control_.unsubscribe(id);
  timers_.cancel(watch_);
  for (const TimerId id : rehides_) timers_.cancel(id);
}

MacSlot& MacSlot::shared() {
  static MacSlot* slot = [] {
    auto* control = makeWindowControl().release();
    auto* names = new PreferenceStore(AppPaths::standardPreferencesFile());
    return new MacSlot(*control, TimerSource::system(), Clock::system(), *names,
                       qGuiApp ? QGuiApplication::desktopFileName().toStdString() : std::string());
  }();
  return *slot;
}

void MacSlot::blankSitesWith(browser::BrowserTabs& tabs) {
  blanking_ = std::make_unique<SiteBlanking>(*this, tabs, clock_);
}

// An app in front without an id is reported as none, so callers never get an empty id.
std::optional<std::string> MacSlot::frontmostAppId() const {
  std::optional<RunningApp> front = control_.frontmostApp();
  if (!front || front->id.empty()) return std::nullopt;
  return front->id;
}

void MacSlot::checkBrowser() {
  if (blanking_) blanking_->checkBrowser();
}

void MacSlot::apply(const std::set<std::string>& apps, const std::set<std::string>& sites) {
  lockedApps_ = apps;
  // The own id goes before the lists are tested, so a choice of nothing but this app leaves the
  // lock off.
  lockedApps_.erase(ownId_);
  // Plain byte order, as the blanking's first match relies on.
  lockedSites_.assign(sites.begin(), sites.end());
  std::sort(lockedSites_.begin(), lockedSites_.end());
  setLocked(!lockedApps_.empty() || !lockedSites_.empty());
  // setLocked() returns early when the lock was already on; apps added to the list are hidden
  // here.
  if (on_) hideLockedRunning();
}

void MacSlot::setLocked(bool locked) {
  if (locked == on_) return;
  on_ = locked;
  for (const auto id : observers_) control_.unsubscribe(id);
  observers_.clear();
  timers_.cancel(watch_);
  watch_ = 0;
  if (!locked) {
    control_.release();
    return;
  }
  for (const auto event : {WindowControl::Event::Activated, WindowControl::Event::Launched,
                           WindowControl::Event::ShownAgain}) {
    observers_.push_back(control_.subscribe(event, [this](const RunningApp& app) { check(app); }));
  }
  armSweep();
  hideLockedRunning();
}

void MacSlot::armSweep() {
  watch_ = timers_.start(kSweep, [this] {
    watch_ = 0;
    // Armed again first, so the sweep's own work cannot stop the rhythm.
    armSweep();
    sweep();
  });
}

bool MacSlot::isLocked(const RunningApp& app) const {
  return on_ && !app.id.empty() && app.id != ownId_ && lockedApps_.contains(app.id);
}

void MacSlot::hideLockedRunning() {
  // The ids are gathered first, so no hide() runs during the walk over the running apps.
  std::vector<std::string> locked;
  for (const RunningApp& app : control_.runningApps()) {
    if (isLocked(app)) locked.push_back(app.id);
  }
  for (const std::string& id : locked) control_.hide(id);
}

void MacSlot::check(const RunningApp& app) {
  if (!isLocked(app)) return;
  control_.raiseOwnWindow();
  control_.hide(app.id);
  // An app may come straight back after it was hidden: look once more.
  auto rehide = std::make_shared<TimerId>(0);
  *rehide = timers_.start(kRehide, [this, id = app.id, rehide] {
    rehides_.erase(*rehide);
    for (const RunningApp& now : control_.runningApps()) {
      if (now.id == id && isLocked(now) && !now.hidden) {
        control_.hide(id);
        break;
      }
    }
  });
  rehides_.insert(*rehide);

  // A repeat for the same app within 2.5 s stays silent, though the app is still hidden: after a
  // notice at 10.0 s, a check at 12.4 s shows none and one at 12.5 s does. Another app gets its
  // notice at once.
  const std::int64_t now = clock_.nowMicros();
  if (lastNotice_ && lastNotice_->id == app.id &&
      now - lastNotice_->atMicros < std::chrono::microseconds(kNoticeRepeat).count()) {
    return;
  }
  lastNotice_ = LastNotice{app.id, now};
  showNotice(app.name);
}

void MacSlot::sweep() {
  if (!on_) return;
  if (ticks_ == INT64_MAX) throw std::overflow_error("sweep count");
  ++ticks_;
  // Every second sweep, so about every 600 ms.
  if (ticks_ % 2 == 0) checkBrowser();
  // A locked app in front gets the full check with its notice; those merely visible behind it are
  // hidden silently, by a sweep that finds no locked app in front.
  if (const auto front = control_.frontmostApp(); front && isLocked(*front)) {
    check(*front);
    return;
  }
  std::vector<std::string> visible;
  for (const RunningApp& app : control_.runningApps()) {
    if (isLocked(app) && !app.hidden) visible.push_back(app.id);
  }
  for (const std::string& id : visible) control_.hide(id);
}

void MacSlot::showNotice(const QString& name) {
  if (notice_) notice_->close();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The new card is made before the old one is destroyed; the old one's destructor then cancels
  // its remaining fade.
  notice_ = std::make_unique<LockNotice>(name, timers_);
  notice_->present(screen->availableGeometry());
  control_.keepAbove(notice_.get());
}

}  // namespace vamsu::host
