/*
 * Reduces a camera frame to a set of ORB corners and measures how far two such sets differ.
 * `featurePrint` crops, turns and shrinks the frame before detection; `printDistance` screens the
 * sizes of both prints, then scales the count from `printInliers`. `encode` and `decode` carry a
 * print to bytes and back. Points and descriptors run in parallel: feature i owns points 2i and
 * 2i+1 and the 32 descriptor bytes from 32i.
 */
#include "platform/camera/FeaturePrint.h"
#include "platform/camera/TextReader.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace vamsu::camera {
namespace {

constexpr quint8 kVersion = 1;
constexpr char kMagic[4] = {'T', 'P', 'R', 'T'};
// The centre half is scaled to at most this many pixels on its longer side:
// a 1280×720 camera then costs what a smaller one does, and the card's
// letters still give corners enough.
constexpr int kLongSide = 480;
constexpr int kFeatures = 300;
constexpr float kRatio = 0.75f;
constexpr double kReprojection = 5.0;  // pixels of the print
constexpr int kRansacIterations = 500;

}  // namespace

QByteArray FeaturePrint::encode() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::SinglePrecision);
  out.writeRawData(kMagic, 4);
  // Magic, version and count take 4 + 1 + 4 = 9 bytes and each feature adds 8 + 32, so 300
  // features make 12009 bytes.
  out << kVersion << static_cast<quint32>(size());
  for (float v : points) out << v;
  out.writeRawData(reinterpret_cast<const char*>(descriptors.data()), static_cast<int>(descriptors.size()));
  return bytes;
}

std::optional<FeaturePrint> FeaturePrint::decode(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setByteOrder(QDataStream::LittleEndian);
  in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  char magic[4];
  if (in.readRawData(magic, 4) != 4 || !std::equal(magic, magic + 4, kMagic)) return std::nullopt;
  quint8 version = 0;
  quint32 count = 0;
  in >> version >> count;
  if (in.status() != QDataStream::Ok || version != kVersion) return std::nullopt;
  // The rest must be exactly the points and descriptors of `count` features.
  const qint64 rest = bytes.size() - 9;
  // Compared before either resize, so a damaged count cannot ask for a huge allocation; the
  // product is 64-bit because a 32-bit one could wrap and match by chance.
  if (rest != static_cast<qint64>(count) * (8 + kDescriptorBytes)) return std::nullopt;
  FeaturePrint print;
  print.points.resize(std::size_t{count} * 2);
  for (float& v : print.points) in >> v;
  print.descriptors.resize(std::size_t{count} * kDescriptorBytes);
  in.readRawData(reinterpret_cast<char*>(print.descriptors.data()), static_cast<int>(print.descriptors.size()));
  if (in.status() != QDataStream::Ok) return std::nullopt;
  for (float v : print.points) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return print;
}

std::optional<FeaturePrint> featurePrint(const QImage& frame, Orientation orientation) {
  if (frame.isNull() || frame.width() < 4 || frame.height() < 4) return std::nullopt;
  keepVisionOnOneThread();
  // For an upright 1280×720 frame this is the 640×360 part at (320, 180), which the scaling below
  // brings to 480×270.
  const QRect half(frame.width() / 4, frame.height() / 4, frame.width() / 2, frame.height() / 2);
  QImage grey = oriented(frame.copy(half), orientation).convertToFormat(QImage::Format_Grayscale8);
  const int longer = std::max(grey.width(), grey.height());
  if (longer > kLongSide) {
    grey = grey.scaled(grey.size() * kLongSide / longer, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // The matrix borrows the pixels of `grey`, which must outlive it. The row stride is passed
  // because QImage pads its rows to four bytes.
  const cv::Mat picture(grey.height(), grey.width(), CV_8UC1, grey.bits(),
                        static_cast<std::size_t>(grey.bytesPerLine()));
  thread_local cv::Ptr<cv::ORB> orb = cv::ORB::create(kFeatures);
  std::vector<cv::KeyPoint> keys;
  cv::Mat descriptors;
  orb->detectAndCompute(picture, cv::noArray(), keys, descriptors);
  FeaturePrint print;
  // A picture without corners is a valid print of size 0, not a failure; `printDistance` has its
  // own case for it.
  if (descriptors.empty()) return print;
  print.points.reserve(keys.size() * 2);
  for (const cv::KeyPoint& key : keys) {
    print.points.push_back(key.pt.x);
    print.points.push_back(key.pt.y);
  }
  print.descriptors.assign(descriptors.datastart, descriptors.dataend);
  return print;
}

FeaturePrint turned(const FeaturePrint& up, Orientation orientation) {
  FeaturePrint print = up;
  for (std::size_t i = 0; i + 1 < print.points.size(); i += 2) {
    const float x = up.points[i], y = up.points[i + 1];
    switch (orientation) {
      case Orientation::up:
        break;
      case Orientation::right:
        // With y pointing down, a quarter turn clockwise takes (10, 4) to (-4, 10). Coordinates
        // may become negative, which the matching allows.
        print.points[i] = -y, print.points[i + 1] = x;
        break;
      case Orientation::down:
        print.points[i] = -x, print.points[i + 1] = -y;
        break;
      case Orientation::left:
        print.points[i] = y, print.points[i + 1] = -x;
        break;
    }
  }
  return print;
}

int printInliers(const FeaturePrint& a, const FeaturePrint& b) {
  if (a.size() < 4 || b.size() < 4) return 0;
  const auto matrix = [](const FeaturePrint& p) {
    return cv::Mat(static_cast<int>(p.size()), FeaturePrint::kDescriptorBytes, CV_8UC1,
                   const_cast<std::uint8_t*>(p.descriptors.data()));
  };
  std::vector<std::vector<cv::DMatch>> pairs;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(matrix(a), matrix(b), pairs, 2);
  std::vector<cv::Point2f> from, to;
  for (const auto& pair : pairs) {
    // A feature whose two best candidates are nearly alike is ambiguous and left out: distances 29
    // and 40 pass, 30 and 40 do not.
    if (pair.size() < 2 || pair[0].distance >= kRatio * pair[1].distance) continue;
    from.emplace_back(a.points[2 * pair[0].queryIdx], a.points[2 * pair[0].queryIdx + 1]);
    to.emplace_back(b.points[2 * pair[0].trainIdx], b.points[2 * pair[0].trainIdx + 1]);
  }
  // A homography has eight degrees of freedom and each pair fixes two, so fewer than four pairs
  // determine none.
  if (from.size() < 4) return 0;
  std::vector<unsigned char> fits;
  const cv::Mat transform = cv::findHomography(from, to, cv::RANSAC, kReprojection, fits, kRansacIterations);
  return transform.empty() ? 0 : static_cast<int>(std::count(fits.begin(), fits.end(), 1));
}

float printDistance(const FeaturePrint& a, const FeaturePrint& b) {
  const int na = static_cast<int>(a.size());
  const int nb = static_cast<int>(b.size());
  // `printInliers` reads 32 bytes per feature straight from the descriptor array, so a print whose
  // arrays disagree must stop here.
  if (a.descriptors.size() != a.size() * FeaturePrint::kDescriptorBytes ||
      b.descriptors.size() != b.size() * FeaturePrint::kDescriptorBytes) {
    return std::numeric_limits<float>::max();
  }
  if (a == b) return 0.0f;
  if (na < kFewFeatures || nb < kFewFeatures) {
    if (na >= kFewFeatures || nb >= kFewFeatures) return 1.0f;
    // Prints of 11 and 3 features are 8 / 50 = 0.16 apart.
    return static_cast<float>(std::abs(na - nb)) / static_cast<float>(kFullMatch);
  }
  int inliers = 0;
  try {
    inliers = printInliers(a, b);
  } catch (const cv::Exception&) {
    return std::numeric_limits<float>::max();
  }
  // Both sizes are at least kFewFeatures here, so the divisor is never 0. Prints of 200 and 30
  // features with 18 inliers give 1 - 18/30 = 0.4.
  const int full = std::min({na, nb, kFullMatch});
  return 1.0f - static_cast<float>(std::min(inliers, full)) / static_cast<float>(full);
}

}  // namespace vamsu::camera
