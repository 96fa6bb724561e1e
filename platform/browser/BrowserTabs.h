#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vamsu::browser {

// The tab in front of a browser, as its extension reported it.
struct FrontTab {
  std::string url;
  std::int64_t tab = 0;    // the browser's own id of the tab
  std::uint64_t host = 0;  // which of the browser's hosts answered
  bool operator==(const FrontTab&) const = default;
};

// What the website lock needs of the browsers. Both calls wait for the
// browser's answer, so they are made off the UI thread, one at a time.
class BrowserTabs {
 public:
  virtual ~BrowserTabs() = default;

  // The active tab of the last focused window of the browser whose program
  // has one of `programs` as its file name; none when no extension of that
  // browser answers.
  virtual std::optional<FrontTab> front(const std::vector<std::string>& programs) = 0;
  // Sets that tab to "about:blank": true only when the browser accepted it.
  virtual bool blank(const FrontTab& tab) = 0;
};

}  // namespace vamsu::browser
