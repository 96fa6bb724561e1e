#include "platform/camera/TextReader.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vamsu::camera {
namespace {

// A card covers at least this share of the picture.
constexpr double kLeastCard = 0.04;
// ... and fills at least this share of the smallest rectangle around it.
constexpr double kCardFill = 0.6;
// A letter-sized shape inside it: at least this share of the card's
// shorter side high, and at most this share of the card's area.
constexpr double kLetterHeight = 0.12;
constexpr double kLetterArea = 0.15;
constexpr int kLetters = 3;
// At most this many cards of each brightness are read per picture.
constexpr int kCardsRead = 2;

struct Card {
  std::vector<cv::Point> outline;
  double area = 0;
};

// Card-like shapes of one brightness in a black and white picture where
// that brightness is white: outer shapes with letter-sized holes.
std::vector<Card> cardsIn(const cv::Mat& white, double pictureArea) {
  std::vector<std::vector<cv::Point>> outlines;
  std::vector<cv::Vec4i> tree;  // next, previous, first child, parent
  cv::findContours(white, outlines, tree, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  std::vector<Card> cards;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    if (tree[i][3] >= 0) continue;  // a hole, not a shape
    const double area = cv::contourArea(outlines[i]);
    if (area < kLeastCard * pictureArea) continue;
    const cv::RotatedRect around = cv::minAreaRect(outlines[i]);
    if (area < kCardFill * around.size.area()) continue;
    const double shorter = std::min(around.size.width, around.size.height);
    int letters = 0;
    for (int hole = tree[i][2]; hole >= 0; hole = tree[hole][0]) {
      const cv::Rect box = cv::boundingRect(outlines[hole]);
      const double holeArea = cv::contourArea(outlines[hole]);
      if (box.height >= kLetterHeight * shorter && holeArea <= kLetterArea * area) ++letters;
    }
    if (letters >= kLetters) cards.push_back({outlines[i], area});
  }
  std::sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) { return a.area > b.area; });
  if (cards.size() > kCardsRead) cards.resize(kCardsRead);
  return cards;
}

std::string trimmed(const char* text) {
  std::string s(text ? text : "");
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t first = 0;
  while (first < s.size() && blank(static_cast<unsigned char>(s[first]))) ++first;
  return s.substr(first);
}

}  // namespace

void keepVisionOnOneThread() {
  // OpenMP keeps its limit per thread (it is part of each task's data
  // environment), OpenCV its own for the process.
  thread_local bool done = false;
  if (!done) {
    omp_set_max_active_levels(0);
    done = true;
  }
  static std::once_flag once;
  std::call_once(once, [] { cv::setNumThreads(1); });
}

TextReader::TextReader() : engine_(std::make_unique<tesseract::TessBaseAPI>()) {
  keepVisionOnOneThread();
  // Dictionaries are loaded at start only; resolution is stated so that
  // the engine does not guess it (and report its guess) for every card.
  const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "user_defined_dpi",
                                       "debug_file"};
  const std::vector<std::string> values{"0", "0", "300", "/dev/null"};
  ready_ = engine_->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                         false) == 0;
  // Sparse text: each card holds a word or two, not a page.
  if (ready_) engine_->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
}

TextReader::~TextReader() {
  if (engine_) engine_->End();
}

std::vector<TextLine> TextReader::read(const QImage& picture) {
  std::vector<TextLine> lines;
  if (!ready_ || picture.width() < 8 || picture.height() < 8) return lines;
  keepVisionOnOneThread();
  const QImage greyImage = picture.convertToFormat(QImage::Format_Grayscale8);
  const cv::Mat grey(greyImage.height(), greyImage.width(), CV_8UC1,
                     const_cast<uchar*>(greyImage.constBits()),
                     static_cast<std::size_t>(greyImage.bytesPerLine()));
  cv::Mat light;
  cv::threshold(grey, light, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  const double area = static_cast<double>(grey.total());

  for (bool darkCards : {true, false}) {
    const cv::Mat white = darkCards ? cv::Mat(255 - light) : light;
    for (const Card& card : cardsIn(white, area)) {
      // Turn the card level: the smallest turn that makes its rectangle
      // upright, when that is a lean and not a quarter turn.
      cv::RotatedRect around = cv::minAreaRect(card.outline);
      double angle = around.angle;
      cv::Size2f size = around.size;
      while (angle > 45) angle -= 90, std::swap(size.width, size.height);
      while (angle <= -45) angle += 90, std::swap(size.width, size.height);
      if (std::abs(angle) > kMostLean) continue;
      const cv::Size straightSize(std::max(8, static_cast<int>(size.width)),
                                  std::max(8, static_cast<int>(size.height)));
      cv::Mat turn = cv::getRotationMatrix2D(around.center, angle, 1.0);
      turn.at<double>(0, 2) += straightSize.width / 2.0 - around.center.x;
      turn.at<double>(1, 2) += straightSize.height / 2.0 - around.center.y;
      cv::Mat inside(grey.size(), CV_8UC1, cv::Scalar(0));
      cv::drawContours(inside, std::vector<std::vector<cv::Point>>{card.outline}, 0, cv::Scalar(255),
                       cv::FILLED);
      cv::Mat straight, straightInside;
      cv::warpAffine(grey, straight, turn, straightSize, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
      cv::warpAffine(inside, straightInside, turn, straightSize, cv::INTER_NEAREST);
      // Whatever lies around the card takes the card's own grey, so the
      // engine sees one page with letters on it.
      const cv::Scalar ground = cv::mean(straight, straightInside);
      straight.setTo(ground, 255 - straightInside);
      if (darkCards) straight = 255 - straight;

      engine_->SetImage(straight.data, straight.cols, straight.rows, 1, static_cast<int>(straight.step));
      if (engine_->Recognize(nullptr) != 0) continue;
      std::unique_ptr<tesseract::ResultIterator> it(engine_->GetIterator());
      if (!it) continue;
      cv::Mat back;
      cv::invertAffineTransform(turn, back);
      do {
        if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
        TextLine line;
        std::unique_ptr<char[]> whole(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        line.candidates.push_back(trimmed(whole.get()));
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        // The words of a line that holds more than one.
        std::vector<std::string> words;
        for (;;) {
          std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
          words.push_back(trimmed(word.get()));
          if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) break;
          if (!it->Next(tesseract::RIL_WORD)) break;
        }
        if (words.size() > 1) {
          for (const std::string& w : words) {
            if (line.candidates.size() < 3 && !w.empty()) line.candidates.push_back(w);
          }
        }
        const std::vector<cv::Point2f> corners{{float(left), float(top)},
                                               {float(right), float(top)},
                                               {float(left), float(bottom)},
                                               {float(right), float(bottom)}};
        std::vector<cv::Point2f> there;
        cv::transform(corners, there, back);
        const double w = grey.cols, h = grey.rows;
        double x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (const cv::Point2f& p : there) {
          x0 = std::min(x0, double(p.x)), x1 = std::max(x1, double(p.x));
          y0 = std::min(y0, double(p.y)), y1 = std::max(y1, double(p.y));
        }
        x0 = std::clamp(x0, 0.0, w), x1 = std::clamp(x1, 0.0, w);
        y0 = std::clamp(y0, 0.0, h), y1 = std::clamp(y1, 0.0, h);
        line.box = QRectF(x0 / w, 1.0 - y1 / h, (x1 - x0) / w, (y1 - y0) / h);
        lines.push_back(std::move(line));
      } while (it->Next(tesseract::RIL_TEXTLINE));
    }
  }
  return lines;
}

}  // namespace vamsu::camera
