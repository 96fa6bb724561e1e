#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/screens/focusscreen/FocusRunningActions.h"

namespace vamsu::app {

class FocusControl;
class FocusQuietAction;
class FocusRoundButton;
class FocusSlot;
class KitLabel;
class LockBridge;

// Where the landscape page's middle group stands: the clock and the card's
// visual side by side, centred on the safe rectangle by the visual's drawn
// band, kept left of a right limit and inside the rectangle.
struct LandscapeGroup {
  QRectF safe;         // R
  double side = 0;     // g: the visual's square
  double inset = 0;    // a: the visual's side inset
  double gap = 0;      // b: between clock and visual
  double bandTop = 0;  // the visual's drawn band
  double bandGround = 0;
  std::optional<double> rightLimit;

  // The clock (of that size) and the visual's square.
  struct Placed {
    QRectF clock;
    QRectF visual;
  };
  Placed place(QSizeF clock) const;
  // The room the clock may take.
  QSizeF clockRoom() const;

  // The group for a screen of that size, its safe insets, whether trees are
  // on, the visual's top for its square (none without) and whether the card
  // has a main button.
  static LandscapeGroup of(QSizeF screen, QMarginsF insets, bool trees,
                           const std::function<std::optional<double>(QSizeF)>& visualTop, bool hasButton);
  // The clock's font size for a safe rectangle of that height.
  static double clockSize(double safeHeight);
};

// The dark page for a phone-type screen held sideways while a touchpoint
// session of this device runs. There is no phone-type screen here, so the
// page never shows; it is built whole and tested made directly.
class FocusLandscape : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kInMs = 250;
  static constexpr int kOutMs = 800;
  static constexpr int kHideMs = 4000;

  explicit FocusLandscape(QWidget* parent);
  ~FocusLandscape() override;

  // The lock core in use and this device's session.
  static bool running(const FocusControl& store, const LockBridge& lock);
  // `running` on a phone-type screen wider than high: never on this platform.
  static bool shows(const QWidget* context, const FocusControl& store);
  // Would release the stay-awake hold of phone-type screens: none is taken.
  static void release() {}
  // Where the page hands whether the screen should stay awake; nothing
  // listens on this platform.
  static std::function<void(bool)>& stayAwakeHook();

  double controls() const { return shown_; }
  bool open() const { return shownTo_ == 1; }
  FocusRunningActions& actions() { return actions_; }
  const LandscapeGroup& group() const { return group_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void fill();
  void touch();
  void animate(double to, int ms);
  void frame();
  void awake();
  void place();

  FocusRunningActions actions_;
  FocusSlot* visual_;
  KitLabel* clock_;
  KitLabel* sub_;
  QPointer<QWidget> trailing_;
  QPointer<FocusRoundButton> button_;
  LandscapeGroup group_;
  double shown_ = 0, shownFrom_ = 0, shownTo_ = 0;
  int elapsed_ = 0, ms_ = 0;
  TimerId frameTimer_ = 0, hideTimer_ = 0;
  TimerSource* timers_ = nullptr;
  std::optional<bool> awake_;
};

}  // namespace vamsu::app
