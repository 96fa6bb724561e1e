#pragma once

#include <QImage>

#include <memory>
#include <optional>

#include "host/camera/TikTekst.h"
#include "platform/camera/FeaturePrint.h"

namespace vamsu::host {

// The distance between two feature prints: 0 for identical, larger for
// less alike, the largest finite float when it cannot be computed.
class PrintDistance {
 public:
  virtual ~PrintDistance() = default;
  virtual float distance(const camera::FeaturePrint& from, const camera::FeaturePrint& to) = 0;
};

// What the capture window recognises in a frame: feature prints of its
// centre half and the printed letters. Made and used on the camera's queue.
class TikRecognition : public PrintDistance {
 public:
  virtual std::optional<camera::FeaturePrint> featurePrint(const QImage& frame,
                                                           camera::Orientation orientation) = 0;
  virtual TikTekst::Seen look(const QImage& frame, std::optional<camera::Orientation> only) = 0;
};

// The real one: OpenCV's ORB prints and Tesseract's reading.
std::unique_ptr<TikRecognition> makeVisionRecognition();

}  // namespace vamsu::host
