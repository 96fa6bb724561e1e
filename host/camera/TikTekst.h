#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "platform/camera/Orientation.h"

namespace vamsu::camera {
class TextReader;
}

namespace vamsu::host {

// Whether a camera frame shows the product's name TIRLU printed light on a
// dark ground, and which way up. Used on the camera's queue only.
class TikTekst {
 public:
  struct Seen {
    bool found = false;  // read, light on dark
    std::optional<camera::Orientation> orientation;  // where it was read; none unless found
    std::vector<QString> texts;  // the best candidate of each line read, in order, four at most
    bool darkOnLight = false;    // the name was read once in print that was not light on dark
  };

  explicit TikTekst(camera::TextReader& reader) : reader_(reader) {}

  // Reads the square of 0.6 × the frame's shorter side in its middle, in
  // `only` or else in each orientation in turn.
  Seen look(const QImage& frame, std::optional<camera::Orientation> only);
  // The reading itself, on a picture already cut out.
  Seen lookAt(const QImage& picture, std::optional<camera::Orientation> only);

  // Whether a string read is the name: upper-cased, a zero taken as O,
  // letters only; the name whole, with its second letter misread or
  // missing, or with its first or last letter missing, never inside more
  // than six letters.
  static bool isName(const QString& read);

  // Whether the text in `box` (fractions of the picture, from the bottom
  // left) is light on a darker ground: the box's outline is no brighter than
  // the middle between its 10th and 90th percentile grey values, which must
  // lie 24 or more apart.
  static bool lightOnDark(const QImage& picture, const QRectF& box);

 private:
  camera::TextReader& reader_;
};

}  // namespace vamsu::host
