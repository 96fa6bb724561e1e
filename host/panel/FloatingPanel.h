#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace vamsu::host {

class FloatingFocus;

// The small always-on-top card with the focus clock: frameless, on every
// desktop, shown without taking the focus from the window the user works
// in. It is dragged by its background; a double click opens the main window.
class FloatingPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 248, kHeight = 84;
  static constexpr int kMargin = 24;

  explicit FloatingPanel(FloatingFocus& model);

  // Where the first panel goes: the top-right corner of the screen's
  // available area, kMargin clear of both edges.
  static QPoint firstPlace(const QRect& available);

  // The parts a click can hit, in the card's coordinates.
  static QRect buttonRect();
  static QRect closeRect();

  bool hovering() const { return hover_; }

 signals:
  // The card moved while on screen.
  void moved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hasButton() const;

  FloatingFocus& model_;
  bool hover_ = false;
  bool dragging_ = false;
  QPoint grab_;
};

}  // namespace vamsu::host
