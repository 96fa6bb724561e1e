#pragma once

#include <QImage>
#include <QPointer>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// A frosted pill: what lies under it is blurred (σ 20) and veiled with the
// surface colour, with a soft shadow. Qt Widgets has no backdrop filter, so
// the pill renders the part of its backdrop widget under it into an image
// and blurs that when it paints.
class Capsule : public KitWidget {
  Q_OBJECT

 public:
  static constexpr double kSigma = 20;

  Capsule(QWidget* backdrop, QWidget* parent = nullptr);

  void setBackdrop(QWidget* backdrop);
  // The backdrop as last painted under the pill, blurred.
  const QImage& frosted() const { return frosted_; }

  // A Gaussian-like blur of `image` with deviation `sigma` (three box
  // passes on a reduced copy, scaled back to the image's size).
  static QImage blur(const QImage& image, double sigma);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> backdrop_;
  QImage frosted_;
};

}  // namespace vamsu::app
