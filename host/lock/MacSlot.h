#pragma once

#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/lock/LockChannelParts.h"
#include "host/lock/SiteBlanking.h"
#include "lock/planning/LockStart.h"
#include "platform/desktop/WindowControl.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
class PreferenceStore;
}  // namespace vamsu

namespace vamsu::browser {
class BrowserTabs;
}  // namespace vamsu::browser

namespace vamsu::host {

class LockNotice;

// Enforces the lock's shields on this desktop: keeps the locked apps hidden
// while a shield holds and says so in a short notice, and offers the apps
// and sites to choose with the names of chosen apps. The shield stores hand
// it what they lock through `apply`; nothing else switches it on or off.
class MacSlot final : public lock::LockBlocker, public SlotPickers, public BlankingSlot {
 public:
  static constexpr std::chrono::milliseconds kSweep{300};
  static constexpr std::chrono::milliseconds kRehide{150};
  static constexpr std::chrono::milliseconds kNoticeRepeat{2500};
  static constexpr const char* kNamesKey = "vamsu.macslot.namen";

  // `ownId` is the own app's desktop id, never locked; empty exempts none.
  MacSlot(WindowControl& control, TimerSource& timers, const Clock& clock,
          PreferenceStore& standardPreferences, std::string ownId);
  ~MacSlot() override;
  MacSlot(const MacSlot&) = delete;
  MacSlot& operator=(const MacSlot&) = delete;

  // The process's one, on this desktop's window control, the system's clock
  // and timers and the standard preferences. Made on first use, never
  // destroyed, so the lock's planning can hold it for the whole run.
  static MacSlot& shared();

  // Replaces the locked lists and switches enforcement to match: on while
  // either list holds something.
  void apply(const std::set<std::string>& apps, const std::set<std::string>& sites) override;

  // The pickers and names.
  std::vector<InstalledApp> installedApps() const override;
  void rememberNames(const std::map<std::string, std::string>& names) override;
  std::vector<std::string> names(const std::vector<std::string>& ids) const override;
  void chooseApps(Reply reply) override;
  void chooseSites(const std::vector<std::string>& current, Reply reply) override;
  // The user's browsers that have TIRLU's host manifest and never ran its
  // extension, from the browsers' folders and the host's notes.
  std::vector<std::string> browsersWithoutExtension() const override;

  // Locked websites are set blank in the browser in front through `tabs`,
  // which must outlive this object; until then none are.
  void blankSitesWith(browser::BrowserTabs& tabs);
  // Whether a pass over the browser in front is under way, until its end is
  // back on this thread: a test on the lock's own clock lets each pass end
  // before the next sweep.
  bool browserBusy() const { return blanking_ && blanking_->browserBusy(); }

  // What the lock holds now; the website blanking reads these too.
  bool on() const override { return on_; }
  const std::set<std::string>& lockedApps() const { return lockedApps_; }
  const std::vector<std::string>& lockedSites() const override { return lockedSites_; }
  std::optional<std::string> frontmostAppId() const override;
  std::optional<LastNotice> lastNotice() const override { return lastNotice_; }
  void setLastNotice(LastNotice notice) override { lastNotice_ = std::move(notice); }
  std::int64_t ticks() const { return ticks_; }
  WindowControl& windowControl() const { return control_; }
  const Clock& clock() const { return clock_; }
  TimerSource& timers() const { return timers_; }

  // The notice shown last (closed or not); none before the first.
  LockNotice* notice() const { return notice_.get(); }
  // Shows the lock notice for an app's name or a site; empty: "Op slot".
  void showNotice(const QString& name) override;

  // The bare domain of an address or a typed line; none when it is none.
  static std::optional<std::string> domain(std::string_view text);
  // The text of the website window split into domains, each once, in the
  // order typed; what is no domain is dropped.
  static std::vector<std::string> sitesOf(const QString& text);

 private:
  void setLocked(bool locked);
  void hideLockedRunning();
  void check(const RunningApp& app);
  bool isLocked(const RunningApp& app) const;
  void sweep();
  void armSweep();
  // The locked websites' pass over the browser in front, on every second
  // sweep.
  void checkBrowser();

  WindowControl& control_;
  TimerSource& timers_;
  const Clock& clock_;
  PreferenceStore& standard_;
  std::string ownId_;
  // The desktop's icon theme, for the installed apps' icons.
  QString iconTheme_;

  bool on_ = false;
  std::set<std::string> lockedApps_;
  std::vector<std::string> lockedSites_;
  std::vector<WindowControl::Subscription> observers_;
  std::unique_ptr<LockNotice> notice_;
  TimerId watch_ = 0;
  std::set<TimerId> rehides_;
  std::optional<LastNotice> lastNotice_;
  std::int64_t ticks_ = 0;
  std::unique_ptr<SiteBlanking> blanking_;
};

}  // namespace vamsu::host
