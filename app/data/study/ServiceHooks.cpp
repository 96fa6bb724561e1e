#include "app/data/study/ServiceHooks.h"
#include "platform/json/Json.h"

#include <cctype>

namespace vamsu::app {
namespace {

std::string trimmedUrl(std::string url) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!url.empty() && blank(static_cast<unsigned char>(url.back()))) url.pop_back();
  std::size_t start = 0;
  while (start < url.size() && blank(static_cast<unsigned char>(url[start]))) ++start;
  url = url.substr(start);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}


}  // namespace

std::optional<PostbusIdentity> PostbusIdentity::of(const Study& study, const std::string& address) {
  const std::string wanted = trimmedUrl(address);
  for (const Row& row : study.rows("postbus")) {
    const auto text = [&](const char* key) -> std::optional<std::string> {
      const auto it = row->find(key);
      if (it == row->end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };
    const auto url = text("url"), user = text("user_id"), secret = text("secret");
    if (url && user && secret && trimmedUrl(*url) == wanted) return PostbusIdentity{*url, *user, *secret};
  }
  return std::nullopt;
}

Json PostbusIdentity::toRow() const {
  return Json{{"id", "postbus"}, {"url", url}, {"user_id", userId}, {"secret", secret}};
}

}  // namespace vamsu::app
