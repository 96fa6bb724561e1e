#include "platform/json/JsonBuild.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vamsu::jsonbuild {

using Object = Json::object_t;

void ObjectBuilder::put(std::string_view key, Json value) {
  if (slots_.empty()) {
    for (auto& entry : object_) {
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    }
    object_.emplace_back(std::string(key), std::move(value));
    if (object_.size() > kSearched) index();
    return;
  }
  const std::size_t slot = slotOf(key);
  if (slots_[slot] != 0) {
    object_[slots_[slot] - 1].second = std::move(value);
    return;
  }
  object_.emplace_back(std::string(key), std::move(value));
  slots_[slot] = static_cast<std::uint32_t>(object_.size());
  if (object_.size() * 2 > slots_.size()) index();
}

// The slot that holds the key, or the free one where it goes.
std::size_t ObjectBuilder::slotOf(std::string_view key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(key) & mask;; at = (at + 1) & mask) {
    const std::uint32_t place = slots_[at];
    if (place == 0 || object_[place - 1].first == key) return at;
  }
}

void ObjectBuilder::index() {
  std::size_t size = 64;
  while (size < object_.size() * 4) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t i = 0; i < object_.size(); ++i) {
    slots_[slotOf(object_[i].first)] = static_cast<std::uint32_t>(i + 1);
  }
}

Json fromElement(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::OBJECT: {
      Json out = Json::object();
      const simdjson::dom::object object(element);
      // Room for a row's keys at once, so that its map is not regrown key
      // by key; a larger object grows as it goes.
      out.get_ref<Object&>().reserve(std::min<std::size_t>(object.size(), 64));
      ObjectBuilder builder(out.get_ref<Object&>());
      for (const auto field : object) builder.put(field.key, fromElement(field.value));
      return out;
    }
    case Type::ARRAY: {
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      const simdjson::dom::array array(element);
      items.reserve(array.size());
      for (const auto item : array) items.push_back(fromElement(item));
      return out;
    }
    case Type::STRING:
      return Json(std::string(std::string_view(element)));
    case Type::INT64: {
      // The general library keeps a whole number that is not negative as
      // unsigned; so does this reader, so that values compare the same.
      const std::int64_t value = std::int64_t(element);
      if (value >= 0) return Json(static_cast<std::uint64_t>(value));
      return Json(value);
    }
    case Type::UINT64:
      return Json(std::uint64_t(element));
    case Type::DOUBLE:
      return Json(double(element));
    case Type::BOOL:
      return Json(bool(element));
    case Type::NULL_VALUE:
      break;
  }
  return Json(nullptr);
}

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool ValueBuilder::put(Json value) {
  if (stack_.empty()) {
    root_ = std::move(value);
    built_ = true;
    return true;
  }
  Level& top = stack_.back();
  if (top.value.is_array()) {
    top.value.get_ref<Json::array_t&>().push_back(std::move(value));
  } else {
    top.builder->put(key_, std::move(value));
  }
  return true;
}

bool ValueBuilder::open(Json value) {
  if (static_cast<int>(stack_.size()) >= maxDepth_) return false;
  Level level{std::move(value), key_, nullptr};
  stack_.push_back(std::move(level));
  Level& top = stack_.back();
  if (top.value.is_object()) top.builder = std::make_unique<ObjectBuilder>(top.value.get_ref<Object&>());
  return true;
}

bool ValueBuilder::close() {
  Level level = std::move(stack_.back());
  stack_.pop_back();
  key_ = std::move(level.key);
  level.builder.reset();
  return put(std::move(level.value));
}

Json ValueBuilder::take() {
  built_ = false;
  return std::move(root_);
}

std::optional<Json> parseWide(std::string_view text, int maxDepth) {
  // The general library's lexer takes a NUL byte for the end of the text,
  // so that whatever follows one would go unread. JSON holds none
  // unescaped, and simdjson refuses it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  ValueBuilder builder(maxDepth);
  try {
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return builder.take();
}

}  // namespace vamsu::jsonbuild
