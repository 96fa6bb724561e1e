/*
 * Lets the user set a weekly goal in hours, from none up to 80, with either a wheel or a minus and
 * a plus button. The constructor builds just one of the two, and the pointers of the other stay
 * null. For the stepper, presses on both buttons arrive in eventFilter(), which tells taps from
 * holds; both lead to step(), which moves goal_, refreshes the buttons and then reports. The long
 * press and the repeat run on timers that capture the field, so release, hide and destruction all
 * go through stopRepeat().
 */
#include "app/ui/focusparts/WeeklyGoalField.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

QString hoursSuffix() { return tr4(" u", " h", " h", " Std."); }
QString noGoal() { return tr4("Geen", "None", "Aucun", "Kein Ziel"); }

// A round button of 44 in the track colour with a minus or a plus.
class StepButton : public KitWidget {
 public:
  StepButton(int direction, QWidget* parent) : KitWidget(parent), direction_(direction) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setObjectName(direction < 0 ? QStringLiteral("doel-minder") : QStringLiteral("doel-meer"));
    KitAccess::mark(this, KitAccess::Role::Button, label());
  }
  void setEnabledLook(bool enabled) {
    // A held button refreshes both buttons on every step, so an unchanged state returns here
    // without a repaint.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    KitAccess::mark(this, KitAccess::Role::Button, label());
    setEnabled(enabled);
    update();
  }
  QString label() const {
    return direction_ < 0 ? tr4("Een uur minder", "One hour less", "Une heure de moins", "Eine Stunde weniger")
                          : tr4("Een uur meer", "One hour more", "Une heure de plus", "Eine Stunde mehr");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.track);
    p.drawEllipse(QRectF(rect()));
    QPen pen(enabled_ ? c.text : c.textSoft, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF mid = QRectF(rect()).center();
    p.drawLine(mid - QPointF(6, 0), mid + QPointF(6, 0));
    // The plus is the minus with an upright stroke added.
    if (direction_ > 0) p.drawLine(mid - QPointF(0, 6), mid + QPointF(0, 6));
  }

 private:
  int direction_;
  bool enabled_ = true;
};

}  // namespace

QString goalLabel(std::optional<double> goal) {
  // No goal, zero and a negative goal all read as the no-goal text.
  if (goal && *goal > 0) return fmtNum(*goal) + hoursSuffix();
  return noGoal();
}

WeeklyGoalField::WeeklyGoalField(std::optional<double> goal, Changed onChanged, GoalPicker picker, QWidget* parent)
    : KitWidget(parent), goal_(goal), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(new KitLabel(tr4("Doel in uren per week", "Goal in hours per week", "Objectif en heures par semaine",
                                     "Ziel in Stunden pro Woche"),
                                 [](const QWidget* w) { return ThemeX::t(w).labelMedium; }));
  if (picker == GoalPicker::wheel) {
    // The wheel's item index is the number of hours, with 0 for no goal, so the goal is rounded
    // and capped to fit: 12.5 shows 13 and 95 shows 80. A negative goal is raised to 0 where the
    // wheel is built.
    const int shown = std::min(static_cast<int>(std::lround(goal.value_or(0))), 80);
    wheel_ = new KitWheel({.count = 81, .extent = 32, .width = 200,
                           .text = [](int i) { return i == 0 ? noGoal() : QString::number(i) + hoursSuffix(); },
                           .style = [](const QWidget* w) {
                             TextStyle t = ThemeX::ty(w).cardTitle();
                             t.size = 22;
                             t.color = ThemeX::c(w).text;
                             return t;
                           },
                           .align = Qt::AlignHCenter},
                          std::max(shown, 0));
    wheel_->setObjectName(QStringLiteral("doel-wiel"));
    wheel_->onSelected([this](int i) {
      if (onChanged_) onChanged_(i == 0 ? std::nullopt : std::optional<double>(i));
    });
    // The wheel's box is as high as the wheel, which grows with the text.
    column->addWidget(wheel_, 0, Qt::AlignHCenter);
    // A fraction or more than 80 becomes the whole hour the wheel shows.
    if (goal && *goal > 0 && *goal != shown) {
      // Queued, so the report comes from the event loop after the constructor has returned. With
      // the field as context, Qt drops the call if the field is destroyed first.
      QMetaObject::invokeMethod(
          this, [this, shown] {
            if (onChanged_) onChanged_(shown == 0 ? std::nullopt : std::optional<double>(shown));
          },
          Qt::QueuedConnection);
    }
    return;
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  minus_ = new StepButton(-1, this);
  plus_ = new StepButton(1, this);
  value_ = new KitLabel(goalLabel(goal_), [](const QWidget* w) {
    return ThemeX::ty(w).cardTitle().withTabular().withColor(ThemeX::c(w).text);
  });
  value_->setObjectName(QStringLiteral("doel-waarde"));
  value_->setAlignment(Qt::AlignHCenter);
  value_->setFixedWidth(96);
  row->addWidget(minus_);
  row->addWidget(value_);
  row->addWidget(plus_);
  row->addStretch(1);
  column->addLayout(row);
  // Both buttons hand their mouse events to eventFilter(); they have no click handling of their
  // own.
  minus_->installEventFilter(this);
  plus_->installEventFilter(this);
  refresh();
}

WeeklyGoalField::~WeeklyGoalField() {
  // The timer callbacks use this field, so none may stay pending once it is gone.
  stopRepeat();
}

void WeeklyGoalField::hideEvent(QHideEvent* event) {
  stopRepeat();
  // With the direction cleared, a release that still arrives after hiding does not count as a tap.
  pressedDirection_ = 0;
  KitWidget::hideEvent(event);
}

void WeeklyGoalField::setGoal(std::optional<double> goal) {
  goal_ = goal;
  refresh();
}

void WeeklyGoalField::refresh() {
  // The wheel variant has no value label and no step buttons to update.
  if (!value_) return;
  value_->setText(goalLabel(goal_));
  static_cast<StepButton*>(minus_)->setEnabledLook(can(-1));
  static_cast<StepButton*>(plus_)->setEnabledLook(can(1));
}

bool WeeklyGoalField::can(int direction) const {
  // No goal counts as 0: minus is off and plus is on. At 80 it is the other way round.
  const double g = goal_.value_or(0);
  return direction < 0 ? g > 0 : g < 80;
}

void WeeklyGoalField::step(int direction) {
  if (!can(direction)) {
    stopRepeat();
    return;
  }
  const double g = goal_.value_or(0);
  // A fraction moves to the next whole hour in the direction pressed: 7.5 goes down to 7 (8 - 1)
  // or up to 8 (7 + 1), while 7 goes to 6 or 8. The clamp brings a goal above the range back at
  // the first step down, so 95 becomes 80.
  const double next = std::clamp(direction < 0 ? std::ceil(g) - 1 : std::floor(g) + 1, 0.0, 80.0);
  // The caller rebuilds the field with the new value; until then the field
  // steps on from what it reported.
  goal_ = next == 0 ? std::nullopt : std::optional<double>(next);
  // Goal and buttons are up to date before the callback runs, so a setGoal() made from inside it
  // is not overwritten here.
  refresh();
  if (onChanged_) onChanged_(goal_);
}

// Each tick clears its own id, steps, and arms the next one while can() still allows a step. The
// first step comes one interval after the long press, at 500 + 110 = 610 ms; held from 78 hours,
// plus gives 79 at 610 ms and 80 at 720 ms, then stops. The lambda receives itself as `self` and
// the timer keeps a copy, because the local `tick` is gone by the time it fires.
void WeeklyGoalField::startRepeat(int direction) {
  stopRepeat();
  timers_ = &KitX::timers(this);
  const auto tick = [this, direction](auto& self) -> void {
    repeatTimer_ = timers_->start(std::chrono::milliseconds(kRepeatMs), [this, direction, self] {
      repeatTimer_ = 0;
      step(direction);
      if (can(direction)) self(self);
    });
  };
  tick(tick);
}

void WeeklyGoalField::stopRepeat() {
  // timers_ is null until a button is first pressed, and an id of 0 means that no timer is
  // pending, so this may be called at any moment.
  if (timers_) {
    if (repeatTimer_) timers_->cancel(repeatTimer_);
    if (longPress_) timers_->cancel(longPress_);
  }
  repeatTimer_ = longPress_ = 0;
}

// A tap steps once; a press held past the long-press time repeats a step
// every 110 ms until it is lifted.
bool WeeklyGoalField::eventFilter(QObject* watched, QEvent* event) {
  const int direction = watched == minus_ ? -1 : watched == plus_ ? 1 : 0;
  if (!direction) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    // A press that cannot step is swallowed and starts no timer.
    if (!can(direction)) return true;
    pressedDirection_ = direction;
    longPressed_ = false;
    stopRepeat();
    timers_ = &KitX::timers(this);
    longPress_ = timers_->start(std::chrono::milliseconds(kLongPressMs), [this, direction] {
      longPress_ = 0;
      longPressed_ = true;
      startRepeat(direction);
    });
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    // The position is relative to the button that received the event, so it is tested against that
    // button's own rect.
    const bool inside = static_cast<QWidget*>(watched)->rect().contains(e->position().toPoint());
    // A tap is a release inside the button that was pressed, before the long press fired; ending a
    // hold therefore adds no extra step. This is worked out before pressedDirection_ is cleared
    // below.
    const bool tap = pressedDirection_ == direction && !longPressed_ && inside;
    stopRepeat();
    pressedDirection_ = 0;
    if (tap) step(direction);
    return true;
  }
  return false;
}

}  // namespace vamsu::app
