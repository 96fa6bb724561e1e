/*
 * Switches a camera's automatic exposure and white balance to manual with V4L2 ioctls and later
 * restores them. hold() records the earlier setting of each control it changes in saved_, and
 * release() reopens the node to write those back. A non-empty saved_ means a hold is in force, so
 * another hold() changes nothing until release() has cleared it.
 */
#include "platform/camera/V4l2Exposure.h"

#include <QDir>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace vamsu::camera {
namespace {

// Repeats a call that a signal interrupted; other failures are returned with errno untouched.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = ::ioctl(fd, request, arg);
  } while (r < 0 && errno == EINTR);
  return r;
}

std::optional<std::int32_t> read(int fd, std::uint32_t id) {
  v4l2_control control{};
  control.id = id;
  if (xioctl(fd, VIDIOC_G_CTRL, &control) < 0) return std::nullopt;
  return control.value;
}

bool write(int fd, std::uint32_t id, std::int32_t value) {
  v4l2_control control{};
  control.id = id;
  control.value = value;
  return xioctl(fd, VIDIOC_S_CTRL, &control) == 0;
}

// Closes the node on every way out of a scope, early returns included.
class Fd {
 public:
  explicit Fd(const QByteArray& node) : fd_(::open(node.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool V4l2Exposure::hold() {
  if (!saved_.empty() || node_.isEmpty()) return false;
  const Fd fd(node_);
  if (fd.get() < 0) return false;
  // Switch one automatic control to manual, then pin its value where the
  // automatic one had put it: some drivers start manual mode from an old value.
  const auto pin = [&](std::uint32_t automatic, std::int32_t manual, std::uint32_t valueId) {
    const auto before = read(fd.get(), automatic);
    // A control that cannot be read or is already manual is not saved, so release() leaves it as
    // it was found.
    if (!before || *before == manual) return;
    const auto value = read(fd.get(), valueId);
    if (!write(fd.get(), automatic, manual)) return;
    // Recorded only once the switch has succeeded.
    saved_.push_back({automatic, *before});
    if (value) write(fd.get(), valueId, *value);
  };
  pin(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL, V4L2_CID_EXPOSURE_ABSOLUTE);
  pin(V4L2_CID_AUTO_WHITE_BALANCE, 0, V4L2_CID_WHITE_BALANCE_TEMPERATURE);
  return !saved_.empty();
}

void V4l2Exposure::release() {
  if (saved_.empty()) return;
  const Fd fd(node_);
  if (fd.get() >= 0) {
    // Undone last change first: white balance, then exposure.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) write(fd.get(), it->id, it->value);
  }
  saved_.clear();
}

QByteArray V4l2Exposure::nodeFor(const QByteArray& deviceId) {
  if (deviceId.startsWith("/dev/")) return deviceId;
  // Device nodes are listed only with QDir::System. Sorting is by name, so video10 comes before
  // video2.
  const QStringList nodes =
      QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System, QDir::Name);
  return nodes.isEmpty() ? QByteArray() : QByteArray("/dev/") + nodes.first().toLocal8Bit();
}

}  // namespace vamsu::camera
