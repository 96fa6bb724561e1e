#pragma once

#include <QImage>

#include <array>

namespace vamsu::camera {

// How a picture stands, in the numbering of image files' orientation tags:
// the picture as stored must be turned this way to stand upright.
enum class Orientation : int {
  up = 1,     // as stored
  right = 6,  // turned a quarter clockwise to stand
  down = 3,   // turned half round
  left = 8,   // turned a quarter anticlockwise
};

// The order in which the recognition tries them.
inline constexpr std::array<Orientation, 4> kOrientations{Orientation::up, Orientation::right,
                                                          Orientation::down, Orientation::left};

// The picture turned so that what stood at `orientation` stands upright.
QImage oriented(const QImage& picture, Orientation orientation);

}  // namespace vamsu::camera
