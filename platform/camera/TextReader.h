#pragma once

#include <QImage>
#include <QRectF>

#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace vamsu::camera {

// One line of text read in a picture.
struct TextLine {
  // Best first: the line as read, then its words, three at most.
  std::vector<std::string> candidates;
  // Where the line stands, as a fraction of the picture's width and height,
  // measured from the bottom left corner.
  QRectF box;
};

// Reads printed text on cards in a picture, with Tesseract 5's LSTM engine
// (English, dictionaries off, so a name is read as printed, not as the
// nearest word). Tesseract reads dark letters on a light ground and gives
// up on small text set in a large busy picture, so each card-like patch of
// the picture (a dark or light shape that holds three letter-sized shapes
// of the other brightness) is cut out, straightened when it leans by up to
// kMostLean degrees, made dark on light, and read on its own. Text that
// leans further, or stands on its side, is not read: the caller turns the
// picture for that.
//
// One engine, to be used from one thread at a time.
class TextReader {
 public:
  static constexpr double kMostLean = 25.0;

  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // False when the engine or its English model could not be loaded; it then
  // reads nothing.
  bool ready() const { return ready_; }

  std::vector<TextLine> read(const QImage& picture);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> engine_;
  bool ready_ = false;
};

// The vision libraries work on the calling thread only. Tesseract's LSTM
// otherwise opens an OpenMP team of four for every step of every line, and
// on a busy machine those teams spin against each other for seconds. Called
// on every thread that reads or prints.
void keepVisionOnOneThread();

}  // namespace vamsu::camera
