#pragma once

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// A filled circle of a diameter in a palette colour, with a 1-pixel border
// when one is given.
class Dot : public KitWidget {
  Q_OBJECT

 public:
  Dot(KitColor color, double diameter, QWidget* parent = nullptr, KitColor border = {});

  // The colour of time spent on no course; bordered in `textSoft` in the
  // light look (a background brighter than half), so it shows on the page.
  static Dot* general(double diameter, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KitColor color_;
  double diameter_;
  KitColor border_;
  bool general_ = false;
};

}  // namespace vamsu::app
