#pragma once

#include <QString>

#include <functional>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/theme/SystemType.h"

namespace vamsu::app {

// A wheel picker: items of a fixed extent turned by dragging or the mouse
// wheel, snapping to whole items, optionally looping. The middle row is the
// selection; rows away from it are drawn at half opacity. Drawn at the
// page's zoom, so a drag of one drawn row turns it one item. It is the one
// wheel of the app: the time wheel's columns and the goal wheel.
class KitWheel : public KitWidget {
  Q_OBJECT

 public:
  struct Spec {
    int count = 0;
    bool loop = false;
    double extent = 40;    // logical height of one item at text scale 1
    int visibleRows = 5;
    double width = 60;     // logical width of the column
    std::function<QString(int index)> text;
    std::function<TextStyle(const QWidget*)> style;
    Qt::Alignment align = Qt::AlignRight;
    // Rows fade out towards the top and bottom edges.
    bool fade = true;
  };

  KitWheel(Spec spec, int start, QWidget* parent = nullptr);
  ~KitWheel() override;

  // The selected item; on a looping wheel it may run past the ends
  // (`index` wraps it).
  int selected() const { return selected_; }
  int index(int item) const;
  double position() const { return position_; }
  bool gliding() const { return glide_.running(); }
  bool dragging() const { return dragging_; }

  // Runs on every change of the selected item, during a drag or a glide.
  void onSelected(std::function<void(int item)> f) { onSelected_ = std::move(f); }
  // Runs when the user's scroll came to rest on a whole item.
  void onScrollEnd(std::function<void()> f) { onScrollEnd_ = std::move(f); }

  // Glides to an item over `ms` on the ease-out cubic; `done` runs at the
  // end, or when the glide is replaced.
  void glideTo(int item, int ms, std::function<void()> done = {});
  void jumpTo(int item);
  // New items; the position stays where it is, within the new count.
  void setItems(int count, std::function<QString(int index)> text);
  // The logical width of the column (the time wheel measures its digits).
  void setColumnWidth(double width);

  // The style its rows are drawn in, and the height of one row as drawn:
  // the item's extent, as much taller as the text scale makes its text, so
  // the rows never lie over each other.
  TextStyle rowStyle() const;
  double rowHeight() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void themeChanged() override;

 private:
  void setPosition(double position);
  double clampPosition(double position) const;
  void settle();
  void glideFrame();
  void stopGlide();

  Spec spec_;
  double position_;
  int selected_;
  bool dragging_ = false;
  bool userScroll_ = false;
  double dragStartY_ = 0;
  double dragStartPosition_ = 0;
  double glideFrom_ = 0;
  double glideTo_ = 0;
  std::function<void()> glideDone_;
  // The glide's course on the injected clock.
  ClockRun glide_;
  std::function<void(int)> onSelected_;
  std::function<void()> onScrollEnd_;
};

}  // namespace vamsu::app
