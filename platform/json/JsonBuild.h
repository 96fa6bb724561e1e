#pragma once

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// The general library's reader's events (its SAX interface) built into one
// value with the same rules: refuses nesting past `maxDepth` and keeps keys
// linear. Once a whole value has come (`built`), `take` hands it over and
// the next value may begin.
class ValueBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit ValueBuilder(int maxDepth) : maxDepth_(maxDepth) {}

  bool built() const { return built_; }
  Json take();

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  // Like the library's own builder: a number too large for a double is refused.
  bool number_float(number_float_t v, const string_t&) { return std::isfinite(v) && put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& v) {
    key_ = std::move(v);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Level {
    Json value;
    std::string key;  // where the finished value goes in its parent
    std::unique_ptr<ObjectBuilder> builder;
  };

  bool put(Json value);
  bool open(Json value);
  bool close();

  int maxDepth_;
  std::vector<Level> stack_;
  std::string key_;
  Json root_;
  bool built_ = false;
};

// The general library's own reader with the same rules, for text that
// simdjson refuses for its whole numbers beyond 64 bits (which the general
// library reads as floating point): none for text that is not JSON (a NUL
// byte anywhere in it included) or nests deeper than `maxDepth` lists and
// objects.
std::optional<Json> parseWide(std::string_view text, int maxDepth);

}  // namespace vamsu::jsonbuild
