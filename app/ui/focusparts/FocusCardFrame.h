#pragma once

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/kit/KitWidget.h"

class QScrollArea;

namespace vamsu::app {

class KitLabel;

// The full-height frame of the focus card: it places ready-made pieces
// (title-row action, visual, clock, subtitle, course pills or a free body,
// main button, a picker) by `FocusCardLayout`. A dark card *hushes* after
// 6 s without a touch: everything but the tree and the clock fades over
// 800 ms while those two glide to the middle; any press wakes it in 250 ms,
// and the first press on a hushed card only wakes it. Laid out at the
// page's zoom; the visual is given an overhang around its area, so the
// gliding tree is not cut at the card.
class FocusCardFrame : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kRestMs = 6000;
  static constexpr int kHushMs = 800;
  static constexpr int kWakeMs = 250;
  static constexpr int kPickMs = 200;
  // Logical room the visual may draw in around its area.
  static constexpr double kOverhang = 40;
  // Logical room kept between the main button and the tab bar.
  static constexpr double kClearOfBar = 8;

  explicit FocusCardFrame(QWidget* parent = nullptr);
  ~FocusCardFrame() override;

  // Pieces become children of the frame's scrolling area; none removes one.
  void setTrailing(QWidget* piece);
  void setVisual(QWidget* piece);
  void setClock(QWidget* piece);
  void setSub(const std::optional<QString>& text);
  void setPills(QWidget* piece);
  void setBody(QWidget* piece);
  // The main button, placed centred in its row; it is made for
  // `cardLayout().buttonSize`.
  void setButton(QWidget* piece);
  void setPicker(QWidget* picker);
  void setPicking(bool picking);
  void setOnAway(std::function<void()> onAway) { onAway_ = std::move(onAway); }
  void setDark(bool dark);
  // Where the tree's top lies in a visual area of that size.
  void setVisualTop(std::function<std::optional<double>(QSizeF)> visualTop);
  // Reads again whether the card may hush (accessible navigation, reduced
  // motion, the test marker); the makers call it on every rebuild.
  void refresh();

  const FocusCardLayout& cardLayout() const { return layout_; }
  double hushValue() const { return hush_.value(); }
  double pickValue() const { return pick_.value(); }
  // Hushing, or hushed.
  bool hushed() const { return hush_.target() == 1; }
  QWidget* area() const { return area_; }
  QWidget* picker() const { return picker_; }
  QWidget* clock() const { return clock_; }
  QWidget* button() const { return button_; }
  // Whether something lies over the card (a sheet, a dialog, a page):
  // the sheet layer installs the test of its own routes; by default a
  // modal window or an open popup.
  static std::function<bool(const QWidget*)>& coveredHook();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;

 private:
  void adopt(QPointer<QWidget>& slot, QWidget* piece);
  void place();
  // Scrolls the card, while the user has not, so that its main button
  // stands clear of the tab bar.
  void keepButtonInView();
  void rest();
  void fall();
  void wake();
  void hushTo(double target, int ms);
  void stopTimer(TimerId& id);
  static QString focusTitle();

  QScrollArea* scroll_;
  QWidget* area_;
  KitLabel* title_;
  KitLabel* sub_;
  QWidget* catcher_;
  QPointer<QWidget> trailing_, visual_, clock_, pills_, body_, button_, picker_;
  std::optional<QString> subText_;
  bool picking_ = false;
  bool dark_ = false;
  bool hushes_ = false;
  // The user scrolled the card: the view is theirs.
  bool viewTaken_ = false;
  std::function<void()> onAway_;
  std::function<std::optional<double>(QSizeF)> visualTop_;
  FocusCardLayout layout_;

  TimerSource* timers_ = nullptr;
  TimerId restTimer_ = 0;
  // The dark card's hush and the wheel drawer, on the injected clock.
  KitAnimation hush_;
  KitAnimation pick_;
};

}  // namespace vamsu::app
