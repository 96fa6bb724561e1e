/*
 * Looks for the name in a picture and accepts it only as light print on a darker ground. look cuts
 * out the middle of the frame and lookAt turns it each way asked for, passing the lines read
 * through isName and then lightOnDark. The first line to pass both ends the work, so the order of
 * orientations decides which one is reported.
 */
#include "host/camera/TikTekst.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/TextReader.h"

namespace vamsu::host {

using camera::Orientation;

// A frame of 1280×720 gives a side of 432, cut out from x 424 and y 144.
TikTekst::Seen TikTekst::look(const QImage& frame, std::optional<Orientation> only) {
  const int side = static_cast<int>(std::floor(0.6 * std::min(frame.width(), frame.height())));
  const int x = static_cast<int>(std::floor(frame.width() / 2.0 - side / 2.0));
  const int y = static_cast<int>(std::floor(frame.height() / 2.0 - side / 2.0));
  return lookAt(frame.copy(x, y, side, side), only);
}

TikTekst::Seen TikTekst::lookAt(const QImage& picture, std::optional<Orientation> only) {
  Seen seen;
  std::vector<Orientation> ways;
  if (only) {
    ways.push_back(*only);
  } else {
    ways.assign(camera::kOrientations.begin(), camera::kOrientations.end());
  }
  for (Orientation way : ways) {
    const QImage upright = camera::oriented(picture, way);
    if (upright.isNull()) continue;
    for (const camera::TextLine& line : reader_.read(upright)) {
      std::vector<QString> candidates;
      for (std::size_t i = 0; i < line.candidates.size() && i < 3; ++i) {
        candidates.push_back(QString::fromStdString(line.candidates[i]));
      }
      // The four texts are counted over all orientations together; later lines are still tested
      // for the name.
      if (seen.texts.size() < 4 && !candidates.empty()) seen.texts.push_back(candidates.front());
      for (const QString& candidate : candidates) {
        if (!isName(candidate)) continue;
        if (lightOnDark(upright, line.box)) {
          seen.found = true;
          seen.orientation = way;
          return seen;
        }
        // Dark print on a light ground is not a touchpoint: a screen or a
        // page showing the name.
        seen.darkOnLight = true;
        // The other candidates share this line's box and would get the same answer. Later lines
        // and orientations are still tried, so found can yet become true.
        break;
      }
    }
  }
  return seen;
}

bool TikTekst::isName(const QString& read) {
  QString letters;
  for (QChar c : read.toUpper()) {
    if (c == u'0') c = u'O';
    if (c.isLetter()) letters.append(c);
  }
  // Counted after digits, spaces and signs are dropped: "T1RLU" becomes TRLU and passes, while
  // "STIRLUX" has seven letters and fails.
  if (letters.size() > 6) return false;
  if (letters.contains(u"TIRL") || letters.contains(u"IRLU") || letters.contains(u"TRLU")) return true;
  if (letters.size() < 5) return false;
  for (qsizetype i = 0; i + 5 <= letters.size(); ++i) {
    if (letters[i] == u'T' && letters[i + 2] == u'R' && letters[i + 3] == u'L' && letters[i + 4] == u'U') {
      return true;
    }
  }
  return false;
}

bool TikTekst::lightOnDark(const QImage& picture, const QRectF& box) {
  const int w = picture.width();
  const int h = picture.height();
  if (w < 1 || h < 1) return false;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return false;
  const int x0 = std::max(0, static_cast<int>(box.left() * w));
  const int x1 = std::min(w, static_cast<int>(std::ceil((box.left() + box.width()) * w)));
  // The box is measured from the bottom and image rows from the top, so its upper edge gives the
  // first row: top 0.25 and height 0.25 in 200 rows give rows 100 up to 150.
  const int y0 = std::max(0, static_cast<int>((1.0 - (box.top() + box.height())) * h));
  const int y1 = std::min(h, static_cast<int>(std::ceil((1.0 - box.top()) * h)));
  if (x1 - x0 < 4 || y1 - y0 < 4) return false;

  std::vector<uchar> values;
  values.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y) {
    const uchar* row = grey.constScanLine(y);
    values.insert(values.end(), row + x0, row + x1);
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const int lo = values[n / 10];
  const int hi = values[9 * n / 10];
  if (hi - lo < 24) return false;

  std::vector<uchar> outline;
  for (int x = x0; x < x1; ++x) {
    outline.push_back(grey.constScanLine(y0)[x]);
    outline.push_back(grey.constScanLine(y1 - 1)[x]);
  }
  for (int y = y0; y < y1; ++y) {
    outline.push_back(grey.constScanLine(y)[x0]);
    outline.push_back(grey.constScanLine(y)[x1 - 1]);
  }
  std::sort(outline.begin(), outline.end());
  // With lo 40 and hi 200 the middle is 120: an outline median of 50 means light print, one of 190
  // dark print.
  return (hi + lo) / 2 >= outline[outline.size() / 2];
}

}  // namespace vamsu::host
