#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace vamsu::camera {

// Exposure and white balance of a video device held still through its V4L2
// controls, for cameras whose driver Qt does not reach: `hold` reads the
// automatic settings and their current values, switches them to manual at
// those values, and `release` writes back what it read. A control the device
// lacks is left alone.
class V4l2Exposure {
 public:
  explicit V4l2Exposure(QByteArray node) : node_(std::move(node)) {}
  ~V4l2Exposure() { release(); }
  V4l2Exposure(const V4l2Exposure&) = delete;
  V4l2Exposure& operator=(const V4l2Exposure&) = delete;

  // Whether any control was changed.
  bool hold();
  void release();

  // The device node a video device's id names, else the first one there is;
  // empty when there is none.
  static QByteArray nodeFor(const QByteArray& deviceId);

 private:
  struct Saved {
    std::uint32_t id;
    std::int32_t value;
  };
  QByteArray node_;
  std::vector<Saved> saved_;  // in the order they were changed
};

}  // namespace vamsu::camera
