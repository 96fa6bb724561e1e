#include "platform/camera/Orientation.h"

#include <QTransform>

namespace vamsu::camera {

QImage oriented(const QImage& picture, Orientation orientation) {
  // Quarter turns move whole pixels: QImage takes a fast path for them that
  // neither smooths nor shifts.
  QTransform turn;
  switch (orientation) {
    case Orientation::up:
      return picture;
    case Orientation::right:
      turn.rotate(90);
      break;
    case Orientation::down:
      turn.rotate(180);
      break;
    case Orientation::left:
      turn.rotate(270);
      break;
  }
  return picture.transformed(turn);
}

}  // namespace vamsu::camera
