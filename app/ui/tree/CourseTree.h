#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "app/data/tree/FirstMinute.h"
#include "app/data/tree/TreeState.h"
#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/scene/Look.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

class QImage;

namespace vamsu {
class Clock;
}

namespace vamsu::app {
struct AppColors;
}

namespace vamsu::app::tree {

class TreePainter;
class TreeTransition;

// The one view of a course tree on screen: it draws the tree of `code` in
// `state` in a square box, animates from one state to the next (a look
// blend, or the growth film of a new plot), replays the first focus minute
// and hands it over to growth, sways in the shared wind while it animates,
// and at rest lets an old tree follow the sky once a minute.
//
// Transitions run on the injected clock and timers; the wind ticker and the
// sky check only while the view can be seen and not under the test marker.
class CourseTree : public QWidget {
  Q_OBJECT

 public:
  struct Config {
    QString code;
    TreeState state;
    KitColor color;
    double size = 100;
    double reveal = 1;  // painter's grow with animations on, a fade-in without
    bool animate = false;
    bool wind = false;  // sway on the one wind clock of the run
    bool dim = false;
    bool ground = false;
    double fit = 1;
    double haze = 0;  // pulls the colours toward the background (back rows)
    std::optional<FirstMinute> firstMinute;
  };

  explicit CourseTree(Config config, QWidget* parent = nullptr);
  ~CourseTree() override;

  const Config& config() const { return config_; }
  // The caller's new values: the view moves to them as the Parts of a
  // transition say (a change of `code` starts afresh).
  void setConfig(Config next);
  // An opacity the caller lays over the view (the forest fades the trees
  // that are not picked).
  void setOpacity(double opacity);
  double opacity() const { return opacity_; }
  // The clock and timers to run on, instead of the store's.
  void useTime(Clock& clock, TimerSource& timers);

  // ---- Statics ----
  // The growth film's length of a state; 0 for an empty plot.
  static int growMs(const TreeState& state);
  // One frame of the tree on a transparent square of round(size) pixels,
  // as PNG bytes; no residents and no sky.
  static QByteArray png(const QColor& color, const AppColors& palette, const QString& code, const TreeState& state,
                        double size = 252);
  // The painter of that frame.
  static TreePainter pngPainter(const QColor& color, const AppColors& palette, const QString& code,
                                const TreeState& state);
  static QImage image(const QColor& color, const AppColors& palette, const QString& code, const TreeState& state,
                      double size = 252);
  static double heightOf(const QString& code, const TreeState& state, double size, double fit = 1);
  static double halfWidthOf(const QString& code, const TreeState& state, double size);

  static double firstMinuteStage(bool still, double seconds) { return tree::firstMinuteStage(still, seconds); }
  static double firstMinuteFall(double stage) { return tree::firstMinuteFall(stage); }
  // The film progress the first minute of the tree of `code` shows.
  static double firstMinuteReveal(const QString& code, const TreeState& after, bool still, double seconds) {
    return firstReveal(TreeShape::of(code), after, tree::firstMinuteStage(still, seconds));
  }
  static double firstReveal(const TreeShape& shape, const TreeState& after, double stage) {
    return tree::firstReveal(shape, after, stage);
  }

  // ---- What the view is doing ----
  bool ticking() const { return ticker_ != 0; }
  bool skyChecking() const { return skyTimer_ != 0; }
  bool transitioning() const;
  bool sprouting() const { return sprouting_; }
  // The length in ms of the transition's run under way, and of its whole
  // duration.
  int runMs() const;
  int durationMs() const;
  double mix() const;
  bool reversing() const;
  std::optional<TreeState> target() const { return target_; }
  std::optional<double> tickFrom() const { return tickFrom_; }
  double clockSeconds() const { return clock_; }
  // The tree state drawn now (the transition's target while one runs).
  TreeState shownState() const { return target_.value_or(config_.state); }
  // The painter this frame would use.
  TreePainter painter() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool animationsOff() const;
  void sync();
  void rest();
  void changed(const TreeState& old);
  void start(const TreeState& old, const TreeState& next);
  void run(int ms);
  void settled(bool completed);
  double shownFresh(double x) const;
  void noteFirst();
  double firstSeconds() const;
  void tick();
  void skyCheck();
  void armSky();
  void setVisibleRun(bool visible);
  Clock& clock() const;
  TimerSource& timers() const;

  Config config_;
  Clock* clockOverride_ = nullptr;
  TimerSource* timersOverride_ = nullptr;
  TimerSource* timersUsed_ = nullptr;

  double clock_ = 0;
  int ticker_ = 0;  // frame listener id
  std::int64_t tickerStart_ = 0;
  bool wantTicker_ = false;
  std::unique_ptr<TreeTransition> controller_;
  std::optional<Look> fromLook_;
  std::optional<TreeState> target_;
  std::optional<TreeState> origin_;
  bool starting_ = false;
  bool sprouting_ = false;
  std::optional<double> tickFrom_;
  double tickAt_ = 0;
  std::optional<FirstMinute> seenFirst_;
  bool firstSeen_ = false;
  double firstBase_ = 0;
  double firstAt_ = 0;
  std::optional<double> sproutStage_;
  TimerId skyTimer_ = 0;
  bool wantSky_ = false;
  int skyTick_ = 0;
  std::optional<std::pair<bool, int>> sky_;
  std::optional<double> flyFrom_;
  bool shown_ = false;
  double opacity_ = 1;
  // Waited once for the shape to come from the background; a failed build
  // is then done on first use.
  bool shapeAsked_ = false;
};

}  // namespace vamsu::app::tree
