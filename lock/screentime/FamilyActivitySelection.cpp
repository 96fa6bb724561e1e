#include "lock/screentime/FamilyActivitySelection.h"

#include <string_view>

#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

template <typename Token>
Json tokens(const std::set<Token>& set, const char* key) {
  Json list = Json::array();
  for (const Token& token : set) list.push_back(Json{{key, tokenText(token)}});
  return list;
}

// Every member must be an object holding `key` as a text; one that does not
// fails the whole selection.
template <typename Token>
bool readTokens(const Json& root, const char* listKey, const char* key, std::set<Token>& into) {
  const auto list = root.find(listKey);
  if (list == root.end() || !list->is_array()) return false;
  for (const Json& item : *list) {
    if (!item.is_object()) return false;
    const auto text = item.find(key);
    if (text == item.end() || !text->is_string()) return false;
    into.insert(Token{text->get<std::string>()});
  }
  return true;
}

}  // namespace

QByteArray FamilyActivitySelection::toJson() const {
  Json root = Json::object();
  root["applicationTokens"] = tokens(applicationTokens, "id");
  root["categoryTokens"] = tokens(categoryTokens, "id");
  root["webDomainTokens"] = tokens(webDomainTokens, "domain");
  // A token from outside may hold bytes that are not UTF-8. Refusing them
  // would mean storing no selection at all, during a lock its shield too.
  return QByteArray::fromStdString(root.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<FamilyActivitySelection> FamilyActivitySelection::fromJson(const QByteArray& json) {
  const Json root = Json::parse(std::string_view(json.constData(), static_cast<std::size_t>(json.size())),
                                nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return std::nullopt;
  FamilyActivitySelection selection;
  if (!readTokens(root, "applicationTokens", "id", selection.applicationTokens) ||
      !readTokens(root, "categoryTokens", "id", selection.categoryTokens) ||
      !readTokens(root, "webDomainTokens", "domain", selection.webDomainTokens)) {
    return std::nullopt;
  }
  return selection;
}

}  // namespace vamsu::lock
