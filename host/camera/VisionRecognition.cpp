#include <QHash>

#include <map>
#include <tuple>

#include "host/camera/TikRecognition.h"
#include "platform/camera/TextReader.h"

namespace vamsu::host {
namespace {

// OpenCV's ORB prints and Tesseract's reading. A search step asks for a
// frame's print in four orientations and compares each with every print of
// the pairing; ORB's features turn with the picture, so the frame is
// printed once and turned, and each comparison is made once: the turned
// prints share their descriptors and keep their distances.
class VisionRecognition final : public TikRecognition {
 public:
  VisionRecognition() : tekst_(reader_) {}

  std::optional<camera::FeaturePrint> featurePrint(const QImage& frame,
                                                   camera::Orientation orientation) override {
    if (!printed_ || frame.cacheKey() != printedKey_) {
      printed_ = true;
      printedKey_ = frame.cacheKey();
      upright_ = camera::featurePrint(frame, camera::Orientation::up);
    }
    if (!upright_) return std::nullopt;
    return camera::turned(*upright_, orientation);
  }

  float distance(const camera::FeaturePrint& from, const camera::FeaturePrint& to) override {
    const Key key{fingerprint(from), fingerprint(to)};
    if (const auto it = distances_.find(key); it != distances_.end()) return it->second;
    if (distances_.size() >= kKept) distances_.clear();
    const float d = camera::printDistance(from, to);
    distances_.emplace(key, d);
    return d;
  }

  TikTekst::Seen look(const QImage& frame, std::optional<camera::Orientation> only) override {
    return tekst_.look(frame, only);
  }

 private:
  // A print's descriptors, which turning leaves as they are.
  using Fingerprint = std::pair<std::size_t, std::size_t>;
  using Key = std::pair<Fingerprint, Fingerprint>;
  static constexpr std::size_t kKept = 512;

  static Fingerprint fingerprint(const camera::FeaturePrint& print) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(print.descriptors.data()),
                               static_cast<qsizetype>(print.descriptors.size()));
    return {print.size(), qHash(bytes, 0)};
  }

  camera::TextReader reader_;
  TikTekst tekst_;
  bool printed_ = false;
  qint64 printedKey_ = 0;
  std::optional<camera::FeaturePrint> upright_;
  std::map<Key, float> distances_;
};

}  // namespace

std::unique_ptr<TikRecognition> makeVisionRecognition() { return std::make_unique<VisionRecognition>(); }

}  // namespace vamsu::host
