#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/kit/TikMoment.h"

class QWidget;

namespace vamsu::app {
class FocusControl;
}  // namespace vamsu::app

namespace vamsu::app::touch {

// The one touch moment of the process: it pushes the touch-moment page and
// hands it the tap to show, keeps a touch from showing twice, remembers the
// action chosen on the choice card while the camera checks the touchpoint,
// and carries the lock actions of the app's own buttons. Installed once as
// the kit's `TikMoment` and the focus parts' `FocusTouch`.
class TikControl : public QObject, public TikMoment, public FocusTouch {
  Q_OBJECT

 public:
  static TikControl& the();
  // Installs the one instance behind both interfaces.
  static void install();

  // -- TikMoment --
  void stop(QWidget* context) override;
  void show(QWidget* context, const ZuveziTap& tap, bool instant) override;
  std::optional<Moment> lastMealEnd() const override { return tableShownAt_; }

  // -- FocusTouch --
  void tikInApp(QWidget* context) override;
  void tapInWithoutTag(QWidget* context) override;
  void tapOut(QWidget* context) override;
  void show(QWidget* context, const ZuveziTap& tap) override { show(context, tap, false); }
  void emergency(QWidget* context, std::function<void(std::optional<ZuveziTap>)> done) override;
  void steps(QWidget* context) override;
  void askStop(QWidget* context, std::function<void(bool stop)> answer) override;

  // Shows `tap` on the navigator: an open page follows it, else a new page
  // is pushed (without its entrance when `instant`).
  void showOn(RootNavigator* navigator, const ZuveziTap& tap, bool instant);
  // The page is there and not closing.
  bool isOpen() const;
  Route* route() const { return route_; }

  // The touch the page shows; the page follows `tapChanged`.
  const std::optional<ZuveziTap>& tap() const { return tap_; }
  // Sets the shown touch (the page's own made-up touches).
  void setTap(const ZuveziTap& tap);

  // The session handed to the next page, taken once.
  std::optional<FocusSession> takeShownSession() { return std::exchange(shownSession_, std::nullopt); }
  void setTableShownAt(Moment at) { tableShownAt_ = at; }

  // Runs `callback` now when the app can be seen, else at its next resume;
  // answers what cancels a wait.
  static std::function<void()> whenVisible(std::function<void()> callback);

  // The choice card's action with a camera touch: a break of `minutes`, or
  // touching out without; `label` says on the camera what touching does.
  void scanFor(QWidget* context, const QString& label, std::optional<int> minutes);

  // Routes a touch the lock core reported (the listener's `_handle`).
  void handle(QWidget* context, const ZuveziTap& tap, const std::function<void()>& toFocus);

  // The touch that launched the app, once its first page is there: taken
  // once; the set-up steps for "instellen", else the focus page and, but
  // for "uit", the moment at once.
  void launch(QWidget* context, const ZuveziTap& tap);

  // What opens the touch-in from the app (touching without a touchpoint);
  // its screens install it, and without it nothing opens.
  static void setTikInAppOpener(std::function<void(QWidget* context)> opener);
  // What pushes the lock's set-up steps after a touch that asked for them
  // (they lock a waiting session once they can); done when they close.
  // Its screens install it; without it no steps open.
  static void setStepsOpener(std::function<Future<Done>(QWidget* context)> opener);

  // Forgets the choice and the pages (a new run in tests).
  void reset();

 signals:
  void tapChanged();

 private:
  TikControl() = default;
  bool hasChosen(Moment now) const;
  std::optional<std::optional<int>> takeChosen(Moment now);
  void carryOut(QWidget* context, const ZuveziTap& tap, std::optional<int> minutes);

  std::optional<ZuveziTap> tap_;
  QPointer<Route> route_;
  bool stepsOpen_ = false;
  std::optional<std::optional<int>> chosen_;
  std::optional<Moment> chosenAt_;
  std::optional<FocusSession> shownSession_;
  std::optional<Moment> tableShownAt_;
};

// A made-up touch for an action taken in the app: now, the outcome, turn and
// limit 0, nothing lost and no device.
ZuveziTap madeUpTap(std::int64_t nowMillis, const QString& outcome, int minutes = 0,
                    const std::optional<QString>& course = std::nullopt, bool locked = false);

// Tells the lock core, once the moment of `tap` has been drawn in sight,
// that the touch was seen.
void uncoverAfterFrame(QWidget* context, const ZuveziTap& tap);

}  // namespace vamsu::app::touch
