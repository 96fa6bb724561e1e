#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vamsu::app {

// Minutes per course, keyed by course id (none is general time), as the
// figures keep them between calls: shared and never changed, so a copy is
// the copy of a pointer and stays as it was whatever the store reads later.
class CourseMinutes {
 public:
  using Map = std::map<std::optional<QString>, std::int64_t>;

  CourseMinutes() = default;
  explicit CourseMinutes(Map minutes) : map_(std::make_shared<const Map>(std::move(minutes))) {}

  // That course's minutes; 0 when it has none.
  std::int64_t operator[](const std::optional<QString>& course) const {
    const auto it = map().find(course);
    return it == map().end() ? 0 : it->second;
  }
  std::size_t count(const std::optional<QString>& course) const { return map().count(course); }
  Map::const_iterator find(const std::optional<QString>& course) const { return map().find(course); }
  Map::const_iterator begin() const { return map().begin(); }
  Map::const_iterator end() const { return map().end(); }
  std::size_t size() const { return map().size(); }
  bool empty() const { return map().empty(); }

 private:
  const Map& map() const {
    static const Map none;
    return map_ ? *map_ : none;
  }

  std::shared_ptr<const Map> map_;
};

}  // namespace vamsu::app
