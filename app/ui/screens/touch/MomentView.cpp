/*
 * Draws the current touch moment of a TikScreen, as a card or as a full page. `fill()` is the way
 * in: it makes a key from the mode, the layout, the trees and the tap, has `build()` make new
 * widgets when that key differs, and then writes the moving values into them, such as clocks,
 * fades, the shake and the ring or tree. State is read from the screen and presses go back to it,
 * so the view decides nothing about the session itself. The picture is placed apart from filling,
 * whenever its area changes. `openBreakWheel` stands alone and asks for a break length in a sheet.
 */
#include "app/ui/screens/touch/MomentView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/Bound.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/routines/Routine.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusCardPicker.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusFrame.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/FocusSlot.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/touch/TikScreen.h"
#include "app/ui/screens/touch/TouchTexts.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "app/ui/focusparts/Tafel.h"

namespace vamsu::app::touch {

namespace {

using Mode = TikScreen::Mode;

// These names open the key by which `fill()` decides to rebuild, so two modes must not share one,
// or a change between them could keep the old widgets.
QString modeName(Mode m) {
  switch (m) {
    case Mode::intro: return QStringLiteral("intro");
    case Mode::timer: return QStringLiteral("timer");
    case Mode::rest: return QStringLiteral("rest");
    case Mode::wait: return QStringLiteral("wait");
    case Mode::locked: return QStringLiteral("locked");
    case Mode::done: return QStringLiteral("done");
    case Mode::choose: return QStringLiteral("choose");
    case Mode::routine: return QStringLiteral("routine");
  }
  return {};
}

constexpr int kRound = 62;
constexpr int kRoundGap = 14;

// One round break button: a number over its unit, or the three dots; drawn
// at 62 and scaled with its row.
class RoundChoice : public KitWidget {
 public:
  RoundChoice(const QString& number, const QString& unit, QWidget* parent) : KitWidget(parent), number_(number), unit_(unit) {}

  QSize sizeHint() const override { return {kRound, kRound}; }
  // A minimum of zero lets the row make the button smaller than its natural 62.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the painter counts in a 62 by 62 square whatever the real size, so text and
    // circle shrink together. At 31 pixels wide everything is drawn at half size.
    p.scale(width() / double(kRound), height() / double(kRound));
    const AppColors& c = ThemeX::c(this);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.surface);
    // Half a pixel inwards on each side, so that the one-wide outline falls inside the widget and
    // is not cut at its edge.
    p.drawEllipse(QRectF(0, 0, kRound, kRound).adjusted(0.5, 0.5, -0.5, -0.5));
    TextStyle big = ThemeX::ty(this).firstTitle().withWeight(600);
    // Large system text is capped at 1.3 here, since the number has to fit a strip 46 wide, with 8
    // left free on both sides of the 62.
    big.scale = std::min(big.scale, 1.3);
    big.tabular = true;
    TextStyle small = ThemeX::ty(this).meta();
    small.scale = std::min(small.scale, 1.3);
    const KitText::Block top = KitText::layout(number_, big, 46, 1);
    const double gap = unit_.isEmpty() ? 0 : small.lineHeight();
    // Number and unit are centred as one block: with heights of 30 and 16 it starts at (62 - 46) /
    // 2 = 8. Without a unit the gap is 0 and the number, or the dots, stands in the middle alone.
    const double y = (kRound - top.height - gap) / 2;
    KitText::draw(p, QPointF(8, y), 46, top, big, Qt::AlignHCenter, c.text);
    if (!unit_.isEmpty()) {
      KitText::draw(p, QPointF(8, y + top.height), 46, KitText::layout(unit_, small, 46, 1), small, Qt::AlignHCenter,
                    c.textSoft);
    }
  }

 private:
  QString number_, unit_;
};

// The row of round break buttons: 62 by 62 and 14 apart, centred; where
// the row is narrower than that, the whole row is scaled down to fit, so no
// button is ever cut.
class RoundRow : public KitWidget {
 public:
  RoundRow(const std::vector<QWidget*>& rounds, QWidget* parent) : KitWidget(parent), rounds_(rounds) {
    // The buttons arrive without a parent; from here the row owns them and places them by hand,
    // without a layout.
    for (QWidget* round : rounds_) round->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QSizePolicy policy = sizePolicy();
    // The row's height follows from its width, and the surrounding layout takes that into account
    // when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  QSize sizeHint() const override { return {natural(), kRound}; }
  // The zero width lets the column become narrower than the natural row; the scaling then takes up
  // the difference.
  QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return static_cast<int>(std::floor(kRound * share(width))); }

 protected:
  // Worked out for four buttons at width 200: the scale is 200 / 290 = 0.69, so a side is 42 and a
  // gap about 9.7. Together they take about 197, and the first button starts at 1.5.
  void resizeEvent(QResizeEvent* event) override {
    KitWidget::resizeEvent(event);
    const double k = share(width());
    const int side = static_cast<int>(std::floor(kRound * k));
    const double gap = kRoundGap * k;
    double x = (width() - (side * double(rounds_.size()) + gap * (double(rounds_.size()) - 1))) / 2;
    for (QWidget* round : rounds_) {
      // Each place is rounded from the exact running x, so rounding errors do not add up along the
      // row: the four start at 2, 53, 105 and 156.
      round->setGeometry(static_cast<int>(std::lround(x)), 0, side, side);
      x += side + gap;
    }
    // A new width can ask for another height. When it differs from the height before this resize,
    // the layout is told to measure again.
    if (heightForWidth(width()) != event->oldSize().height()) updateGeometry();
  }

 private:
  // Four buttons give 4 * 62 + 3 * 14 = 290. The `max` keeps the gaps from turning negative in an
  // empty row.
  int natural() const {
    const int n = static_cast<int>(rounds_.size());
    return n * kRound + std::max(0, n - 1) * kRoundGap;
  }
  // Never above 1, so a wide row keeps its buttons at 62. A width of zero or less, as before the
  // first layout, counts as full size, so the row does not ask for a height of 0.
  double share(int width) const { return width <= 0 ? 1 : std::min(1.0, width / double(natural())); }

  std::vector<QWidget*> rounds_;
};

// The moment's picture area: the tree slot and the ring inside it are
// placed whenever it takes a size or margins (the card gives it its
// overhang as margins), not only on the next fill.
class VisualBox : public QWidget {
 public:
  explicit VisualBox(std::function<void(QWidget*)> place) : place_(std::move(place)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place_(this);
  }
  // New margins do not have to change the size, and then no resize event comes; Qt reports them
  // with ContentsRectChange.
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ContentsRectChange) place_(this);
  }

 private:
  std::function<void(QWidget*)> place_;
};

// The lines' side margin: 20 on the page; on the card, whose body already
// stands inside the card, 12 (room for the shake).
int sideMargin(bool card) { return card ? 12 : 20; }

// The fade becomes the alpha of the text colour, from 0 for invisible to 1 for full. Type and
// colour are looked up through the widget that is passed in, so the style follows that widget's
// theme.
KitLabel::Style titleStyle(double fade = 1) {
  return [fade](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).pageTitle().withWeight(600);
    QColor color = ThemeX::c(w).text;
    color.setAlphaF(fade);
    s.color = color;
    return s;
  };
}
KitLabel::Style softStyle() {
  return [](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).body();
    s.color = ThemeX::c(w).textSoft;
    return s;
  };
}
KitLabel::Style clockStyle(bool hero) {
  return [hero](const QWidget* w) {
    TextStyle s = hero ? ThemeX::ty(w).hero() : ThemeX::ty(w).clock();
    // Digits of equal width keep a running clock from shifting sideways as its figures change.
    s.tabular = true;
    return s;
  };
}

}  // namespace

// Nothing is built yet; the first `fill()` finds an empty key and makes the widgets.
MomentView::MomentView(TikScreen* screen) : KitWidget(screen), s_(screen) {}

// At most one of `card()` and `page()` is set, by the layout of the last build; before the first
// fill both are null.
FocusCardFrame* MomentView::card() const { return card_; }
FocusFrame* MomentView::page() const { return page_; }

// The card or page is in no layout of this view, so its size has to be passed on by hand.
void MomentView::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  if (card_) card_->setGeometry(rect());
  if (page_) page_->setGeometry(rect());
}

QWidget* MomentView::closeButton() {
  auto* box = new QWidget;
  // The press area is larger than the picture: an icon of 20 with margins of 12 on both sides
  // makes 44.
  box->setFixedSize(44, 44);
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(12, 12, 12, 12);
  lay->addWidget(new AppIcon(AppIcons::close, 20, box, role(&AppColors::textSoft)));
  TikScreen* s = s_;
  auto* press = new Pressable(box, [s] {
    // The mode is read at the press, not when the button is made. While the screen waits for an
    // answer about stopping, closing counts as going on with the session.
    if (s->mode() == Mode::wait) {
      s->closeAndKeepGoing();
    } else {
      s->closeNow();
    }
  });
  press->setObjectName(QStringLiteral("sluit"));
  press->setToolTip(closeTip());
  KitAccess::mark(press, KitAccess::Role::Button, closeLabel());
  return press;
}

KitLabel* MomentView::line(QWidget* parent, const QString& text, bool title, const QString& key) {
  auto* label = new KitLabel(text, title ? titleStyle() : softStyle(), 2, parent);
  label->setAlignment(Qt::AlignHCenter);
  if (!key.isEmpty()) label->setObjectName(key);
  return label;
}

// The name comes from the course found by the session's id, else from the name stored in the
// session, else from `fallback`, else it is empty. The dot has the course's colour when the course
// was found and is the general one otherwise, so a session whose course is no longer found still
// shows its stored name beside a general dot.
QWidget* MomentView::courseRow(QWidget* parent, const std::optional<FocusSession>& session,
                               const std::optional<QString>& fallback, bool small) {
  const FocusChoice& choice = StoreScope::read<FocusChoice>(this);
  const std::optional<Course> course = session ? choice.courseOf(session->courseId) : std::nullopt;
  QString name = course ? course->name : session && session->courseName ? *session->courseName : fallback.value_or(QString());
  auto* row = new QWidget(parent);
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(small ? 6 : 8);
  lay->addStretch(1);
  const double dot = small ? 8 : 10;
  lay->addWidget(course ? new Dot(courseColor(course->color), dot, row) : Dot::general(dot, row), 0, Qt::AlignVCenter);
  auto* label = new KitLabel(name, [small](const QWidget* w) {
    TextStyle st = small ? ThemeX::ty(w).taskTitle() : ThemeX::ty(w).firstTitle();
    if (small) st.color = ThemeX::c(w).textSoft;
    return st;
  }, 2, row);
  label->setObjectName(QStringLiteral("tik-vak"));
  lay->addWidget(label, 0, Qt::AlignVCenter);
  lay->addStretch(1);
  return row;
}

// Adds nothing without a time. The label gets `column_` as its parent, so `build()` must have set
// that field before it calls this.
void MomentView::addRelock(QVBoxLayout* lay, const std::optional<Moment>& relock) {
  if (!relock) return;
  lay->addSpacing(2);
  auto* label = line(column_, Routine::relockLabel(*relock, StoreScope::read<FocusControl>(this).focusNow()), false,
                     QStringLiteral("weer-op-slot"));
  lines_.push_back(label);
  lay->addWidget(label);
}

// The page keeps its close button in each mode, and so does the card outside the timer, routine
// and intro modes. In those three it goes away when the moment will end without a press.
bool MomentView::closeShown() const {
  const Mode mode = s_->shownMode();
  if (!s_->cardLayout() || (mode != Mode::timer && mode != Mode::routine && mode != Mode::intro)) return true;
  // The timer and the touch-in end by themselves only when the dark focus
  // page takes over, or when no session runs and the moment closes; a
  // session of another device stays on the card until it is closed.
  const FocusControl& store = StoreScope::read<FocusControl>(this);
  // With a mirrored session that the dark page does not take over, `running` is true and `shows`
  // is false, so the button stays. With no session and a live shell it is hidden; without a live
  // shell it stays in either case.
  const bool running = store.ownSession() || store.mirroredSession();
  const bool endsItself = shell::Shell::live() > 0 && (!running || FocusDark::shows(store, StoreScope::read<LockBridge>(this), false));
  return !endsItself;
}

// Needs the trees setting and excludes the same cases that `lockRingShown()` accepts: a released
// routine, and a routine lock that is not the user's own in the locked or routine mode. Keep the
// two conditions in step, since `fill()` puts the padlock in the ring on the branch without trees.
bool MomentView::treesShown() const {
  const Mode mode = s_->shownMode();
  const auto& tap = s_->current();
  const bool released = mode == Mode::done && tap && tap->outcome == QStringLiteral("routineUit");
  const bool routineView = s_->routineLock() && !s_->mine();
  return StoreScope::read<StoreSettings>(this).trees() && !released &&
         !(routineView && (mode == Mode::locked || mode == Mode::routine));
}

QWidget* MomentView::breakChoices(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* lay = new QVBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(14);
  auto* title = new KitLabel(choiceTitle(), [](const QWidget* w) { return ThemeX::ty(w).firstTitle().withWeight(700); },
                             1, box);
  title->setAlignment(Qt::AlignHCenter);
  title->setObjectName(QStringLiteral("pauze-titel"));
  lay->addWidget(title);
  std::vector<QWidget*> rounds;
  TikScreen* s = s_;
  // Each of these starts a break of its own length at once; the button with the dots, added after
  // them, opens the wheel first.
  for (int minutes : {5, 10, 15}) {
    auto* round = new RoundChoice(QString::number(minutes), minUnit(), nullptr);
    auto* press = new Pressable(round, [s, minutes] { s->takeBreak(minutes); });
    press->setObjectName(QStringLiteral("pauze-%1").arg(minutes));
    KitAccess::mark(press, KitAccess::Role::Button, breakLabel(minutes));
    rounds.push_back(press);
  }
  auto* own = new Pressable(new RoundChoice(QStringLiteral("···"), QString(), nullptr), [s] { s->openWheel(); });
  own->setObjectName(QStringLiteral("pauze-eigen"));
  KitAccess::mark(own, KitAccess::Role::Button, ownLengthText());
  rounds.push_back(own);
  lay->addWidget(new RoundRow(rounds, box));
  return box;
}

// Makes all widgets for the shown mode and hands them to the card or page at the end. Clocks and
// other changing texts are left empty here, so a `fill()` has to follow, as it does in the one
// that calls this.
void MomentView::build(const QString& key) {
  key_ = key;
  // The old pieces may be inside the press that changed the mode.
  for (QWidget* old : {static_cast<QWidget*>(card_), static_cast<QWidget*>(page_)}) {
    if (!old) continue;
    old->hide();
    old->deleteLater();
  }
  card_ = nullptr;
  page_ = nullptr;
  // These fields point into the widgets just given up, so they are cleared before new ones are
  // made. A null `ringIcon_` also makes `fill()` put a fresh icon in the new ring.
  ringIcon_ = nullptr;
  close_ = nullptr;
  lines_.clear();
  const bool card = s_->cardLayout();
  const Mode mode = s_->shownMode();
  const bool timer = mode == Mode::timer || mode == Mode::routine;
  // Made without a parent; the card or page takes it in at the end, once its content is complete.
  auto* column = new QWidget;
  auto* lay = new QVBoxLayout(column);
  lay->setContentsMargins(sideMargin(card), 0, sideMargin(card), 0);
  lay->setSpacing(8);
  column_ = column;
  // The visual: a ring holding an icon or text, else the tree slot.
  auto* visual = new VisualBox([this](QWidget* box) { placeVisual(box); });
  slot_ = new FocusSlot(visual);
  ring_ = new FocusRing(FocusRingLook{}, visual);
  ring_->setObjectName(QStringLiteral("tik-ring"));
  main_ = nullptr;
  clock_ = nullptr;
  sub_ = nullptr;
  round_ = nullptr;
  picker_ = nullptr;

  const auto& tap = s_->current();
  const QString outcome = tap ? tap->outcome : QString();
  // The page without trees holds the moment's title or figure inside its
  // ring; the card and the tree put it under the picture.
  const bool inRing = !card && !treesShown();
  figure_ = nullptr;
  figureShift_ = nullptr;
  titleLock_ = nullptr;
  QWidget* figure = nullptr;
  if (mode == Mode::intro) {
    main_ = new KitLabel(focusOnText(), titleStyle(), 1);
    main_->setObjectName(QStringLiteral("focus-aan"));
    main_->setAlignment(Qt::AlignHCenter);
    // The title row: the lock beside the title, or over it in the ring.
    figure = new QWidget;
    QBoxLayout* row = inRing ? static_cast<QBoxLayout*>(new QVBoxLayout(figure))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(figure));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(inRing ? 12 : 10);
    // The padlock stands in the title row when the tap came with a lock; otherwise `titleLock_`
    // stays null and `fill()` skips its fade.
    if (tap && tap->locked) {
      titleLock_ = new AppIcon(AppIcons::lock, inRing ? 22 : 20, figure);
      titleLock_->setObjectName(QStringLiteral("focus-aan-slot"));
      row->addWidget(titleLock_, 0, Qt::AlignCenter);
    }
    row->addWidget(main_, 0, Qt::AlignCenter);
    // This row's top and bottom margins are what `fill()` moves to make the title rise.
    figureShift_ = figure;
  } else if (mode == Mode::wait || mode == Mode::choose) {
    // Left empty: `fill()` writes the time, as it changes while the widgets stay.
    main_ = new KitLabel(QString(), clockStyle(!card), 1);
    main_->setObjectName(QStringLiteral("tik-klok"));
  } else if (mode == Mode::locked) {
    figure = new AppIcon(AppIcons::lock, 28);
  } else if (mode == Mode::done && tap && tap->table && card) {
    main_ = new KitLabel(mealDoneText(), titleStyle(), 1);
    main_->setObjectName(QStringLiteral("smakelijk"));
    // A meal of 0 minutes shows the title alone; then `main_` itself becomes the figure below.
    if (tap->minutes > 0) {
      figure = new QWidget;
      auto* stack = new QVBoxLayout(figure);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(10);
      main_->setAlignment(Qt::AlignHCenter);
      stack->addWidget(main_);
      auto* minutes = new KitLabel(fmtMinutes(tap->minutes),
                                   [](const QWidget* w) { return ThemeX::ty(w).firstTitle().withWeight(400); }, 1, figure);
      minutes->setAlignment(Qt::AlignHCenter);
      minutes->setObjectName(QStringLiteral("smakelijk-minuten"));
      stack->addWidget(minutes);
    }
  } else if (mode == Mode::done && outcome == QStringLiteral("gestopt")) {
    main_ = new KitLabel(QString(), clockStyle(!card), 1);
    main_->setObjectName(QStringLiteral("tik-minuten"));
  }
  if (main_) main_->setAlignment(Qt::AlignHCenter);
  // Where no special row was made the label is the figure. Both can be null, as in the timer and
  // rest modes, and then neither ring nor column gets one.
  if (!figure) figure = main_;
  if (figure && inRing) {
    figure_ = figure;
    ring_->setChild(figure);
  } else if (figure) {
    lay->addWidget(figure, 0, Qt::AlignHCenter);
  }
  // The lines under it.
  const auto add = [&](const QString& text, bool title, const QString& k = {}) {
    lines_.push_back(line(column, text, title, k));
    lay->addWidget(lines_.back());
  };
  // Clock and line under it are filled by `fillTimer()`, which finds them through `clock_` and
  // `sub_`.
  if (timer) {
    clock_ = FocusTimerParts::makeClock(column);
    lay->addWidget(clock_);
    sub_ = new KitLabel(QString(), softStyle(), 2, column);
    sub_->setAlignment(Qt::AlignHCenter);
    sub_->setObjectName(QStringLiteral("tik-sub"));
    lay->addWidget(sub_);
  } else if (mode == Mode::done && (outcome == QStringLiteral("routineUit"))) {
    add(releasedText(), true);
    // `tap` is set here, since `outcome` stays empty without one.
    addRelock(lay, tap->relock);
  } else if (mode == Mode::intro && tap && tap->table) {
    auto* table = new KitLabel(tree::Tafel::line(), [](const QWidget* w) {
      TextStyle st = ThemeX::ty(w).firstTitle();
      st.color = ThemeX::c(w).textSoft;
      return st;
    }, 2, column);
    table->setAlignment(Qt::AlignHCenter);
    table->setObjectName(QStringLiteral("aan-tafel"));
    lay->addWidget(table);
  } else if (mode == Mode::intro) {
    const auto session = s_->session();
    lay->addWidget(courseRow(column, session, tap ? tap->course : std::nullopt, false));
    if (session) {
      if (auto task = StoreScope::read<FocusControl>(this).taskTitle(*session)) add(*task, false);
    }
  } else if (mode == Mode::choose) {
    lay->addWidget(breakChoices(column));
  } else if (mode == Mode::rest) {
    add(breakStartedText(), true, QStringLiteral("pauze-kop"));
    // At least 1, so a break counted as 0 minutes does not read as none.
    add(breakAgainText(std::max(1, s_->breakStarted())), false, QStringLiteral("pauze-regel"));
  } else if (mode == Mode::wait) {
    add(sureText(), true, QStringLiteral("weet-je-het-zeker"));
    if (const auto session = s_->session()) add(session->viewAt(StoreScope::read<FocusControl>(this).focusNow()).line, false);
  } else if (mode == Mode::locked) {
    // No tap, or 0 minutes left, is shown as 1, since the text says that the lock still holds.
    add(stillLockedText(std::max(1, tap ? tap->minutes : 0)), true, QStringLiteral("nog"));
  } else if (mode == Mode::done && !(tap && tap->table && card)) {
    add(focusOffText(), true, QStringLiteral("focus-uit"));
    if (outcome == QStringLiteral("gestopt")) {
      // The fallback name is sought in steps: the tap's course, the name in the held session, then
      // the course found by that session's id, by its short name if it has one. If all fail, the
      // row is left out.
      std::optional<QString> course = tap->course;
      if (!course && s_->held()) course = s_->held()->courseName;
      if (!course && s_->held()) {
        if (const auto c = StoreScope::read<FocusChoice>(this).courseOf(s_->held()->courseId)) {
          course = c->shortName.value_or(c->name);
        }
      }
      // The held session goes along, so a course found by its id gives name and colour, and the
      // name worked out above serves when that and the session's own name are lacking.
      if (course) lay->addWidget(courseRow(column, s_->held(), tap->course ? tap->course : course, true));
      addRelock(lay, tap->relock);
      if (auto text = s_->treeText()) add(*text, false, QStringLiteral("tik-boom-volgende"));
    }
  }
  // Takes up the spare height, so the lines stay together at the top of the column.
  lay->addStretch(1);

  // Buttons.
  QWidget* buttons = nullptr;
  TikScreen* s = s_;
  if (mode == Mode::wait) {
    buttons = new QWidget;
    auto* bl = new QVBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(card ? 4 : 12);
    auto* keep = new PrimaryButton(keepGoingText(), [s] { s->keepGoing(); }, PrimaryButton::Options{false, true, false},
                                   buttons);
    keep->setObjectName(QStringLiteral("ik-ga-door"));
    keep->setFixedWidth(260);
    bl->addWidget(keep, 0, Qt::AlignHCenter);
    // `true` marks the stop as confirmed in this question; the timer's round button calls the same
    // method with `false`.
    auto* stop = new TextAction(stopAnywayText(), [s] { s->stopPressed(true); }, buttons);
    stop->setObjectName(QStringLiteral("stoppen"));
    bl->addWidget(stop, 0, Qt::AlignHCenter);
  } else if (mode == Mode::choose && !card) {
    // The page offers tapping out as a wide button. The card has the round button for it, which
    // `fillTimer()` gives the same name and the same action.
    auto* out = new PrimaryButton(tapOutAnywayText(), [s] { s->chooseTapOut(); }, buttons);
    out->setObjectName(QStringLiteral("kies-uittikken"));
    buttons = out;
  } else if (mode == Mode::choose || timer) {
    // Made blank: look, action and name depend on the session and come from `fillTimer()`.
    round_ = new FocusRoundButton(FocusRoundLook{}, {});
    buttons = round_;
  }

  if (card) {
    card_ = new FocusCardFrame(this);
    card_->setObjectName(QStringLiteral("tik-kaart"));
    card_->setDark(true);
    card_->setVisual(visual);
    // Shown or hidden with every fill: whether the moment ends by itself
    // follows the session (`closeShown`).
    close_ = closeButton();
    card_->setTrailing(close_);
    // The last item of the column is the stretch, so inserting at `count() - 1` puts the buttons
    // right under the text. Clearing `buttons` afterwards keeps them from being handed to the
    // card's button place too.
    if (buttons && mode == Mode::wait) {
      // The card's button place is sized for one round button.
      lay->insertWidget(lay->count() - 1, buttons, 0, Qt::AlignHCenter);
      buttons = nullptr;
    }
    card_->setBody(column);
    if (buttons) card_->setButton(buttons);
    if (mode == Mode::choose) {
      // The wheel opens on the screen's break length and writes each turn back to the screen,
      // within 1 to 60 minutes. Its cancel action and the card's away callback both end in
      // `wheelCancel`.
      picker_ = new FocusCardPicker([s] { s->wheelCancel(); }, [s] { s->wheelDone(); },
                                    [s](double row) {
                                      auto* wheel = new TimeWheel(std::chrono::minutes(s->breakLength()),
                                                                  [s](std::chrono::minutes m) { s->setBreakLength(int(m.count())); },
                                                                  row, TimeWheel::Range{1, 60});
                                      wheel->setObjectName(QStringLiteral("pauzewiel"));
                                      return wheel;
                                    },
                                    breakText(), QStringLiteral("pauze"));
      card_->setPicker(picker_);
      card_->setOnAway([s] { s->wheelCancel(); });
    }
    // Sized at once, because a build in a view that already has its size brings no resize event to
    // do it.
    card_->setGeometry(rect());
    card_->show();
  } else {
    page_ = new FocusFrame(this);
    page_->setObjectName(QStringLiteral("tik-pagina"));
    page_->setTrailing(closeButton());
    // The emergency stop is offered on the page while the timer, the routine or the intro shows.
    if (timer || mode == Mode::intro) {
      auto* emergency = new FocusQuietAction(FocusTimerParts::emergencyText(), [s] { s->emergencyPressed(); });
      emergency->setObjectName(QStringLiteral("noodstop"));
      page_->setLeading(emergency);
    }
    page_->setVisual(visual);
    page_->setBelow(column);
    if (buttons) {
      // The round button's glow needs room around its disc, as on the card.
      if (round_) round_->setGlowRoom(true);
      // A box around the button lets it keep its own width in the middle of the page's bottom.
      auto* bottom = new QWidget;
      auto* bl = new QVBoxLayout(bottom);
      bl->setContentsMargins(0, 0, 0, 0);
      bl->addWidget(buttons, 0, Qt::AlignHCenter);
      page_->setBottom(bottom);
    }
    page_->setGeometry(rect());
    page_->show();
  }
}

// Safe to call as often as something changes: while the key is the same, the widgets stay and get
// new values. A value that `build()` reads must therefore be part of the key, change together with
// it, or be written again here.
void MomentView::fill() {
  const Mode mode = s_->shownMode();
  const bool card = s_->cardLayout();
  const bool wheel = s_->wheelOpen();
  // For a finished session on a card with trees this gives "done/card/trees/gestopt1200" when the
  // tap's `at` is 1200. Because `at` is in it, a second tap with the same outcome gets new widgets
  // as well.
  const QString key = modeName(mode) + (card ? QStringLiteral("/card") : QStringLiteral("/page")) +
                      (treesShown() ? QStringLiteral("/trees") : QString()) +
                      (s_->current() ? QStringLiteral("/") + s_->current()->outcome + QString::number(s_->current()->at)
                                     : QString());
  if (key != key_) build(key);
  FocusControl& store = StoreScope::read<FocusControl>(this);
  const auto tap = s_->current();
  const auto session = s_->session();
  const Moment now = store.focusNow();
  const std::optional<FocusView> view =
      session ? std::optional<FocusView>(session->viewAt(now)) : std::nullopt;
  // The moment's figure.
  if (main_) {
    if (mode == Mode::intro) {
      const double fade = s_->titleFade();
      main_->setStyle(titleStyle(fade));
      // The whole title row fades: the padlock with the words.
      if (titleLock_) {
        titleLock_->setColor([fade](const AppColors& c) {
          QColor color = c.text;
          color.setAlphaF(fade);
          return color;
        });
      }
      // The title rises 6 pixels into place as it fades in; the row keeps
      // its height so nothing under it moves.
      if (figureShift_) {
        // Top and bottom margin add up to 6 at each step: at a fade of 0 they are 6 and 0, at 0.5
        // they are 3 and 3, at 1 they are 0 and 6.
        const int down = int(std::lround(6 * (1 - fade)));
        figureShift_->layout()->setContentsMargins(0, down, 0, 6 - down);
      }
    } else if (mode == Mode::wait || mode == Mode::choose) {
      // Choosing a break shows the time left, or the time focused for a session without an end.
      // The wait mode shows the time focused in both cases, and without a session the clock stands
      // at zero.
      std::chrono::microseconds shown = view ? (view->left ? *view->left : view->focus) : std::chrono::microseconds(0);
      if (mode == Mode::wait && view) shown = view->focus;
      main_->setText(fmtClock(shown));
    } else if (tap && tap->outcome == QStringLiteral("gestopt") && !tap->table) {
      main_->setText(fmtMinutes(s_->countUp()));
    }
  }
  if (column_) {
    const int dx = int(std::lround(s_->shake()));
    const int side = sideMargin(card);
    // What one side gains the other loses, so the text keeps its width during the shake and no
    // line wraps differently. With a side of 20 and a shift of 5 the margins are 25 and 15.
    column_->layout()->setContentsMargins(side + dx, 0, side - dx, 0);
    // A box layout gives a wrapping line its one-line hint: each takes the
    // height of its lines at the column's width.
    const int width = std::max(1, column_->width() - 2 * side);
    for (KitLabel* label : column_->findChildren<KitLabel*>()) {
      if (label->hasHeightForWidth()) label->setMinimumHeight(label->heightForWidth(width));
    }
  }
  if (card_) {
    // Set before the refresh below, so the card is refreshed with the button as it is now.
    if (close_) close_->setVisible(closeShown());
    card_->setPicking(mode == Mode::choose && wheel);
    card_->refresh();
  }
  // The visual.
  const std::optional<Course> course = s_->courseOf(session);
  // The slot's parent is the picture area that `build()` made, which is why no field is kept for
  // it.
  QWidget* visual = slot_ ? slot_->parentWidget() : nullptr;
  if (visual && slot_ && ring_) {
    // Comes before the ring's look is made, because that look takes over the size set here.
    placeVisual(visual);
    if (treesShown()) {
      ring_->hide();
      slot_->show();
      FocusSlot::Input in;
      in.store = &store;
      in.trees = true;
      in.course = course;
      // After the end there is no running session, and the one the screen held keeps the tree in
      // place.
      in.session = session ? session : s_->held();
      in.now = now;
      in.dim = mode == Mode::rest || mode == Mode::wait || mode == Mode::locked;
      // The tree grows into view during the intro; in the other modes it is shown whole.
      in.reveal = mode == Mode::intro ? s_->reveal() : 1;
      slot_->set(in);
    } else {
      slot_->hide();
      ring_->show();
      FocusRingLook look;
      // The size is carried over from the ring, as a fresh look would lose what `placeVisual`
      // worked out.
      look.size = ring_->look().size;
      if (lockRingShown()) {
        look.full = true;
      } else if (mode == Mode::intro) {
        look.progress = s_->ringFill();
      } else if (mode == Mode::done) {
        look.full = true;
      } else {
        // The ring shows how far the session is, muted in the modes where it stands still or
        // waits, and in full colour while a break is being chosen.
        look.progress = view ? view->progress : 0;
        look.muted = mode != Mode::choose;
      }
      ring_->setLook(look);
      // Made once for each ring and kept until the next build, so repeated fills do not stack up
      // icons. The padlock is open for a released routine and closed otherwise.
      if (lockRingShown() && !ringIcon_) {
        const bool released = mode == Mode::done && tap && tap->outcome == QStringLiteral("routineUit");
        ringIcon_ = new AppIcon(released ? AppIcons::lockOpen : AppIcons::lock, 40, nullptr);
        ring_->setChild(ringIcon_);
      }
    }
  }
  // The modes that have a clock line or a round button.
  if (mode == Mode::timer || mode == Mode::routine || mode == Mode::choose) fillTimer();
}

bool MomentView::smallerPicture() const {
  const Mode mode = s_->shownMode();
  return !s_->cardLayout() && (mode == Mode::wait || mode == Mode::choose || mode == Mode::rest || mode == Mode::locked);
}

// True where a padlock in a full ring replaces the tree or the progress, even with the trees
// setting on.
bool MomentView::lockRingShown() const {
  const Mode mode = s_->shownMode();
  const auto& tap = s_->current();
  const bool released = mode == Mode::done && tap && tap->outcome == QStringLiteral("routineUit");
  const bool routineView = s_->routineLock() && !s_->mine();
  return released || (routineView && (mode == Mode::locked || mode == Mode::routine));
}

// Called by `fill()` and by the picture area itself on a new size or new margins, so it has to
// give the same result when repeated.
void MomentView::placeVisual(QWidget* visual) {
  // An old view's area may still get a size on its way out.
  if (!slot_ || !ring_ || slot_->parentWidget() != visual) return;
  // The card gives its visual an overhang as margins; the picture's area
  // is inside them, so the tree stands on the card's ground line.
  const QRect box = visual->contentsRect();
  const QSize area = box.size();
  const bool smaller = smallerPicture();
  if (treesShown()) {
    // The slot covers the whole area, overhang included, and gets the same margins, so its picture
    // still falls within the contents.
    slot_->setContentsMargins(visual->contentsMargins());
    if (smaller) {
      // Four fifths of the area, centred and standing on its lower edge so the ground stays where
      // it was: in 200 by 100 the slot is 160 by 80, placed 20 from the left and 20 from the top.
      const QSize small(int(area.width() * 0.8), int(area.height() * 0.8));
      slot_->setGeometry(
          QRect(box.topLeft() + QPoint((area.width() - small.width()) / 2, area.height() - small.height()), small));
    } else {
      slot_->setGeometry(visual->rect());
    }
    return;
  }
  const bool routineView = s_->routineLock() && !s_->mine();
  const double side = std::min(area.width(), area.height());
  const double z = ThemeX::zoom(this);
  // At zoom 1 an area of 400 by 300 gives a ring of 248, or 220 in the modes with a smaller
  // picture. A routine lock that is not the user's own keeps the larger one.
  const double ringSide = std::min(side, 248.0) * z * (smaller && !routineView ? 220.0 / 248.0 : 1.0);
  FocusRingLook look = ring_->look();
  // The look takes its size without the zoom, while the geometry below needs it with the zoom.
  look.size = ringSide / z;
  ring_->setLook(look);
  ring_->setGeometry(QRect(box.left() + int((area.width() - ringSide) / 2),
                           box.top() + int((area.height() - ringSide) / 2), int(ringSide), int(ringSide)));
}

// Gathers the session, lock and flash state into FocusTimerParts and lets that work out the clock,
// the line and the button. In the choose mode there is no clock or line, and on its page no round
// button either, hence the null checks.
void MomentView::fillTimer() {
  FocusControl& store = StoreScope::read<FocusControl>(this);
  TikScreen* s = s_;
  FocusTimerParts parts;
  parts.store = &store;
  parts.lock = &StoreScope::read<LockBridge>(this);
  parts.choice = &StoreScope::read<FocusChoice>(this);
  parts.session = s_->session();
  parts.fallbackSession = s_->held();
  parts.now = store.focusNow();
  parts.routineLock = s_->routineLock();
  parts.routineMode = s_->shownMode() == Mode::routine;
  parts.flash = s_->flash();
  // A flash without a text of its own shows the words for focus being on.
  parts.flashText = s_->flash() ? std::optional<QString>(s_->flashText().value_or(focusOnText())) : std::nullopt;
  parts.pulse = s_->pulse();
  parts.onStop = [s] { s->stopPressed(false); };
  parts.onLock = [s] { s->lockPressed(); };
  parts.onEmergency = [s] { s->emergencyPressed(); };
  if (clock_) parts.applyClock(clock_);
  if (sub_) sub_->setText(parts.subText().value_or(QString()));
  if (!round_) return;
  // The card knows its button size once it has been laid out; until then, and on the page, 120 is
  // used.
  const double size = card_ && card_->cardLayout().buttonSize > 0 ? card_->cardLayout().buttonSize : 120;
  // While a break is chosen the round button taps out, whatever the session would offer on it, so
  // this returns before the usual choice.
  if (s_->shownMode() == Mode::choose) {
    FocusRoundLook look;
    look.size = size;
    look.label = tapOutAnywayText();
    look.icon = FocusIcon::of(AppIcons::lock, 20, role(&AppColors::text));
    round_->setLook(look);
    round_->setOnTap([s] { s->chooseTapOut(); });
    round_->setObjectName(QStringLiteral("kies-uittikken"));
    return;
  }
  const std::optional<FocusTimerParts::Button> b = parts.button(size);
  // No button for this state: it is hidden, not removed, because a later fill with the same
  // widgets can need it again.
  if (!b) {
    round_->hide();
    return;
  }
  round_->show();
  round_->setLook(b->look);
  // The action needs this view as its context, so the guarded pointer makes a press do nothing
  // once the view is gone.
  QPointer<QWidget> self(this);
  // A button without an action gets an empty tap, which also clears the one from an earlier fill.
  round_->setOnTap(b->action ? std::function<void()>([self, action = b->action] {
    if (self) action(self);
  })
                             : std::function<void()>());
  round_->setObjectName(b->key);
}

// Opens on `minutes` and calls `done` when the user saves; closing the sheet in another way leaves
// `done` uncalled. The future drops the sheet's own result, so it tells that the sheet has ended
// and not which length was chosen.
Future<Done> openBreakWheel(QWidget* context, int minutes, std::function<void(int)> done) {
  // Shared, since the wheel and the save action both use the value after this function has
  // returned.
  auto value = std::make_shared<int>(minutes);
  return showSheet(context, [value, done](QWidget* parent) -> QWidget* {
           auto* wheel = new TimeWheel(std::chrono::minutes(*value),
                                       [value](std::chrono::minutes m) { *value = int(m.count()); }, 52,
                                       TimeWheel::Range{1, 60});
           wheel->setObjectName(QStringLiteral("pauzewiel"));
           SheetFrame::Settings settings;
           settings.title = breakText();
           settings.children = {wheel};
           settings.saveLabel = breakText();
           // The save action is made before the frame it has to close, so it gets an empty holder
           // that is filled once the frame exists.
           auto self = std::make_shared<QPointer<SheetFrame>>();
           settings.onSave = [value, done, self]() -> Future<Done> {
             done(*value);
             // Closed once its save cycle has ended.
             if (QPointer<SheetFrame> frame = *self) {
               // The queued call pops the route after this handler has returned. The frame is
               // checked again then, as it may have gone in the meantime.
               QMetaObject::invokeMethod(frame, [frame] {
                 if (Route* route = frame ? Route::of(frame) : nullptr) route->pop();
               }, Qt::QueuedConnection);
             }
             return Future<Done>::ready(Done{});
           };
           auto* frame = new SheetFrame(settings, parent);
           *self = frame;
           frame->setObjectName(QStringLiteral("pauze-blad"));
           return frame;
         })
      .then([](const std::any&) { return Done{}; });
}

}  // namespace vamsu::app::touch
