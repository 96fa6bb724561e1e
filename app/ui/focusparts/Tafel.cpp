/*
 * Turns the time since a session's start into the values of a growing tree and builds the widget
 * that shows it. `slot` measures the time and lays out the box, while `tree` gathers code, colour,
 * growth and first minute for the view. Nothing is remembered between calls, so the time passed in
 * decides the growth.
 */
#include "app/ui/focusparts/Tafel.h"

#include <QPainter>

#include <algorithm>

#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/tree/TreeOf.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::tree {

// ---- The meal tree ---------------------------------------------------------

Duration Tafel::elapsed(const FocusSession& session, Moment now) {
  return std::max(Duration(0), now - session.start);
}

// The share of 90 minutes, in milliseconds: 45 minutes is 2,700,000 / 5,400,000 = 0.5, which then
// goes through the growth curve. From 1 on the curve is skipped and the tree is full; a negative
// time counts as 0.
TreeState Tafel::state(Duration elapsed) {
  const double x = double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 5'400'000.0;
  TreeState s;
  if (x >= 1) {
    s.growth = 1.0;
    s.weekMet = true;
    return s;
  }
  s.growth = TreeOf::growthOf(std::max(x, 0.0));
  return s;
}

std::optional<FirstMinute> Tafel::firstMinute(Duration elapsed) {
  if (elapsed.count() > 59'999'999) return std::nullopt;
  FirstMinute m;
  m.elapsed = elapsed;
  m.moving = true;
  // The state at sixty seconds, 60,000 / 5,400,000 or about 0.011 of the meal, so it matches what
  // `state` gives at that point.
  m.after = state(std::chrono::seconds(60));
  return m;
}

// A given code wins even when it is empty: it then ends at "tafel" and the lock's code is not
// tried.
QString Tafel::codeOf(const std::optional<QString>& code, const std::optional<ZuveziState>& lock) {
  const std::optional<QString> chosen = code ? code : lock ? lock->tableCode : std::nullopt;
  return chosen && !chosen->isEmpty() ? *chosen : QStringLiteral("tafel");
}

// A course id that the choice doesn't know also gives 0.
int Tafel::colorOf(const FocusChoice& choice, const std::optional<FocusSession>& session) {
  if (!session || !session->courseId) return 0;
  const std::optional<Course> course = choice.courseOf(session->courseId);
  return course ? course->color : 0;
}

CourseTree::Config Tafel::tree(const FocusChoice& choice, const LockBridge& lock, Duration elapsed,
                               const std::optional<FocusSession>& session,
                               double size, const std::optional<QString>& code, bool done, bool ground,
                               double reveal) {
  CourseTree::Config c;
  c.code = codeOf(code, lock.zuvezi());
  if (done) {
    // Ignores `elapsed` and sets no first minute, so a finished meal is full however long it took.
    c.state = state(kFull);
  } else {
    c.state = state(elapsed);
    c.firstMinute = firstMinute(elapsed);
  }
  c.color = courseColor(colorOf(choice, session));
  c.size = size;
  c.reveal = reveal;
  c.ground = ground;
  c.animate = true;
  c.wind = true;
  c.fit = 1;
  return c;
}

QString Tafel::line() { return tr4("Aan tafel", "At the table", "À table", "Am Tisch"); }

namespace {

// The ground line under the meal tree, in the palette's line colour.
class TafelGround final : public KitWidget {
 public:
  TafelGround(double groundY, QWidget* parent) : KitWidget(parent), groundY_(groundY) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).line);
    const double w = width();
    // Centred on `groundY_` and inset by 0.18 of the width: at 200 wide it runs from 36 to 164.
    p.drawRoundedRect(QRectF(0.18 * w, groundY_ - 1.25, w - 2 * 0.18 * w, 2.5), 2, 2);
  }

 private:
  double groundY_;
};

}  // namespace

QWidget* Tafel::slot(const FocusChoice& choice, const LockBridge& lock, QSizeF box, Moment now,
                     const std::optional<FocusSession>& session,
                     const std::optional<QString>& code, bool done, double reveal, QWidget* parent) {
  const double groundY = FocusCardLayout::groundIn(box);
  // The tree's foot lies at 0.94 of its square, so this is the largest square that fits both the
  // width and the height above the ground. With the ground at 188 and a box 240 wide the side is
  // 200, placed at x 20 and y 0.
  const double c = std::min(box.width(), groundY / 0.94);
  const Duration inMeal = session ? elapsed(*session, now) : Duration::zero();
  auto* stack = new TafelGround(groundY, parent);
  stack->resize(box.toSize());
  // Ground is off here because the parent widget already draws the line. The view is that widget's
  // child and goes with it.
  auto* view = new CourseTree(tree(choice, lock, inMeal, session, c, code, done, false, reveal), stack);
  view->setGeometry(QRectF((box.width() - c) / 2, groundY - 0.94 * c, c, c).toRect());
  return stack;
}

}  // namespace vamsu::app::tree
