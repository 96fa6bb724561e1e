#include "platform/json/SmallJson.h"

#include "platform/json/JsonBuild.h"

namespace vamsu {

std::optional<Json> parseSmallJson(std::string_view text, int maxDepth) {
  // A byte order mark, which some editors put first, is no damage: the
  // general library has always skipped it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // simdjson checks the whole text and its depth before anything is built,
  // so a deep text is refused before any of it is walked, and the values
  // are built in one pass with objects indexed: a file of many keys reads in
  // linear time.
  simdjson::dom::parser parser;
  // simdjson's limit takes one level more than `maxDepth` lists and
  // objects inside each other (and an empty one beyond that): the exact
  // limit is checked once the text is known to be JSON.
  if (maxDepth < 1 || parser.allocate(text.size(), static_cast<std::size_t>(maxDepth) + 1) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  const simdjson::padded_string padded(text.data(), text.size());
  simdjson::dom::element root;
  const simdjson::error_code error = parser.parse(padded).get(root);
  if (error == simdjson::NUMBER_ERROR) return jsonbuild::parseWide(text, maxDepth);
  if (error || jsonbuild::nestsDeeperThan(text, maxDepth)) return std::nullopt;
  return jsonbuild::fromElement(root);
}

}  // namespace vamsu
