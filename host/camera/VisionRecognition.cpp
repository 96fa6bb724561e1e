#include "host/camera/TikRecognition.h"
#include "platform/camera/TextReader.h"

namespace vamsu::host {
namespace {

class VisionRecognition final : public TikRecognition {
 public:
  VisionRecognition() : tekst_(reader_) {}

  std::optional<camera::FeaturePrint> featurePrint(const QImage& frame,
                                                   camera::Orientation orientation) override {
    return camera::featurePrint(frame, orientation);
  }
  float distance(const camera::FeaturePrint& from, const camera::FeaturePrint& to) override {
    return camera::printDistance(from, to);
  }
  TikTekst::Seen look(const QImage& frame, std::optional<camera::Orientation> only) override {
    return tekst_.look(frame, only);
  }

 private:
  camera::TextReader reader_;
  TikTekst tekst_;
};

}  // namespace

std::unique_ptr<TikRecognition> makeVisionRecognition() { return std::make_unique<VisionRecognition>(); }

}  // namespace vamsu::host
