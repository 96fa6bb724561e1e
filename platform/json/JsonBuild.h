#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

// Building `Json` values in time linear in the text, keeping what the
// general library keeps: key order, whole numbers apart from fractions, the
// last value of a key that appears twice, at the key's first place. For the
// readers of stored documents only; others include SmallJson.h.
namespace vamsu::jsonbuild {

// Places one key's value into an object being built: appended when the key
// is new, else over the earlier value, which keeps its place. Small objects
// are searched, larger ones indexed, so an object of many keys stays linear
// (the object's own map searches from the front on every insert).
class ObjectBuilder {
 public:
  // Appends to the map's own vector: that skips the map's search for the key.
  explicit ObjectBuilder(Json::object_t& object)
      : object_(static_cast<Json::object_t::Container&>(object)) {}

  void put(std::string_view key, Json value);

 private:
  static constexpr std::size_t kSearched = 16;

  void index();
  std::size_t slotOf(std::string_view key) const;

  Json::object_t::Container& object_;
  // Open addressing over the entries' places plus one (0 is free), kept at
  // most half full.
  std::vector<std::uint32_t> slots_;
};

// The value of an element simdjson parsed.
Json fromElement(simdjson::dom::element element);

// Whether the lists and objects of `text`, which must be valid JSON, nest
// deeper than `maxDepth`. simdjson's own limit lets an empty list or object
// one level beyond it through, so a reader holding to an exact limit parses
// with room for one more level and asks this afterwards.
bool nestsDeeperThan(std::string_view text, int maxDepth);

// The general library's own reader with the same rules, for text that
// simdjson refuses for its whole numbers beyond 64 bits (which the general
// library reads as floating point): none for text that is not JSON or nests
// deeper than `maxDepth` lists and objects.
std::optional<Json> parseWide(std::string_view text, int maxDepth);

}  // namespace vamsu::jsonbuild
