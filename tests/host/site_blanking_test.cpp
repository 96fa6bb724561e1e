// The browser pass of the website lock, on a scripted browser and fake time:
// which tab is blanked, which notice shows, and when nothing is asked at all.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "host/lock/LockNotice.h"
#include "host/lock/MacSlot.h"
#include "host/lock/SiteBlanking.h"
#include "host/lock/SiteDomain.h"
#include "platform/browser/BrowserTabs.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/FakeTime.h"
#include "tests/support/FakeWindowControl.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

using namespace std::chrono_literals;
using browser::FrontTab;

// A browser whose extension answers from the test's script, recording each
// request. It can hold its answer to "front" until the test lets it go.
class ScriptedTabs final : public browser::BrowserTabs {
 public:
  // Runs off the test's thread: checkBrowser returns to the test while this call is still held.
  // Everything the script shares with the test is therefore read and written under the mutex.
  std::optional<FrontTab> front(const std::vector<std::string>& programs) override {
    std::unique_lock lock(mutex_);
    requests_.push_back("front " + programs.front());
    // The request is recorded before this wait, so a test can see that a pass has begun while it
    // is held. Waiting releases the mutex, which lets takeRequests and hold through meanwhile.
    held_.wait(lock, [&] { return !holding_; });
    // An empty url stands for a browser that has no tab to report.
    if (url_.empty()) return std::nullopt;
    return FrontTab{url_, 7, 1};
  }
  bool blank(const FrontTab& tab) override {
    const std::lock_guard lock(mutex_);
    // Recorded even when the answer will be a refusal, so a refused blank still counts as a
    // request.
    requests_.push_back("blank " + std::to_string(tab.tab));
    return accept_;
  }

  void show(std::string url, bool accept = true) {
    const std::lock_guard lock(mutex_);
    url_ = std::move(url);
    accept_ = accept;
  }
  void hold(bool holding) {
    {
      const std::lock_guard lock(mutex_);
      holding_ = holding;
    }
    held_.notify_all();
  }
  // Empties the record as it returns it, so each call sees only what was asked since the one
  // before.
  std::vector<std::string> takeRequests() {
    const std::lock_guard lock(mutex_);
    return std::exchange(requests_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable held_;
  bool holding_ = false;
  std::string url_;
  bool accept_ = true;
  std::vector<std::string> requests_;
};

// Has no mutex, unlike ScriptedTabs. Tests change sites and lockOn while a pass is under way, so
// the pass may read the slot on the test's thread only; reading it from the pass's own thread
// would be a data race.
class FakeSlot final : public BlankingSlot {
 public:
  bool lockOn = true;
  std::vector<std::string> sites;
  std::optional<std::string> front = "chromium";
  std::optional<LastNotice> last;
  std::vector<QString> notices;

  bool on() const override { return lockOn; }
  const std::vector<std::string>& lockedSites() const override { return sites; }
  std::optional<std::string> frontmostAppId() const override { return front; }
  std::optional<LastNotice> lastNotice() const override { return last; }
  void setLastNotice(LastNotice notice) override { last = std::move(notice); }
  void showNotice(const QString& name) override { notices.push_back(name); }
};

class SiteBlankingTest : public ::testing::Test {
 protected:
  // One sweep's call, waited for until its end is back on this thread.
  void sweep() {
    blanking_.checkBrowser();
    testing::waitUntil([&] { return !blanking_.browserBusy(); });
  }

  testing::FakeTime time_;
  ScriptedTabs tabs_;
  FakeSlot slot_;
  // Declared last because it is built from the three members above, and so it is also destroyed
  // before them.
  SiteBlanking blanking_{slot_, tabs_, time_};
};

TEST_F(SiteBlankingTest, ALockedSiteInFrontIsBlankedWithItsNotice) {
  struct Case {
    std::vector<std::string> sites;
    std::string url;
    std::vector<std::string> requests;
    std::vector<QString> notices;
  };
  const std::vector<Case> cases{
      {{"example.org"}, "https://www.sub.example.org/p", {"front chromium", "blank 7"}, {"example.org"}},
      {{"example.org"}, "HTTPS://WWW.Example.ORG:8443/p?q=1", {"front chromium", "blank 7"}, {"example.org"}},
      {{"example.org"}, "https://notexample.org/", {"front chromium"}, {}},
      {{"example.org"}, "about:blank", {"front chromium"}, {}},
      {{"example.org", "sub.example.org"}, "https://www.sub.example.org/p", {"front chromium", "blank 7"}, {"example.org"}},
      {{"a.example.org", "sub.example.org"}, "https://deep.sub.example.org/", {"front chromium", "blank 7"}, {"sub.example.org"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    slot_.sites = c.sites;
    // Fake time stands still through this loop, so a last notice kept from the previous row would
    // hold back the next one for the same site.
    slot_.last.reset();
    slot_.notices.clear();
    tabs_.show(c.url);
    sweep();
    EXPECT_EQ(tabs_.takeRequests(), c.requests);
    EXPECT_EQ(slot_.notices, c.notices);
  }
}

TEST_F(SiteBlankingTest, TheSameSiteAgainIsBlankedWithoutASecondNoticeFor2AndAHalfSeconds) {
  slot_.sites = {"example.org"};
  tabs_.show("https://example.org/");
  sweep();
  ASSERT_EQ(slot_.notices.size(), 1u);
  ASSERT_TRUE(slot_.last);
  EXPECT_EQ(slot_.last->id, "example.org");
  EXPECT_EQ(slot_.last->atMicros, time_.nowMicros());

  time_.advance(1s);
  // One second after the notice the tab is blanked again; only the notice is held back.
  sweep();
  EXPECT_EQ(tabs_.takeRequests(), (std::vector<std::string>{"front chromium", "blank 7", "front chromium", "blank 7"}));
  EXPECT_EQ(slot_.notices.size(), 1u);

  // The 2.5 s count from the notice, not from the last blanking.
  time_.advance(1500ms);
  // 1 s and 1.5 s make exactly 2.5 s since the first notice, and that boundary already lets a new
  // one through.
  sweep();
  EXPECT_EQ(slot_.notices.size(), 2u);

  // An app's notice in between does not hold back the site's.
  slot_.last = BlankingSlot::LastNotice{"org.gnome.gedit", time_.nowMicros()};
  time_.advance(100ms);
  // Only 0.1 s after the site's own second notice, yet a third shows: the slot remembers a single
  // last notice, and the app's id has taken the place of example.org.
  sweep();
  EXPECT_EQ(slot_.notices.size(), 3u);
}

TEST_F(SiteBlankingTest, ABlankTheBrowserRefusedShowsNoNoticeAndIsTriedAgain) {
  slot_.sites = {"example.org"};
  tabs_.show("https://example.org/", false);
  sweep();
  EXPECT_EQ(tabs_.takeRequests(), (std::vector<std::string>{"front chromium", "blank 7"}));
  EXPECT_TRUE(slot_.notices.empty());
  // A refused blank must leave no last notice behind. Time does not move before the retry, so a
  // remembered one would suppress the notice that the successful blank has to show.
  EXPECT_FALSE(slot_.last);

  tabs_.show("https://example.org/", true);
  sweep();
  EXPECT_EQ(slot_.notices, std::vector<QString>{"example.org"});
}

TEST_F(SiteBlankingTest, NothingIsAskedWithoutASiteOrABrowserOfTheTableInFront) {
  tabs_.show("https://example.org/");
  blanking_.checkBrowser();  // no locked site
  slot_.sites = {"example.org"};
  // Ids are compared exactly: "Chromium" differs from the table's "chromium" by its capital, and
  // "com.google.Chrome" is not "google-chrome". The empty optional means no app is in front.
  for (const std::optional<std::string>& front :
       {std::optional<std::string>{}, std::optional<std::string>{"org.gnome.gedit"},
        std::optional<std::string>{"com.google.Chrome"}, std::optional<std::string>{"Chromium"}}) {
    slot_.front = front;
    blanking_.checkBrowser();
  }
  // A pass stays busy until its end is back on this thread, which has not
  // handled an event since: none started.
  EXPECT_FALSE(blanking_.browserBusy());
  EXPECT_TRUE(tabs_.takeRequests().empty());
  EXPECT_TRUE(slot_.notices.empty());
}

TEST_F(SiteBlankingTest, EveryBrowserOfTheTableIsAskedByItsOwnPrograms) {
  slot_.sites = {"example.org"};
  for (const auto& [id, programs] : SiteBlanking::browsers()) {
    slot_.front = id;
    sweep();
    const auto requests = tabs_.takeRequests();
    ASSERT_FALSE(requests.empty()) << id;
    // Only the first request is compared, since a blank follows it. The tabs record the first name
    // of the program list, which ties each id to its own entry.
    EXPECT_EQ(requests.front(), "front " + programs.front());
  }
  std::vector<std::string> ids;
  for (const auto& [id, programs] : SiteBlanking::browsers()) ids.push_back(id);
  // The loop above follows whatever the table holds, so this list is what notices an id added,
  // dropped or reordered; a change to the table has to be made here too.
  EXPECT_EQ(ids, (std::vector<std::string>{"brave-browser", "chromium", "firefox", "firefox-esr", "google-chrome",
                                           "microsoft-edge", "vivaldi-stable"}));
}

TEST_F(SiteBlankingTest, OnePassAtATimeAndItKeepsTheSitesItStartedWith) {
  slot_.sites = {"example.org"};
  tabs_.show("https://example.org/");
  tabs_.hold(true);
  blanking_.checkBrowser();
  // Waits until the pass has reached the held answer. This also takes "front chromium" out of the
  // record, which is why only the blank is left to find at the end.
  testing::waitUntil([&] { return !tabs_.takeRequests().empty(); });
  EXPECT_TRUE(blanking_.browserBusy());
  // Sweeps while the browser is slow start nothing; the lists change.
  blanking_.checkBrowser();
  blanking_.checkBrowser();
  slot_.sites = {"other.org"};
  tabs_.hold(false);
  testing::waitUntil([&] { return !blanking_.browserBusy(); });
  // A second pass would have added another "front chromium". A pass that read the changed list
  // would find no match for example.org under other.org and blank nothing.
  EXPECT_EQ(tabs_.takeRequests(), std::vector<std::string>{"blank 7"});
  EXPECT_EQ(slot_.notices, std::vector<QString>{"example.org"});
}

TEST_F(SiteBlankingTest, ALockThatWentOffMeanwhileBlanksButShowsNothing) {
  slot_.sites = {"example.org"};
  tabs_.show("https://example.org/");
  tabs_.hold(true);
  blanking_.checkBrowser();
  // The answer is still held here, so the pass cannot have got past its question before the lock
  // goes off. The blank goes ahead, but the notice and its record depend on the lock still being
  // on.
  slot_.lockOn = false;
  tabs_.hold(false);
  testing::waitUntil([&] { return !blanking_.browserBusy(); });
  EXPECT_EQ(tabs_.takeRequests(), (std::vector<std::string>{"front chromium", "blank 7"}));
  EXPECT_TRUE(slot_.notices.empty());
  EXPECT_FALSE(slot_.last);
}

// The lock's own sweep drives the pass: every second tick, over the browser
// in front, with the lock's notice.
TEST(SiteBlankingInTheLock, EverySecondSweepAsksTheBrowserInFront) {
  testing::FakeTime time;
  testing::FakeWindowControl desktop;
  desktop.apps = {{"chromium", "Chromium", false}};
  desktop.front = "chromium";
  QTemporaryDir dir;
  PreferenceStore prefs{dir.filePath("standaard.json")};
  ScriptedTabs tabs;
  tabs.show("https://www.example.org/");
  MacSlot slot{desktop, time, time, prefs, "nl.vamsu.tirlu"};
  slot.blankSitesWith(tabs);

  slot.apply({}, {"example.org"});
  time.advance(MacSlot::kSweep);
  EXPECT_TRUE(tabs.takeRequests().empty()) << "not on the first tick";
  time.advance(MacSlot::kSweep);
  // Fake time only starts the pass; its answer comes from another thread, so the notice has to be
  // waited for in real time.
  testing::waitUntil([&] { return slot.notice() != nullptr; });
  // One pass for the two ticks: a pass of the first would have asked too.
  EXPECT_EQ(tabs.takeRequests(), (std::vector<std::string>{"front chromium", "blank 7"}));
  EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor("example.org"));
  ASSERT_TRUE(slot.lastNotice());
  EXPECT_EQ(slot.lastNotice()->id, "example.org");
  EXPECT_TRUE(desktop.hides.empty()) << "the browser itself is not locked";
  // Empty lists switch the lock off while the desktop and tabs it uses still exist.
  slot.apply({}, {});
}

TEST(SiteMatch, AHostMatchesItsSiteOrASubdomainOfIt) {
  const std::vector<std::string> sites{"example.org", "x.nl"};
  EXPECT_EQ(SiteBlanking::matchSite("example.org", sites), "example.org");
  EXPECT_EQ(SiteBlanking::matchSite("a.b.example.org", sites), "example.org");
  EXPECT_EQ(SiteBlanking::matchSite("notexample.org", sites), std::nullopt);
  // The site has to be the end of the host: here it stands at the front of another domain, so it
  // does not count.
  EXPECT_EQ(SiteBlanking::matchSite("example.org.evil.com", sites), std::nullopt);
  EXPECT_EQ(SiteBlanking::matchSite("x.nl", sites), "x.nl");
  // The match goes one way only: a host that is merely the tail of a site is not locked by it.
  EXPECT_EQ(SiteBlanking::matchSite("org", sites), std::nullopt);
}

}  // namespace
}  // namespace vamsu::host
