#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vamsu {
class Clock;
}  // namespace vamsu

namespace vamsu::browser {
class BrowserTabs;
}  // namespace vamsu::browser

namespace vamsu::host {

// What the website blanking needs of the lock it serves: the locked sites,
// the app in front, and the notice it shares with the hiding of apps.
// Everything here is used on the UI thread only.
class BlankingSlot {
 public:
  // What the last notice was about (an app's id or a locked site) and when.
  struct LastNotice {
    std::string id;
    std::int64_t atMicros = 0;
  };

  virtual ~BlankingSlot() = default;
  virtual bool on() const = 0;
  // Sorted ascending.
  virtual const std::vector<std::string>& lockedSites() const = 0;
  // The desktop id of the app in front; none when nothing is, or it has none.
  virtual std::optional<std::string> frontmostAppId() const = 0;
  virtual std::optional<LastNotice> lastNotice() const = 0;
  virtual void setLastNotice(LastNotice notice) = 0;
  virtual void showNotice(const QString& name) = 0;
};

// Keeps locked websites out of the browser in front: on every second sweep of
// the lock, when that browser is one of the table's, its extension is asked
// for the address of the tab in front, and a tab on a locked site is set to
// "about:blank" with the lock notice. The browsers are asked on a thread of
// its own, one pass at a time, so that a slow browser never holds the sweep.
class SiteBlanking {
 public:
  // A notice for the same site is shown at most once in this time.
  static constexpr std::chrono::microseconds kNoticeRepeat{2'500'000};

  // The supported browsers: their desktop ids, each with the file names of the
  // program whose extension speaks for it.
  static const std::map<std::string, std::vector<std::string>>& browsers();

  // `slot`, `tabs` and `clock` must outlive this object.
  SiteBlanking(BlankingSlot& slot, browser::BrowserTabs& tabs, const Clock& clock);
  // Waits for a pass under way; its outcome is dropped.
  ~SiteBlanking();
  SiteBlanking(const SiteBlanking&) = delete;
  SiteBlanking& operator=(const SiteBlanking&) = delete;

  // Starts at most one pass over the browser in front (the sweep's call).
  void checkBrowser();
  // A pass is under way: from `checkBrowser` until its end is back on the UI
  // thread.
  bool browserBusy() const { return busy_; }

  // One pass, on the calling thread: asks the browser of `programs` for its
  // front tab and blanks it when it lies in one of `sites` (sorted). Answers
  // the site, only when the browser reported the tab blanked.
  static std::optional<std::string> pass(browser::BrowserTabs& tabs, const std::vector<std::string>& programs,
                                         const std::vector<std::string>& sites);
  // The first of `sites` (sorted) that `host` is, or lies under.
  static std::optional<std::string> matchSite(const std::string& host, const std::vector<std::string>& sites);

 private:
  void ended(const std::optional<std::string>& site);

  BlankingSlot& slot_;
  browser::BrowserTabs& tabs_;
  const Clock& clock_;
  bool busy_ = false;
  // Receives the ends of passes on the UI thread; posts to it die with it.
  QObject receiver_;
  // The serial queue of the passes.
  QThread queue_;
  QObject* worker_ = nullptr;
};

}  // namespace vamsu::host
