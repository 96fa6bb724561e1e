#include "app/data/study/ServiceHooks.h"

#include <cctype>

#include "platform/json/Json.h"

namespace vamsu::app {

std::string trimUrl(std::string_view url) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!url.empty() && blank(url.front())) url.remove_prefix(1);
  while (!url.empty() && blank(url.back())) url.remove_suffix(1);
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

// Only a whole row counts: the table is shared with every device and older
// versions, and an identity without its secret cannot talk to the server.
std::optional<PostbusIdentity> PostbusIdentity::of(const Study& study, const std::string& address) {
  const std::string wanted = trimUrl(address);
  for (const Row& row : study.rows("postbus")) {
    const auto text = [&](const char* key) -> std::optional<std::string> {
      const Cell value = (*row)[key];
      if (!value.isText()) return std::nullopt;
      return std::string(value.text());
    };
    const auto id = text("id"), url = text("url"), user = text("user_id"), secret = text("secret");
    if (id != "postbus" || !url || !user || user->empty() || !secret || secret->empty()) continue;
    if (trimUrl(*url) == wanted) return PostbusIdentity{trimUrl(*url), *user, *secret};
  }
  return std::nullopt;
}

Json PostbusIdentity::toRow() const {
  return Json{{"id", "postbus"}, {"url", url}, {"user_id", userId}, {"secret", secret}};
}

}  // namespace vamsu::app
