/*
 * Walks the user through setting up the lock, one step on screen at a time. buildSteps() derives
 * the list from the lock state and the notification answer, and fill() draws the step that step_
 * points at; store changes and finished actions lead back to fill(). The main button runs an
 * unfinished step or moves past a finished one, and both paths ignore presses until the step has
 * been shown for the settle time. Actions that change the lock go through did(), which stores the
 * answer and may lock a waiting session. close() reports the steps as done before it pops the
 * page.
 */
#include "app/ui/screens/lockscreen/ZuveziSteps.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/paint/AppIcons.h"
#include "app/ui/paint/KitGlyphs.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/lockscreen/LockRows.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

QString nextWord() { return tr4("Volgende", "Next", "Suivant", "Weiter"); }
QString doneWord() { return tr4("Klaar", "Done", "OK", "Fertig"); }
QString goOnWord() { return tr4("Doorgaan", "Continue", "Continuer", "Weiter"); }

// The step's picture, 46 across in the button colour.
class StepIcon : public KitWidget {
 public:
  explicit StepIcon(QWidget* parent) : KitWidget(parent) { setFixedSize(46, 46); }
  void setIcon(int icon) {
    // fill() sets the icon on each pass, so an unchanged one returns early and causes no repaint.
    if (icon == icon_) return;
    icon_ = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeX::c(this).button;
    if (icon_ == 1) {
      IconPainter{AppIcons::lock, color}.paint(p, width());
      return;
    }
    // The bell and the hourglass are drawn on a grid of 24 units. At 46 pixels the scale is about
    // 1.92, which makes the 1.8 pen roughly 3.5 pixels wide.
    p.scale(width() / 24.0, height() / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (icon_ == 2) {
      // A bell.
      path.moveTo(6, 16.5);
      path.cubicTo(6, 13, 6, 9, 8.5, 7);
      path.cubicTo(10.5, 5.3, 13.5, 5.3, 15.5, 7);
      path.cubicTo(18, 9, 18, 13, 18, 16.5);
      path.lineTo(19.5, 18);
      path.lineTo(4.5, 18);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(12, 3.5), QPointF(12, 5.2));
      // Qt counts arc angles in sixteenths of a degree. Starting at 180 degrees and sweeping
      // another 180 gives the lower half of the ellipse, the bell's clapper.
      p.drawArc(QRectF(10, 18.5, 4, 3), 180 * 16, 180 * 16);
      return;
    }
    // An hourglass.
    path.moveTo(6.5, 3.5);
    // The outline passes through the centre (12, 12) twice, which makes two triangles meeting at a
    // point.
    path.lineTo(17.5, 3.5);
    path.lineTo(12, 12);
    path.lineTo(17.5, 20.5);
    path.lineTo(6.5, 20.5);
    path.lineTo(12, 12);
    path.closeSubpath();
    p.drawPath(path);
  }

 private:
  // Starts at a value no step uses, so the first setIcon() always takes effect, icon 0 included.
  int icon_ = -1;
};

// One dot per step; the current one long.
class StepDots : public KitWidget {
 public:
  explicit StepDots(QWidget* parent) : KitWidget(parent) { setFixedHeight(7); }
  void set(int count, int current) {
    count_ = count;
    current_ = current;
    // One long dot of 18, the others 7, with gaps of 5. Three steps give 18 + 14 + 10 = 42,
    // matching what paintEvent() draws as long as exactly one dot is current.
    setFixedWidth(count > 0 ? 18 + (count - 1) * 7 + (count - 1) * 5 : 0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = 0;
    for (int i = 0; i < count_; ++i) {
      const double w = i == current_ ? 18 : 7;
      p.setBrush(i == current_ ? ThemeX::c(this).button : ThemeX::c(this).line);
      p.drawRoundedRect(QRectF(x, 0, w, 7), 3.5, 3.5);
      x += w + 5;
    }
  }

 private:
  int count_ = 0;
  int current_ = 0;
};

// Makes a tappable text without a caption or an action; the label comes back through the pointer
// so that the caller can set the text later.
Pressable* textButton(KitLabel** label, QWidget* parent) {
  *label = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).body().withWeight(600).withColor(ThemeX::c(w).button); },
                        1, nullptr);
  (*label)->setAlignment(Qt::AlignCenter);
  auto* press = new Pressable(*label, {}, parent);
  QSizePolicy keep = press->sizePolicy();
  // A hidden button keeps its space, so the rest of the page does not shift when fill() shows or
  // hides it.
  keep.setRetainSizeWhenHidden(true);
  press->setSizePolicy(keep);
  return press;
}

}  // namespace

QString ZuveziSteps::notifyTitle() {
  // The line break is meaningful: fill() splits titles on it and makes one label per line.
  return tr4("Een seintje\nals je tijd om is", "A nudge when\nyour time is up", "Un petit signal\nquand c’est terminé",
             "Ein Hinweis,\nwenn es Zeit ist");
}

Future<Done> pushZuveziSteps(QWidget* context, StepsOptions options) {
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Page, [options](QWidget* parent) { return new ZuveziSteps(options, parent); }, false);
  // The route's result is dropped, so callers learn that the page has closed but not how it was
  // left.
  return route->result().then([](const std::any&) { return Done{}; });
}

ZuveziSteps::ZuveziSteps(StepsOptions options, QWidget* parent) : KitWidget(parent), options_(options) {
  setObjectName(QStringLiteral("zuvezi-stappen"));
  setFocusPolicy(Qt::StrongFocus);
  // The jump applies only to the full list; with notifications alone there is a single step and
  // nowhere to jump. fill() carries it out later, once the notification step is known to be
  // wanted.
  jumpToLast_ = startSheet() == QStringLiteral("meldingen") && !options_.notificationsOnly;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(0);
  auto* top = new QHBoxLayout;
  dots_ = new StepDots(this);
  top->addWidget(dots_, 0, Qt::AlignVCenter);
  top->addStretch(1);
  KitLabel* laterLabel = nullptr;
  laterButton_ = textButton(&laterLabel, this);
  laterLabel->setText(tr4("Later", "Later", "Plus tard", "Später"));
  laterButton_->setObjectName(QStringLiteral("stappen-later"));
  top->addWidget(laterButton_);
  layout->addLayout(top);
  layout->addStretch(1);

  auto* middle = new QWidget(this);
  middle->setMaximumWidth(440);
  auto* centre = new QVBoxLayout(middle);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->setSpacing(14);
  picture_ = new StepIcon(middle);
  centre->addWidget(picture_, 0, Qt::AlignHCenter);
  // A title may break into two lines where it says so.
  title_ = new QWidget(middle);
  title_->setObjectName(QStringLiteral("stap-titel"));
  new QVBoxLayout(title_);
  title_->layout()->setContentsMargins(0, 0, 0, 0);
  title_->layout()->setSpacing(0);
  centre->addWidget(title_);
  lines_ = new QWidget(middle);
  new QVBoxLayout(lines_);
  lines_->layout()->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(lines_);
  donePill_ = new Pill(doneWord(), middle, role(&AppColors::goodSoft), role(&AppColors::good), KitGlyph::checkmark);
  donePill_->setObjectName(QStringLiteral("stap-klaar"));
  centre->addWidget(donePill_, 0, Qt::AlignHCenter);
  // Centred between stretches rather than aligned: a layout asks an
  // aligned child for its height at the whole width, not at its own.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(middle, 100);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);

  main_ = new PrimaryButton(QString(), {}, PrimaryButton::Options{false, true, false}, this);
  main_->setObjectName(QStringLiteral("stap-knop"));
  layout->addWidget(main_);
  layout->addSpacing(8);
  textButton_ = textButton(&textLabel_, this);
  textButton_->setObjectName(QStringLiteral("stap-tekst"));
  textButton_->setMinimumHeight(40);
  layout->addWidget(textButton_);

  laterButton_->setOnTap([this] { later(); });
  // Does nothing until the notification answer has arrived. After that a finished step moves on
  // and an unfinished one runs its action.
  main_->setOnTap([this] {
    if (!answerLoaded_ || shown_ < 0) return;
    steps_[shown_].done ? next() : run();
  });
  textButton_->setOnTap([this] {
    if (!answerLoaded_ || shown_ < 0) return;
    const Step& s = steps_[shown_];
    // This button skips an unfinished step. Steps that ask for permission cannot be skipped here,
    // and finished ones go on with the main button.
    if (!s.done && !s.ask) next();
  });

  // Reads the current notification setting without asking the user. Until it arrives the list
  // lacks the notification step, unless the page is for notifications only, and the buttons are
  // disabled.
  Zuvezi::notifications().then(this, [this](const std::optional<QString>& answer) {
    answerLoaded_ = true;
    answer_ = answer;
    const auto sheet = startSheet();
    // Decided once, from this first answer. A later answer to the request changes answer_ but not
    // this flag, so the step stays in the list and shows as done instead of vanishing.
    notifyWanted_ = answer == QStringLiteral("open") || sheet == QStringLiteral("meldingen") ||
                    sheet == QStringLiteral("meldingen-los");
    fill();
    return Done{};
  });
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  fill();
  // Takes the keyboard focus so that Escape reaches keyPressEvent().
  setFocus();
}

// Order matters: access first where the platform needs it, then the choice of apps, then
// notifications if wanted. The list is never empty, which fill() relies on. The steps are
// snapshots, so a change in the store shows only after a rebuild.
std::vector<ZuveziSteps::Step> ZuveziSteps::buildSteps() const {
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  std::vector<Step> steps;
  Step notify;
  notify.action = goOnWord();
  notify.ask = true;
  notify.done = answer_ == QStringLiteral("ja");
  notify.icon = 2;
  notify.title = notifyTitle();
  // The actions finish asynchronously and may outlast the page, so they hold it weakly and test it
  // after each wait. The cast back to non-const is needed because this method is const.
  QPointer<const ZuveziSteps> self(this);
  notify.run = [self]() -> Future<Done> {
    return Zuvezi::notifications(true).then([self](const std::optional<QString>& answer) {
      // An empty answer keeps the earlier one.
      if (self && answer) const_cast<ZuveziSteps*>(self.data())->answer_ = answer;
      return Done{};
    });
  };
  if (options_.notificationsOnly) return {notify};
  if (!ZuveziState::onMac()) {
    Step allow;
    allow.action = goOnWord();
    allow.ask = true;
    allow.done = state && state->allowed();
    allow.icon = 0;
    allow.title = tr4("Apps en websites op slot\nmet toegang tot apps", "Lock apps and websites\nwith app access",
                      "Verrouiller applis et sites\navec l’accès aux applis", "Apps und Websites sperren\nmit App-Zugriff");
    allow.lines = {tr4("Je computer vraagt hierna om toestemming. Zonder die toegang kan TIRLU geen apps en websites op "
                       "slot zetten.",
                       "Your computer asks for permission next. Without that access, TIRLU can’t lock apps and "
                       "websites.",
                       "Votre ordinateur vous demande ensuite l’autorisation. Sans cet accès, TIRLU ne peut pas "
                       "verrouiller d’applis ni de sites.",
                       "Dein Computer fragt gleich nach der Erlaubnis. Ohne diesen Zugriff kann TIRLU keine Apps und "
                       "Websites sperren.")};
    allow.run = [self]() -> Future<Done> {
      if (!self) return done();
      auto* me = const_cast<ZuveziSteps*>(self.data());
      return allowLock(me).then([self](const LockAnswer& answer) -> Future<Done> {
        if (!self) return done();
        return const_cast<ZuveziSteps*>(self.data())->did(answer);
      });
    };
    steps.push_back(allow);
  }
  Step apps;
  apps.action = ZuveziState::onMac() ? tr4("Kies", "Choose", "Choisir", "Auswählen")
                                     : tr4("Kies apps", "Choose apps", "Choisir les applis", "Apps wählen");
  // One choice of whatever kind is enough: no apps, one category and no sites add up to 1. An
  // unknown state, or one that asks to choose again, leaves the step open.
  apps.done = state && state->apps + state->categories + state->sites >= 1 && !state->chooseAgain;
  apps.icon = 1;
  // Marks the step that blocked() may hold the user at.
  apps.need = true;
  apps.title = appsAndSitesTitle();
  apps.run = [self]() -> Future<Done> {
    if (!self) return done();
    auto* me = const_cast<ZuveziSteps*>(self.data());
    return pickLockApps(me).then([self](const LockAnswer& answer) -> Future<Done> {
      if (!self) return done();
      auto* me = const_cast<ZuveziSteps*>(self.data());
      return me->did(answer).then([self](const Done&) {
        if (!self) return Done{};
        auto* me = const_cast<ZuveziSteps*>(self.data());
        const auto state = StoreScope::read<LockBridge>(me).zuvezi();
        // Read after did() has stored the answer. This step is not an asking one, so run() moves
        // on only through this flag; a choice that ends with nothing selected stays on the step.
        me->advanceAfterRun_ = state && state->apps + state->categories + state->sites >= 1 && !state->chooseAgain;
        return Done{};
      });
    });
  };
  steps.push_back(apps);
  if (notifyWanted_) steps.push_back(notify);
  return steps;
}

// Rebuilds the steps and brings the whole page in line with them. It is safe to call at any time
// after the constructor has made the widgets, and repeated calls do not restart the settle time.
void ZuveziSteps::fill() {
  steps_ = buildSteps();
  const int count = int(steps_.size());
  // Happens once, on the first fill where the notification step exists; afterwards the user can
  // move freely.
  if (jumpToLast_ && notifyWanted_) {
    jumpToLast_ = false;
    step_ = count - 1;
  }
  const int shown = std::clamp(step_, 0, count - 1);
  // The settle time restarts only when another step comes on screen. A refill of the same step,
  // after a store change for instance, leaves the clock running.
  if (shown != shown_) {
    shown_ = shown;
    shownAt_ = StoreScope::clock(this).nowMicros();
  }
  const Step& s = steps_[shown_];
  const bool isLast = last();
  dots_->setVisible(count >= 2);
  static_cast<StepDots*>(dots_)->set(count, shown_);
  laterButton_->setVisible(!isLast && !unanswered() && !blocked());
  laterButton_->setEnabled(answerLoaded_);
  static_cast<StepIcon*>(picture_)->setIcon(s.icon);
  // The title last drawn is kept as a property on the widget, so its labels are rebuilt only when
  // the text differs.
  if (title_->property("titel").toString() != s.title) {
    title_->setProperty("titel", s.title);
    // takeAt() only hands over the layout item, so the label and the item both have to be deleted.
    while (QLayoutItem* item = title_->layout()->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (const QString& line : s.title.split(QLatin1Char('\n'))) {
      auto* label = new KitLabel(line, [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 0, title_);
      label->setAlignment(Qt::AlignHCenter);
      title_->layout()->addWidget(label);
    }
  }
  // The explanation: one line centred, several as a numbered list.
  QLayout* lines = lines_->layout();
  while (QLayoutItem* item = lines->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // No lines at all falls into the loop below, which then adds nothing, and lines_ is hidden
  // further down.
  if (s.lines.size() == 1) {
    auto* line = new KitLabel(s.lines.front(), [](const QWidget* w) { return ThemeX::ty(w).firstTitle().withWeight(400); },
                              0, lines_);
    line->setAlignment(Qt::AlignHCenter);
    lines->addWidget(line);
  } else {
    for (int i = 0; i < s.lines.size(); ++i) {
      auto* row = new QWidget(lines_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* number = new KitLabel(QString::number(i + 1),
                                  [](const QWidget* w) { return ThemeX::ty(w).body().withWeight(700).withColor(ThemeX::c(w).button); },
                                  1, row);
      number->setFixedWidth(26);
      h->addWidget(number, 0, Qt::AlignTop);
      h->addWidget(new KitLabel(s.lines[i], [](const QWidget* w) { return ThemeX::ty(w).body(); }, 0, row), 1);
      lines->addWidget(row);
    }
  }
  lines_->setVisible(!s.lines.isEmpty());
  donePill_->setVisible(s.done);
  // An unfinished step shows its own action word; a finished one shows the word for going on, or
  // for ending on the last step.
  main_->setLabel(!s.done ? s.action : isLast ? doneWord() : nextWord());
  main_->setEnabled(answerLoaded_);
  textLabel_->setText(isLast ? doneWord() : nextWord());
  textButton_->setVisible(!s.ask && !blocked());
  // A done step keeps the button's room but not its look.
  textLabel_->setVisible(!s.done);
  textButton_->setEnabled(!s.done && !s.ask && answerLoaded_);
  // The spoken name is set again here because the label's text has just changed.
  KitAccess::mark(textButton_, KitAccess::Role::Button, textLabel_->text());
}

bool ZuveziSteps::settled() const {
  // Both sides are in microseconds, and more than 699,999 means at least 700,000. A press at
  // exactly 700 ms counts.
  return StoreScope::clock(this).nowMicros() - shownAt_ > std::chrono::microseconds(settle).count() - 1;
}

bool ZuveziSteps::last() const { return step_ >= int(steps_.size()) - 1; }

bool ZuveziSteps::unanswered() const {
  const Step& s = steps_[shown_];
  return s.ask && !s.done;
}

// True when a required step is unfinished although access is allowed, or when the state is
// unknown. If access was refused the step does not block, since no apps could be chosen and the
// user would be stuck.
bool ZuveziSteps::blocked() const {
  const Step& s = steps_[shown_];
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  return s.need && !s.done && (!state || state->allowed());
}

QString ZuveziSteps::stepTitle() const { return shown_ >= 0 ? steps_[shown_].title : QString(); }

// Leaving is refused while a permission step is open or a required one blocks, and always when the
// page is for notifications only.
bool ZuveziSteps::backAllowed() const { return !options_.notificationsOnly && !unanswered() && !blocked(); }

void ZuveziSteps::back() {
  if (!backAllowed()) return;
  // Leaving this way tells the lock core nothing and locks nothing.
  if (Route* route = Route::of(this)) route->pop();
}

void ZuveziSteps::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    back();
    // Accepted even when back() refuses, so Escape does not travel on to a parent widget that
    // might act on it.
    event->accept();
    return;
  }
  KitWidget::keyPressEvent(event);
}

// A second press right after a step change is ignored, because fill() has just restarted the
// settle time.
void ZuveziSteps::next() {
  if (!settled()) return;
  if (last()) return close();
  ++step_;
  fill();
}

void ZuveziSteps::later() {
  if (!settled()) return;
  // Without a notification step there is nothing left to show, so this ends the set-up; otherwise
  // it skips straight to the last step.
  if (options_.notificationsOnly || !notifyWanted_) return close();
  step_ = int(steps_.size()) - 1;
  fill();
}

void ZuveziSteps::run() {
  if (!settled()) return;
  // Copied, because fill() replaces steps_ while the action may still be running.
  const Step s = steps_[shown_];
  s.run().then(this, [this, ask = s.ask](const Done&) {
    if (!isVisible() || closing_) return Done{};
    // The list is refreshed before moving on, so that next() judges the last step by the current
    // one.
    fill();
    if (advanceAfterRun_) {
      advanceAfterRun_ = false;
      next();
    } else if (ask) {
      // A permission step moves on whatever the answer was, so a refusal does not hold the user
      // here.
      next();
    }
    return Done{};
  });
}

Future<Done> ZuveziSteps::did(std::optional<ZuveziState> state) {
  // Stored first, because lockWhenReady() reads the state back from the store.
  StoreScope::read<LockBridge>(this).setZuvezi(state);
  return lockWhenReady();
}

Future<Done> ZuveziSteps::lockWhenReady() {
  if (!options_.lockWhenReady || locked_) return done();
  FocusControl& focus = StoreScope::read<FocusControl>(this);
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  const auto own = focus.ownSession();
  // Waits quietly until the state allows locking and there is an own session without a slot.
  // Returning here leaves locked_ false, so a later step or close() can try again.
  if (!state || !state->canLock || !own || own->slot) return done();
  // Set before the call starts, so that did() and close() cannot both lock the session.
  locked_ = true;
  return StoreScope::read<FocusLockCalls>(this).lockFocus().then([](const QString&) { return Done{}; });
}

// Runs in a fixed order: report the steps as done, store the answer, lock if that is now possible,
// then pop. closing_ lets this start only once and also stops run() from moving on.
void ZuveziSteps::close() {
  if (closing_) return;
  closing_ = true;
  LockBridge& lock = StoreScope::read<LockBridge>(this);
  QPointer<Route> route = Route::of(this);
  Zuvezi::stepsDone()
      .then(this, [this, &lock](const LockAnswer& answer) {
        lock.setZuvezi(answer);
        return lockWhenReady();
      })
      .then(this, [route](const Done&) {
        // Pops only if the page is still the current route, so another page that has come on top
        // is not closed in its place.
        if (route && route->current()) route->pop();
        return Done{};
      });
}

}  // namespace vamsu::app
