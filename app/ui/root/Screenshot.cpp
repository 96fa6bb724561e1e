/*
 * Takes a delayed picture of a widget through a chain of single timer steps, each starting the
 * next. The shared run state travels in the timer callbacks, which keep it alive between steps.
 * The boundary is held weakly, so a widget deleted midway only ends the run without a picture.
 */
#include "app/ui/root/Screenshot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace vamsu::app {
namespace {

using std::chrono::milliseconds;

struct ShotRun {
  QPointer<QWidget> boundary;
  TimerSource* timers;
  std::optional<double> wait;
  double pixelRatio;
  std::function<void(QByteArray)> done;
  int warmups = 0;
  // Seconds passed once the warm-up is over: 14 × 0.25 + 0.4.
  double counted = 3.9;
};

// A frame drawn even when nothing asked for one, so that animations and
// late layouts have settled by the time the picture is taken.
void warmUpFrame(QWidget* boundary) {
  if (boundary) boundary->window()->repaint();
}

void finish(const std::shared_ptr<ShotRun>& run) {
  if (!run->boundary) return;
  run->done(renderPng(run->boundary, run->pixelRatio));
}

void extraWait(const std::shared_ptr<ShotRun>& run) {
  // A wait of 4.2 takes two more frames, counting 3.9, 4.15, 4.4; no wait, or one up to 3.9, takes
  // none.
  if (run->wait && run->counted < *run->wait) {
    run->timers->start(milliseconds(250), [run] {
      warmUpFrame(run->boundary);
      run->counted += 0.25;
      extraWait(run);
    });
    return;
  }
  finish(run);
}

void warmUp(const std::shared_ptr<ShotRun>& run) {
  if (run->warmups < 14) {
    run->timers->start(milliseconds(250), [run] {
      warmUpFrame(run->boundary);
      ++run->warmups;
      warmUp(run);
    });
    return;
  }
  run->timers->start(milliseconds(400), [run] { extraWait(run); });
}

}  // namespace

QByteArray renderPng(QWidget* boundary, double pixelRatio) {
  const QSize logical = boundary->size();
  // Rounded to whole pixels: 375 wide at ratio 1.5 gives 563.
  const QSize pixels(static_cast<int>(std::lround(logical.width() * pixelRatio)),
                     static_cast<int>(std::lround(logical.height() * pixelRatio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // Lets the painter work in logical units while the image holds the scaled pixels.
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    boundary->render(&painter, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

void shoot(QWidget* boundary, TimerSource& timers, std::optional<double> wait, double pixelRatio,
           std::function<void(QByteArray)> done) {
  // `timers` is kept as a bare pointer, so it must outlive the run.
  auto run = std::make_shared<ShotRun>(
      ShotRun{QPointer<QWidget>(boundary), &timers, wait, pixelRatio, std::move(done)});
  warmUp(run);
}

}  // namespace vamsu::app
