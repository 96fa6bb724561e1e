/*
 * Draws one course tree and moves it between states. setConfig() compares new values with old ones
 * and either starts a transition, redirects the one under way or drops it; settled() then starts
 * another if the configured state has moved on meanwhile. sync() decides whether a frame ticker or
 * a sky check is wanted, and setVisibleRun() starts or stops them as the view shows and hides.
 * painter() gathers the shared state into the parameters for one frame, with clock_ as the time in
 * seconds that the ticker advances.
 */
#include "app/ui/tree/CourseTree.h"

#include <QBuffer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Sky.h"
#include "app/data/tree/shape/GrowthFilm.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/SkyTime.h"
#include "app/ui/tree/TreeMotion.h"
#include "app/ui/tree/TreePainter.h"
#include "platform/time/Clock.h"

namespace vamsu::app::tree {

namespace {

constexpr double kOwlAge = 0.7222222222222222;  // 13/18: the owl moves in
constexpr auto kSkyEvery = std::chrono::seconds(60);

// The one wind clock of the run: every swaying tree reads the same running
// time, so they sway in step. Started by the first tree in the wind, never
// stopped; one per clock, so trees on an injected clock read that clock.
std::optional<std::int64_t>& windStart(const Clock& clock) {
  static std::map<const Clock*, std::optional<std::int64_t>> starts;
  return starts[&clock];
}

// Only fresh moved, and by at most 0.05.
bool tickOnly(const TreeState& a, const TreeState& b) {
  // All but fresh must match exactly: fresh going from 0.40 to 0.44 passes, from 0.40 to 0.50 does
  // not.
  return a.growth == b.growth && a.age == b.age && a.weeksMet == b.weeksMet && a.weekMet == b.weekMet &&
         a.emptyPlot() == b.emptyPlot() && std::abs(a.fresh - b.fresh) <= 0.05;
}

// The UI engine's standard ease-out: the cubic timing curve through (0, 0)
// and (0.58, 1), y at x = t.
double fadeIn(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const auto bezier = [](double a, double b, double u) {
    return 3 * a * (1 - u) * (1 - u) * u + 3 * b * (1 - u) * u * u + u * u * u;
  };
  double lo = 0, hi = 1;
  // x rises with u, so halving the interval finds the u where x is t; 40 halvings narrow it to
  // about 1e-12. For t = 0.5 the curve gives about 0.68.
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (bezier(0.0, 0.58, mid) < t ? lo : hi) = mid;
  }
  return bezier(0.0, 1.0, (lo + hi) / 2);
}

}  // namespace

// ---- Statics ---------------------------------------------------------------

int CourseTree::growMs(const TreeState& state) {
  if (state.emptyPlot()) return 0;
  // Seconds to whole milliseconds, so 2.5 becomes 2500.
  return static_cast<int>(std::lround(1000 * LifePlan::durationOf(shown(state.growth), state.age)));
}

TreePainter CourseTree::pngPainter(const QColor& color, const AppColors& palette, const QString& code,
                                   const TreeState& state) {
  TreePainter::Params p;
  p.shape = &TreeShape::of(code);
  p.state = state;
  // The clock stands at 0 and the tree is fully grown, with no blend or first minute set, so the
  // frame does not depend on any view or running time.
  p.clock = 0;
  p.grow = 1;
  p.fit = 1;
  p.ground = false;
  p.lockScreen = true;
  p.colourWith(palette, color);
  return TreePainter(std::move(p));
}

QImage CourseTree::image(const QColor& color, const AppColors& palette, const QString& code, const TreeState& state,
                         double size) {
  const int side = static_cast<int>(std::lround(size));
  QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels; without the fill they would show around the tree.
  picture.fill(Qt::transparent);
  QPainter canvas(&picture);
  canvas.setRenderHint(QPainter::Antialiasing);
  pngPainter(color, palette, code, state).paint(canvas, QSizeF(side, side));
  canvas.end();
  return picture;
}

QByteArray CourseTree::png(const QColor& color, const AppColors& palette, const QString& code, const TreeState& state,
                           double size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image(color, palette, code, state, size).save(&buffer, "PNG");
  return bytes;
}

double CourseTree::heightOf(const QString& code, const TreeState& state, double size, double fit) {
  // An empty plot has no tree to measure, so it gets a fixed share of the box: 6 for a size of
  // 100.
  if (state.emptyPlot()) return 0.06 * size;
  const TreeShape& shape = TreeShape::of(code);
  const double g = shown(state.growth);
  // The extent is a fraction of 0.9 of the box: 0.8 at size 100 and zoom 1 gives 72.
  return shape.extentAt(g, state.age).height * size * 0.9 * zoom(shape, g, fit, state.age);
}

double CourseTree::halfWidthOf(const QString& code, const TreeState& state, double size) {
  if (state.emptyPlot()) return 0.07 * size;
  const TreeShape& shape = TreeShape::of(code);
  const double g = shown(state.growth);
  // The fit is fixed at 0.55, the value the forest gives its trees, so this width suits only views
  // drawn with that fit.
  return shape.extentAt(g, state.age).halfWidth * size * 0.9 * zoom(shape, g, 0.55, state.age);
}

// ---- The view --------------------------------------------------------------

CourseTree::CourseTree(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Rounded up so a fractional size is not cut off: 96.3 takes a box of 97, while the painter
  // still draws in 96.3.
  const int side = static_cast<int>(std::ceil(config_.size));
  setFixedSize(side, side);
  sync();
  noteFirst();
}

CourseTree::~CourseTree() {
  // The frame listener, the sky timer and the transition call back into this object, so they are
  // stopped before its members go.
  setVisibleRun(false);
  if (skyTimer_) timers().cancel(skyTimer_);
  skyTimer_ = 0;
  controller_.reset();
}

void CourseTree::useTime(Clock& clock, TimerSource& timers) {
  // Everything is stopped before the overrides change, while timers() still answers with the
  // source that gave out the ids. Only pointers to the new clock and timers are kept, so both must
  // outlive their use here.
  setVisibleRun(false);
  if (skyTimer_) this->timers().cancel(skyTimer_);
  skyTimer_ = 0;
  controller_.reset();
  timersUsed_ = nullptr;
  clockOverride_ = &clock;
  timersOverride_ = &timers;
  // The ticker starts again on the new clock.
  wantTicker_ = false;
  sync();
}

Clock& CourseTree::clock() const { return clockOverride_ ? *clockOverride_ : TreeMotion::clockOf(this); }
TimerSource& CourseTree::timers() const {
  // An id means something only to the source that issued it, so the source in use comes before the
  // override and the widget tree for as long as it is held.
  if (timersUsed_) return *timersUsed_;
  return timersOverride_ ? *timersOverride_ : TreeMotion::timersOf(this);
}

void CourseTree::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

bool CourseTree::animationsOff() const { return TreeMotion::animationsOff(); }

bool CourseTree::transitioning() const { return controller_ && controller_->running(); }
int CourseTree::runMs() const { return controller_ ? controller_->runMs() : 0; }
int CourseTree::durationMs() const { return controller_ ? controller_->durationMs() : 0; }
double CourseTree::mix() const { return controller_ ? controller_->value() : 0; }
bool CourseTree::reversing() const { return controller_ && controller_->reversing(); }

void CourseTree::sync() {
  const bool off = animationsOff();
  const bool animate = config_.animate && TreeMotion::tickersAllowed() && !off;
  if (animate && !wantTicker_) {
    wantTicker_ = true;
    // Only the first swaying tree on a clock sets the start; setting it again would make the
    // others jump.
    if (config_.wind && !windStart(clock())) windStart(clock()) = clock().nowMicros();
    tickerStart_ = clock().nowMicros();
  } else if (!animate && wantTicker_) {
    wantTicker_ = false;
    tickFrom_.reset();
  }
  if (off) rest();
  // A ticking tree needs no sky check, since it repaints every frame and painter() reads the sky
  // anew each time.
  wantSky_ = !wantTicker_ && TreeMotion::tickersAllowed() && config_.state.age >= kOwlAge;
  setVisibleRun(shown_);
}

// Tickers and the sky check run only while the view can be seen.
void CourseTree::setVisibleRun(bool visible) {
  // Each branch compares what is wanted with what runs, so repeated calls neither add a second
  // listener nor cancel twice.
  if (visible && wantTicker_ && !ticker_) {
    timersUsed_ = &timers();
    ticker_ = FrameTicks::of(*timersUsed_).add([this] { tick(); });
  } else if ((!visible || !wantTicker_) && ticker_) {
    const int id = ticker_;
    ticker_ = 0;
    FrameTicks::of(timers()).remove(id);
  }
  if (visible && wantSky_ && !skyTimer_) {
    armSky();
  } else if ((!visible || !wantSky_) && skyTimer_) {
    timers().cancel(skyTimer_);
    skyTimer_ = 0;
  }
  if (controller_) controller_->setVisible(visible);
  // Once nothing holds the source, timers() may look it up afresh. A transition object keeps it
  // held even when idle, because it was built on that source.
  if (!ticker_ && !skyTimer_ && !controller_) timersUsed_ = nullptr;
}

void CourseTree::armSky() {
  timersUsed_ = &timers();
  // The timer is armed for one wait at a time; the callback clears the spent id first and arms the
  // next only if the view is still shown and still wants it.
  skyTimer_ = timersUsed_->start(kSkyEvery, [this] {
    skyTimer_ = 0;
    skyCheck();
    if (shown_ && wantSky_) armSky();
  });
}

void CourseTree::skyCheck() {
  const Moment now = momentOfMicros(clock().nowMicros());
  const SkyPair s = skyAt(skyMomentOf(now));
  const bool night = s.night.has_value();
  int minute = -1;
  // The minute counts only in bright day, above 0.8, so there the record changes every minute.
  // Otherwise it stays -1, and only a switch between night and no night causes a repaint.
  if (!night && s.day && *s.day > 0.8) minute = QDateTime::fromMSecsSinceEpoch(microsOf(now) / 1000).time().minute();
  const std::pair<bool, int> record{night, minute};
  // The first check has nothing to compare with and only stores its record.
  if (sky_ && *sky_ != record) {
    ++skyTick_;
    update();
  }
  sky_ = record;
}

void CourseTree::tick() {
  // Asked once a frame: finding the store's clock walks up the widget tree.
  Clock& c = clock();
  const std::int64_t now = c.nowMicros();
  const std::optional<std::int64_t>& wind = windStart(c);
  // Without wind the time counts from this view's own start, so such trees need not move in step.
  const std::int64_t from = config_.wind && wind ? *wind : tickerStart_;
  clock_ = double(now - from) / 1e6;
  update();
}

void CourseTree::rest() {
  // Ends the transition and clears all it left behind, so the next frame draws config_.state
  // directly. The first-minute marks and flyFrom_ are not part of it and stay.
  if (controller_) controller_->stop();
  sprouting_ = false;
  sproutStage_.reset();
  fromLook_.reset();
  target_.reset();
  origin_.reset();
  tickFrom_.reset();
}

double CourseTree::shownFresh(double x) const {
  if (!tickFrom_) return x;
  // Glides linearly to x over 1.05 s: from 0.40 towards 0.44, the value is 0.42 after 0.525 s.
  return *tickFrom_ + (x - *tickFrom_) * std::clamp((clock_ - tickAt_) / 1.05, 0.0, 1.0);
}

double CourseTree::firstSeconds() const {
  return firstSecondsOf(seenFirst_, ticker_ != 0, firstBase_, firstAt_, clock_);
}

void CourseTree::noteFirst() {
  // The marks are taken once for each new first-minute value, so unrelated updates do not restart
  // the replay. firstSeen_ tells "nothing noted yet" from "noted that there is none".
  if (firstSeen_ && seenFirst_ == config_.firstMinute) return;
  firstSeen_ = true;
  seenFirst_ = config_.firstMinute;
  firstBase_ = seenFirst_ ? double(seenFirst_->elapsed.count()) / 1e6 : 0;
  firstAt_ = clock_;
}

void CourseTree::setConfig(Config next) {
  const Config old = std::move(config_);
  config_ = std::move(next);
  const int side = static_cast<int>(std::ceil(config_.size));
  if (side != width()) setFixedSize(side, side);
  // Runs before the comparison below, so ticker and animation settings already match the new
  // values when a transition starts.
  sync();
  if (old.reveal < 1 && config_.reveal >= 1) flyFrom_ = clock_;
  if (config_.code != old.code) {
    rest();
  } else if (!config_.firstMinute) {
    if (old.firstMinute && old.state.emptyPlot() && config_.state.growth > 0) {
      // The first minute has just turned into growth: the film goes on from
      // where the replay is.
      const double s = firstSeconds();
      const bool off = animationsOff();
      const double r = firstMinuteReveal(config_.code, old.firstMinute->after, off, s);
      rest();
      // From 0.98 on the film is as good as done, so the new state is shown at once.
      if (!off && r < 0.98) {
        target_ = config_.state;
        origin_ = old.state;
        sprouting_ = true;
        sproutStage_ = s;
        // Only the rest of the film is played, for at least 300 ms: of 4000 ms with 0.4 shown,
        // 2400 remain.
        run(std::max(static_cast<int>(std::lround(growMs(config_.state) * (1 - r))), 300));
      }
    } else if (!(config_.state == old.state)) {
      changed(old.state);
    }
  } else if (!old.firstMinute) {
    // A first minute has just begun; a transition still running would hide it, as painter() leaves
    // the replay out while sprouting.
    rest();
  }
  // Comes last because firstSeconds() above still needs the marks of the old first minute.
  noteFirst();
  update();
}

void CourseTree::changed(const TreeState& old) {
  const TreeState& next = config_.state;
  if (animationsOff()) {
    rest();
    return;
  }
  if (!controller_ || !controller_->running() || !target_ || !origin_) {
    start(old, next);
    return;
  }
  const bool back = controller_->reversing();
  // The end the run is heading for, and below it the one it is leaving; reversing swaps them.
  const TreeState& runningEnd = back ? *origin_ : *target_;
  const TreeState& farEnd = back ? *target_ : *origin_;
  // A small tick at the coming end does not disturb the run. When running back, origin_ stays as
  // it was and settled() starts the little step afterwards.
  if (tickOnly(runningEnd, next)) {
    if (!back) target_ = next;
    return;
  }
  // The new state is the one being left, so the run turns round from where it is instead of
  // starting over.
  if (tickOnly(farEnd, next)) {
    if (back) {
      target_ = next;
      controller_->forward();
    } else {
      controller_->reverse();
    }
    return;
  }
  if (sprouting_ && !back && youngOf(shown(target_->growth)) > 0.5) return;  // a young tree's film plays out
  const double value = controller_->value();
  const double remaining = back ? value : 1 - value;
  // Any other state waits: the current run is hurried to its end, and settled() goes on from
  // there. At value 0.2 of 1500 ms, 1200 ms would remain and is cut to 300; the floor is 16.
  const int d = std::max(static_cast<int>(std::lround(std::min(controller_->durationMs() * remaining, 300.0))), 16);
  controller_->animateTo(back ? 0 : 1, d);
}

void CourseTree::start(const TreeState& old, const TreeState& next) {
  if (tickOnly(old, next)) {
    // The glide is measured on clock_, which stands still without a ticker; then the new value
    // simply shows.
    if (ticker_) {
      tickFrom_ = shownFresh(old.fresh);
      tickAt_ = clock_;
    }
    return;
  }
  target_ = next;
  origin_ = old;
  sprouting_ = false;
  sproutStage_.reset();
  int ms = 0;
  // Growth from nothing plays the growth film; there is no earlier tree to blend from.
  if (old.growth <= 0 && next.growth > 0) {
    fromLook_.reset();
    tickFrom_.reset();
    sprouting_ = true;
    ms = growMs(next);
  } else {
    const Look a = Look::of(old);
    const Look b = Look::of(next);
    // Starts from the freshness on screen, not the stored one, so a glide under way does not jump.
    // It must be read before tickFrom_ is cleared.
    fromLook_ = a.withFresh(shownFresh(a.fresh));
    tickFrom_.reset();
    double k = std::max({std::abs(b.shown - a.shown) / 0.3, std::abs(b.age - a.age) / 0.3,
                         std::abs(b.fresh - a.fresh) / 8});
    k = std::max(k, b.empty != a.empty ? 1.0 : (b.weeksMet != a.weeksMet || b.weekMet != a.weekMet ? 0.75 : 0.0));
    // The largest change sets the length, from 700 to 2200 ms. A shown difference of 0.15 gives
    // 0.5 and so 1450 ms; a changed week count gives at least 1825, a plot becoming empty or
    // planted 2200.
    ms = static_cast<int>(std::lround(std::clamp(k, 0.0, 1.0) * 1500 + 700));
  }
  run(ms);
}

void CourseTree::run(int ms) {
  if (!controller_) {
    timersUsed_ = &timers();
    controller_ = std::make_unique<TreeTransition>(clock(), *timersUsed_, [this](TreeTransition::Status status) {
      settled(status == TreeTransition::Status::completed);
    });
    // The transition may be created while the view is hidden, and setVisibleRun() could not tell
    // it so before it existed.
    controller_->setVisible(shown_);
  }
  // A status reported during the restart must not reach settled(), which would clear the target
  // just set.
  starting_ = true;
  controller_->setDuration(ms);
  controller_->forwardFrom0();
  starting_ = false;
  update();
}

void CourseTree::settled(bool completed) {
  if (starting_) return;
  // Copied before rest() clears both: a completed run ended at the target, any other at the
  // origin.
  const std::optional<TreeState> end = completed ? target_ : origin_;
  rest();
  if (end && !(config_.state == *end)) start(*end, config_.state);
  update();
}

TreePainter CourseTree::painter() const {
  const AppColors& c = ThemeX::c(this);
  const bool off = animationsOff();
  const double r = std::clamp(config_.reveal, 0.0, 1.0);
  const QColor course = config_.color ? config_.color(c) : c.course(0);
  TreePainter::Params p;
  p.shape = &TreeShape::of(config_.code);
  p.state = target_.value_or(config_.state);
  p.clock = clock_;
  // With animations off the tree is drawn fully grown, and paintEvent() turns reveal into a fade
  // instead.
  p.grow = off ? 1 : r;
  p.fit = config_.fit;
  p.ground = config_.ground;
  p.colourWith(c, course, config_.haze);
  // The transition object outlives its runs, so its value counts only while there is a target.
  if (controller_ && target_) p.mix = controller_->value();
  p.from = fromLook_;
  p.tickFrom = tickFrom_;
  p.tickAt = tickAt_;
  p.moving = ticker_ != 0;
  p.flyFrom = flyFrom_;
  p.skyTick = skyTick_;
  p.sprouting = sprouting_;
  p.sproutStage = sproutStage_;
  if (!sprouting_) p.first = config_.firstMinute;
  p.firstBase = firstBase_;
  p.firstAt = firstAt_;
  p.firstMoves = ticker_ != 0;
  p.firstStill = off;
  p.lockScreen = false;
  p.sky = skyMomentOf(momentOfMicros(clock().nowMicros()));
  return TreePainter(std::move(p));
}

void CourseTree::paintEvent(QPaintEvent*) {
  const bool off = animationsOff();
  const double r = std::clamp(config_.reveal, 0.0, 1.0);
  // The fade is complete at a third of the reveal: 0.1 gives fadeIn(0.3), and from 1/3 on it is 1.
  const double fade = off && r < 1 ? fadeIn(std::clamp(3 * r, 0.0, 1.0)) : 1.0;
  const double opacity = (config_.dim ? 0.45 : 1.0) * fade * opacity_;
  if (opacity <= 0) return;
  // A shape under way in the background is not built again here: the tree
  // shows as soon as it comes.
  if (!shapeAsked_ && !TreeShape::ready(config_.code)) {
    shapeAsked_ = true;
    TreeShape::whenReady(config_.code, *this, [this] { update(); });
    return;
  }
  QPainter canvas(this);
  canvas.setRenderHint(QPainter::Antialiasing);
  if (opacity >= 1) {
    painter().paint(canvas, QSizeF(config_.size, config_.size));
    return;
  }
  // Dimmed or fading, the tree is one picture: drawn whole, then laid on at
  // its opacity, so where its parts overlap (trunk and branches, joints,
  // leaves) it is no lighter than anywhere else.
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels so the picture stays sharp: a side of 100 at ratio 1.5 needs 150.
  QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    // The inner block ends this painter before the layer is drawn onto the widget.
    QPainter whole(&layer);
    whole.setRenderHint(QPainter::Antialiasing);
    painter().paint(whole, QSizeF(config_.size, config_.size));
  }
  canvas.setOpacity(opacity);
  canvas.drawImage(QPointF(0, 0), layer);
}

void CourseTree::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shown_ = true;
  setVisibleRun(true);
}

void CourseTree::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  shown_ = false;
  // While hidden clock_ stands still, but the start time is kept, so the first tick after showing
  // again jumps to the full time passed.
  setVisibleRun(false);
}

}  // namespace vamsu::app::tree
