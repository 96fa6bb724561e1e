#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/routines/RoutineLock.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

class QGraphicsOpacityEffect;

namespace vamsu::app {
class FocusCardFrame;
class FocusFrame;
class FocusChoice;
class FocusControl;
class FocusLengths;
class KitLabel;
class LockBridge;
class StudyFigures;
}  // namespace vamsu::app

namespace vamsu::app::touch {

class MomentView;

// The moment's runs (the reveal, the count-up, the shake, the pulse) and
// its fades are `ClockRun`s: each frame stands where the clock says.
using MomentRun = ClockRun;

// The full-window touch moment: it answers the touch the touch moment holds
// with a short moment (touch-in, lock, break, still locked, stopped, the
// choice, the question before a stop), then returns to the running timer
// or closes by itself. A newer touch replaces the shown one in place.
// Always dark.
class TikScreen : public KitWidget {
  Q_OBJECT

 public:
  enum class Mode { intro, timer, rest, wait, locked, done, choose, routine };
  static constexpr int kFadeInMs = 220;
  static constexpr int kFadeOutMs = 280;

  TikScreen(QWidget* parent, bool instant);
  ~TikScreen() override;

  Mode mode() const { return mode_; }
  Mode shownMode() const { return shown_; }
  bool closing() const { return closing_; }
  bool busy() const { return busy_; }
  bool wheelOpen() const { return wheelOpen_; }
  int breakLength() const { return breakMinutes_; }
  const std::optional<ZuveziTap>& current() const { return tap_; }
  // The card layout (narrow, the lock core in use), else the page layout.
  bool cardLayout() const;

  // -- the actions of the moment --
  void stopPressed(bool force);
  void keepGoing();
  void closeAndKeepGoing();
  void lockPressed();
  void emergencyPressed();
  void takeBreak(int minutes);
  void chooseTapOut();
  void openWheel();
  void wheelCancel();
  void wheelDone();
  // The inline wheel moved.
  void setBreakLength(int minutes);
  // The entrance's or the way out's opacity now.
  double fadeValue() const;
  // Closes when the page is the top route; once.
  void closeNow();

  // What the views read.
  struct Look;
  double drawValue() const;
  double reveal() const;
  double titleFade() const;
  double ringFill() const;
  double shake() const;
  double pulse() const;
  int countUp() const;
  std::optional<FocusSession> session() const;
  const std::optional<FocusSession>& held() const { return held_; }
  bool mine() const { return mine_; }
  const std::optional<RoutineLock>& routineLock() const { return routineLock_; }
  bool flash() const { return flash_; }
  const std::optional<QString>& flashText() const { return flashText_; }
  int breakStarted() const { return breakStarted_; }
  int treeMs() const;
  bool treeGrows() const { return treeMs() > 0; }
  std::optional<QString> treeText() const;
  // The course shown: the session's (else the held one's), else the one the
  // tap names, else the default focus course.
  std::optional<Course> courseOf(const std::optional<FocusSession>& session) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;

 private:
  void onTap();
  void go(Mode mode);
  void keepRunning();
  void then(MomentRun* run, int ms, std::function<void()> step, std::function<void()> ready = {},
            std::function<std::optional<int>()> waitFor = {});
  void startStep(int generation, MomentRun* run, int ms, std::function<void()> step, std::function<void()> ready,
                 std::function<std::optional<int>()> waitFor);
  void cancelStep();
  void arm(int ms, std::function<void()> step);
  void rebuild();
  void show(const QString& outcome, std::optional<QString> course = std::nullopt, bool locked = false,
            int minutes = 0);
  void scan(std::optional<int> minutes);
  bool settles() const;
  void fade(double from, double to, int ms, std::function<void()> done);
  void fadeFrame();
  int lastPartMinutes() const;

  FocusControl* store_ = nullptr;
  const LockBridge* lock_ = nullptr;
  const FocusChoice* choice_ = nullptr;
  const FocusLengths* lengths_ = nullptr;
  const StudyFigures* figures_ = nullptr;
  std::optional<ZuveziTap> tap_;
  Mode mode_ = Mode::timer;
  Mode shown_ = Mode::timer;
  bool busy_ = false;
  bool closing_ = false;
  bool flash_ = false;
  std::optional<QString> flashText_;
  bool wheelOpen_ = false;
  int breakMinutes_ = 10;
  int breakStarted_ = 0;
  bool choiceFirst_ = false;
  std::optional<RoutineLock> routineLock_;
  bool mine_ = false;
  std::optional<std::int64_t> touchInAt_;
  std::int64_t takenAt_ = 0;
  std::optional<FocusSession> held_;
  int generation_ = 0;
  std::function<void()> pendingWait_;
  TimerSource* timers_ = nullptr;
  TimerId stepTimer_ = 0, ticker_ = 0, graceTimer_ = 0;
  bool settleQueued_ = false, emptyQueued_ = false;
  std::unique_ptr<MomentRun> draw_, count_, shake_, pulse_;
  // The length of the touch-in's reveal: the tree's film, else 2400 ms.
  int drawMs_ = 2400;
  QGraphicsOpacityEffect* fadeEffect_ = nullptr;
  std::unique_ptr<MomentRun> fade_;
  double fadeFrom_ = 1, fadeTo_ = 1;
  std::function<void()> fadeDone_;
  MomentView* view_ = nullptr;
  std::shared_ptr<std::function<void()>> tickArm_;
};

}  // namespace vamsu::app::touch
