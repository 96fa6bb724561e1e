#include "host/lock/SiteBlanking.h"

#include <QMetaObject>

#include "host/lock/SiteDomain.h"
#include "platform/browser/BrowserTabs.h"
#include "platform/time/Clock.h"

namespace vamsu::host {

const std::map<std::string, std::vector<std::string>>& SiteBlanking::browsers() {
  // Debian's Chromium runs as "chromium", other systems' as
  // "chromium-browser"; Mozilla's own Firefox also as "firefox-bin".
  static const std::map<std::string, std::vector<std::string>> table{
      {"chromium", {"chromium", "chromium-browser"}},
      {"google-chrome", {"chrome"}},
      {"microsoft-edge", {"msedge"}},
      {"brave-browser", {"brave"}},
      {"vivaldi-stable", {"vivaldi-bin"}},
      {"firefox-esr", {"firefox-esr"}},
      {"firefox", {"firefox", "firefox-bin"}},
  };
  return table;
}

SiteBlanking::SiteBlanking(BlankingSlot& slot, browser::BrowserTabs& tabs, const Clock& clock)
    : slot_(slot), tabs_(tabs), clock_(clock) {
  queue_.setObjectName(QStringLiteral("vamsu.macslot.browser"));
  worker_ = new QObject;
  worker_->moveToThread(&queue_);
  QObject::connect(&queue_, &QThread::finished, worker_, &QObject::deleteLater);
  queue_.start();
}

SiteBlanking::~SiteBlanking() {
  queue_.quit();
  queue_.wait();
}

void SiteBlanking::checkBrowser() {
  if (slot_.lockedSites().empty()) return;
  if (busy_) return;
  const auto front = slot_.frontmostAppId();
  if (!front) return;
  const auto browser = browsers().find(*front);
  if (browser == browsers().end()) return;
  busy_ = true;
  // The pass works on copies: the lists may change while it runs.
  QMetaObject::invokeMethod(
      worker_,
      [this, programs = browser->second, sites = slot_.lockedSites()] {
        const std::optional<std::string> site = pass(tabs_, programs, sites);
        QMetaObject::invokeMethod(&receiver_, [this, site] { ended(site); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void SiteBlanking::ended(const std::optional<std::string>& site) {
  // A lock that went off meanwhile shows nothing; the tab is blank all the same.
  if (site && slot_.on()) {
    const std::int64_t now = clock_.nowMicros();
    const auto last = slot_.lastNotice();
    if (!(last && last->id == *site && now - last->atMicros < kNoticeRepeat.count())) {
      slot_.setLastNotice({*site, now});
      slot_.showNotice(QString::fromStdString(*site));
    }
  }
  busy_ = false;
}

std::optional<std::string> SiteBlanking::pass(browser::BrowserTabs& tabs, const std::vector<std::string>& programs,
                                              const std::vector<std::string>& sites) {
  const auto front = tabs.front(programs);
  if (!front) return std::nullopt;
  const auto host = siteDomain(front->url);
  if (!host) return std::nullopt;
  auto site = matchSite(*host, sites);
  if (!site) return std::nullopt;
  // Only a tab the browser really blanked earns the notice; otherwise the next
  // pass tries again.
  if (!tabs.blank(*front)) return std::nullopt;
  return site;
}

std::optional<std::string> SiteBlanking::matchSite(const std::string& host, const std::vector<std::string>& sites) {
  for (const std::string& site : sites) {
    if (host == site) return site;
    if (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.') {
      return site;
    }
  }
  return std::nullopt;
}

}  // namespace vamsu::host
