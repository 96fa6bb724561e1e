/*
 * Fills and lays out the card's two faces, one that starts a session and one that shows it
 * running. A fill first sets texts, looks, actions and visibility, then calls place, which reads
 * the size hints those changes produced. Place both measures and sets geometry, by its apply flag,
 * so height and layout come from one calculation. The flag wide_, taken from the theme at each
 * fill, picks between a single column and a ring with a column beside it. Buttons are kept across
 * fills and replaced when their form or label changes, so a tick leaves them standing.
 */
#include "app/ui/screens/focusscreen/FocusCardFaces.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/routines/RoutineLockRing.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// Wraps a style so that the zoom is read when the label asks for it, not when the label is made: a
// scale of 1 at zoom 1.25 comes out as 1.25, and a later zoom gives a new result without a new
// label.
KitLabel::Style zoomed(std::function<TextStyle(const QWidget*)> style) {
  return [style = std::move(style)](const QWidget* w) {
    const TextStyle s = style(w);
    return s.withScale(s.scale * ThemeX::zoom(w));
  };
}

QString blockPrefix() { return tr4("Bloklengte, ", "Block length, ", "Durée du bloc, ", "Blocklänge, "); }
QString startText() { return tr4("Start", "Start", "Démarrer", "Start"); }
QString endPrefix() { return tr4("Einde, ", "End, ", "Fin, ", "Ende, "); }
QString timePrefix() { return tr4("Tijd, ", "Time, ", "Durée, ", "Zeit, "); }
QString setTimeText() { return tr4("Tijd instellen", "Set time", "Régler la durée", "Zeit einstellen"); }
QString noTimeText() { return tr4("Geen tijd", "No limit", "Sans limite", "Ohne Zeit"); }
QString chooseNowPrefix() {
  return tr4("Bezigheid kiezen, nu ", "Choose activity, currently ", "Choisir une activité, actuellement ",
             "Aktivität wählen, jetzt ");
}

// An empty short name counts as none and gives way to the full name. No course gives an empty
// string, which the running face takes as the sign to look for another name.
QString courseLabel(const std::optional<Course>& course) {
  if (!course) return {};
  return course->shortName && !course->shortName->isEmpty() ? *course->shortName : course->name;
}

// The lock state names a device this one follows.
bool following(const LockBridge& lock) {
  const auto state = lock.zuvezi();
  return state && state->followDevice.has_value();
}

// A routine lock counts here only while the state also has nfc set; otherwise the rest face shows
// its normal length figure.
std::optional<RoutineLock> routineOf(const LockBridge& lock) {
  const auto state = lock.zuvezi();
  if (!state || !state->nfc) return std::nullopt;
  return state->routineLock;
}

// The instance can be null, so callers test it before they use it.
FocusTouch* touch() { return FocusTouch::instance(); }

FocusPillLook chipLook() {
  FocusPillLook look;
  look.lead = FocusPillLook::Lead::glyph;
  look.leadIcon = FocusIcon::of(FocusGlyph::timer, 15, role(&AppColors::textSoft));
  look.fill = role(&AppColors::track);
  look.labelColor = role(&AppColors::text);
  return look;
}

// The time chip: one capsule in the track colour at least 36 high, holding
// the tappable time and, with a length set, its clear button. Its size is
// that of its two parts, so the row and the column place it whole.
class TimeChip : public KitWidget {
 public:
  explicit TimeChip(QWidget* parent) : KitWidget(parent) {
    setObjectName(QStringLiteral("tijd"));
    FocusPillLook look = chipLook();
    // The capsule behind both parts is painted by this widget, so the time pill drops the track
    // fill it would have from the shared look.
    look.fill = {};
    main = new FocusPill(look, {}, this);
    main->setObjectName(QStringLiteral("tijd-kies"));
    FocusPillLook wipe;
    wipe.lead = FocusPillLook::Lead::glyph;
    wipe.leadIcon = FocusIcon::of(FocusGlyph::clear, 13, role(&AppColors::textSoft));
    wipe.padding = 6;
    wipe.paddingEnd = 12;
    clear = new FocusPill(wipe, {}, this);
    clear->setObjectName(QStringLiteral("tijd-wissen"));
  }

  // With minutes above 0 the clear button appears and the time's right padding shrinks from 14 to
  // 6, as the button follows directly. The parts are placed here too, because a new label need not
  // change the chip's own size and so may bring no resize event.
  void set(int minutes, const QString& label) {
    FocusPillLook look = main->look();
    look.label = label;
    look.paddingEnd = minutes > 0 ? 6 : 14;
    main->setLook(look);
    clear->setVisible(minutes > 0);
    place();
    updateGeometry();
  }

  QSize sizeHint() const override {
    const QSize a = main->sizeHint();
    // A hidden clear button takes no width. isHidden reads the button's own flag, so the hint is
    // also right while the chip's parents are not yet on screen.
    const QSize b = clear->isHidden() ? QSize(0, 0) : clear->sizeHint();
    // The least height follows the zoom: 36 at zoom 1, 45 at zoom 1.25.
    const int least = static_cast<int>(std::round(36 * ThemeX::zoom(this)));
    return {a.width() + b.width(), std::max({least, a.height(), b.height()})};
  }

  FocusPill* main;
  FocusPill* clear;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void themeChanged() override {
    KitWidget::themeChanged();
    place();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).track);
    const QRectF r(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  }

 private:
  // The parts touch, with the clear button starting where the time's hinted width ends, and each
  // is centred in the height by itself.
  void place() {
    const QSize a = main->sizeHint(), b = clear->sizeHint();
    main->setGeometry(0, (height() - a.height()) / 2, a.width(), a.height());
    clear->setGeometry(a.width(), (height() - b.height()) / 2, b.width(), b.height());
  }
};

// A widget that stands for a given height only (the balance over the
// clock).
class Spacer : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {0, h}; }
  int h = 0;
};

}  // namespace

// Stacks the visible pieces from y down and returns the height used; without apply nothing moves.
// A missing or hidden piece takes its gap with it, and the first visible one has no gap above.
// Pieces of 248 and 36 with a gap of 18 at zoom 1 start at 0 and 266 and return 302.
int CardColumn::lay(int x, int y, int width, double z, bool apply) const {
  int at = y;
  int below = 0;  // the last piece's room that reaches past the column
  bool first = true;
  for (const Item& item : items) {
    if (!item.widget || item.widget->isHidden()) continue;
    if (!first) at += static_cast<int>(std::round(item.gap * z));
    first = false;
    // A round button's glow room takes no place in the column: it lies
    // around its box, under the pieces beside it.
    const auto* round = qobject_cast<const FocusRoundButton*>(item.widget);
    const QMargins room = round ? round->contentsMargins() : QMargins();
    // The glow margins are taken off the hint here and added back to the geometry below, so the
    // column counts the bare button while the widget still gets space to paint its glow.
    const QSize hint = item.widget->sizeHint().shrunkBy(room);
    const int w = item.align == Align::stretch ? width : std::min(hint.width(), width);
    // The height is asked for only after the width is settled, since wrapping pieces grow taller
    // as they get narrower.
    const int h = item.widget->hasHeightForWidth() ? item.widget->heightForWidth(w) : hint.height();
    if (apply) {
      const int left = item.align == Align::centre ? x + (width - w) / 2 : x;
      item.widget->setGeometry(QRect(left, at, w, h).marginsAdded(room));
      // A widget with glow margins overlaps its neighbours, so it goes to the bottom of the stack,
      // where it neither covers them nor takes their clicks.
      if (!room.isNull()) item.widget->lower();
    }
    at += h;
    // Overwritten by each visible piece, so only the last one's margin reaches the returned
    // height.
    below = room.bottom();
  }
  // The face holds the glow under its last piece, or the glow is cut.
  return at - y + below;
}

// ---- rest face -------------------------------------------------------------

FocusCard::Rest::Rest(QWidget* parent) : PlacedFace(parent) {
  setObjectName(QStringLiteral("focus-rust-kaart"));
  ring_ = new FocusRing(FocusRingLook{}, this);
  figureText_ = new KitLabel(QString(), zoomed([](const QWidget* w) { return ThemeX::ty(w).hero(); }), 1);
  figureText_->setAlignment(Qt::AlignHCenter);
  // The figure starts without an action; fill decides whether it can be tapped.
  figure_ = new Pressable(figureText_, {});
  figure_->setObjectName(QStringLiteral("lengte"));
  ring_->setChild(figure_);
  routine_ = nullptr;

  FocusPillLook end = chipLook();
  endChip_ = new FocusPill(end, {}, this);
  endChip_->setObjectName(QStringLiteral("einde"));

  auto* chip = new TimeChip(this);
  timeChip_ = chip;
  timeMain_ = chip->main;
  timeClear_ = chip->clear;

  courses_ = new FocusCoursePills(true, std::nullopt, {}, this);
}

// After a fill exactly one of the two is visible, the end chip with the lock in use and the time
// chip without it. Place relies on this to handle a single control.
QWidget* FocusCard::Rest::timeControl() const { return endChip_->isHidden() ? timeChip_ : endChip_; }

// Brings the face in line with the stores. It is called again and again, so it changes pieces
// where it can and builds new ones only when the ring's content or the button's kind differs.
void FocusCard::Rest::fill(FocusControl& store) {
  const LockBridge& lock = StoreScope::read<LockBridge>(this);
  FocusLengths& lengths = StoreScope::read<FocusLengths>(this);
  const bool lockCore = focusLockInUse(lock);
  wide_ = ThemeX::wide(this);
  const std::optional<RoutineLock> routine = routineOf(lock);
  const int minutes = focusShownMinutes(lock, lengths);
  const double z = ThemeX::zoom(this);

  FocusRingLook look;
  look.size = (wide_ ? 200 : 248) * z;
  ring_->setLook(look);
  if (routine) {
    if (!routine_) {
      // The routine ring takes the figure's place inside the focus ring. Clearing figure_ makes
      // the other branch build a fresh figure once the routine lock is gone; until then later
      // fills only pass the new lock and time on.
      routine_ = new RoutineLockRing(*routine, store.focusNow());
      ring_->setChild(routine_);
      figure_ = nullptr;
    } else {
      routine_->setLock(*routine, store.focusNow());
    }
  } else {
    if (!figure_) {
      // Reached only after a routine lock has ended, as the constructor already made the first
      // figure.
      figureText_ = new KitLabel(QString(), zoomed([](const QWidget* w) { return ThemeX::ty(w).hero(); }), 1);
      figureText_->setAlignment(Qt::AlignHCenter);
      figure_ = new Pressable(figureText_, {});
      figure_->setObjectName(QStringLiteral("lengte"));
      ring_->setChild(figure_);
      routine_ = nullptr;
    }
    figureText_->setText(focusLengthDigits(minutes));
    // Without the lock in use the length can always be tapped. With it, a tap makes sense only
    // while the focus counts down; otherwise the figure loses its action and is announced as an
    // image instead of a button.
    const bool pressable = !lockCore || lengths.focusCountsDown();
    figure_->setOnTap(pressable ? std::function<void()>([this] { openTime(); }) : std::function<void()>());
    KitAccess::mark(figure_, pressable ? KitAccess::Role::Button : KitAccess::Role::Image,
                    blockPrefix() + fmtMinutes(minutes));
  }

  // The time control.
  endChip_->setVisible(lockCore);
  timeChip_->setVisible(!lockCore);
  if (lockCore) {
    const bool counts = lengths.focusCountsDown();
    FocusPillLook end = chipLook();
    end.label = focusTimeChoiceLabel(lengths);
    // The arrow appears under the same condition as the tap action set below, so the chip does not
    // look like a menu when it opens nothing.
    if (counts) end.trail = FocusIcon::of(AppIcons::chevronDown, 13, role(&AppColors::textSoft));
    endChip_->setLook(end);
    endChip_->setOnTap(counts ? std::function<void()>([this] { openTime(); }) : std::function<void()>());
    KitAccess::mark(endChip_, counts ? KitAccess::Role::Button : KitAccess::Role::Image, endPrefix() + end.label);
  } else {
    const int block = lengths.blockMinutes();
    const QString label = block > 0 ? fmtMinutes(block) : setTimeText();
    static_cast<TimeChip*>(timeChip_)->set(block, label);
    timeMain_->setOnTap([this] { openTime(); });
    KitAccess::mark(timeMain_, KitAccess::Role::Button, block > 0 ? timePrefix() + label : setTimeText());
    // The action stays in the button after this fill returns, so it holds a guarded pointer and
    // does nothing once the store object is gone.
    QPointer<FocusLengths> owner(&lengths);
    timeClear_->setOnTap([owner] {
      // A length of 0 stands for no limit: the next fill then shows the set-time label and hides
      // this button.
      if (owner) owner->setFocusLength(0);
    });
    timeClear_->setToolTip(noTimeText());
    KitAccess::mark(timeClear_, KitAccess::Role::Button, noTimeText());
  }

  // The course choice, not under a routine lock.
  courses_->setVisible(!routine);
  const std::optional<Course> course = StoreScope::read<FocusChoice>(this).defaultFocusCourse();
  courses_->setSelected(course ? std::optional(course->id) : std::nullopt);
  QPointer<FocusControl> owner(&store);
  courses_->setOnPick([owner](const std::optional<QString>& id) {
    // A pick without an id is ignored and leaves the course as it was.
    if (owner && id) owner->setFocusCourse(*id);
  });

  // The main button.
  const QString tapLabel =
      routine || following(lock) ? FocusTimerParts::touchOutText() : FocusTimerParts::touchInText();
  if (!lockCore) {
    const QString label = macLockInUse() ? FocusTimerParts::touchInText() : startText();
    const QString kind = QStringLiteral("start ") + label;
    // The kind joins the button's form and its label, and an equal kind keeps the widget.
    // Replacing it on each fill would lose keyboard focus or a press in progress. A change from
    // the wide to the narrow form turns "pill " into "big " and so forces a new button even with
    // the same label.
    if (kind != buttonKind_) {
      PrimaryButton::Options options;
      options.play = !macLockInUse();
      auto* b = new PrimaryButton(label, {}, options);
      b->setObjectName(macLockInUse() ? QStringLiteral("tik-aan") : QStringLiteral("start"));
      buttonKind_ = kind;
      setButton(b);
    }
    // The cast holds because a kind beginning with "start " is stored only together with a
    // PrimaryButton. Keep buttonKind_ and setButton paired in each branch, or this would cast a
    // button of another class.
    static_cast<PrimaryButton*>(button_.data())->setOnTap([owner] {
      if (owner) owner->startFocus();
    });
  } else if (wide_) {
    const QString kind = QStringLiteral("pill ") + tapLabel;
    if (kind != buttonKind_) {
      FocusPillLook pill;
      pill.lead = FocusPillLook::Lead::glyph;
      pill.leadIcon = FocusIcon::of(FocusGlyph::radioWaves, 17, role(&AppColors::text));
      pill.label = tapLabel;
      pill.padding = 18;
      pill.minHeight = 40;
      pill.border = role(&AppColors::line);
      pill.labelColor = role(&AppColors::text);
      // The action goes in at construction and needs no renewal on later fills, since tapIn reads
      // the lock state at the moment of the tap.
      auto* b = new FocusPill(pill, [this] { tapIn(); });
      b->setObjectName(QStringLiteral("tik-aan"));
      KitAccess::mark(b, KitAccess::Role::Button, tapLabel);
      buttonKind_ = kind;
      setButton(b);
    }
  } else {
    const QString kind = QStringLiteral("big ") + tapLabel;
    if (kind != buttonKind_) {
      FocusRoundLook big;
      big.size = 112;
      big.label = tapLabel;
      big.icon = FocusIcon::of(FocusGlyph::radioWaves, 30, role(&AppColors::onButton));
      big.primary = true;
      auto* b = new FocusRoundButton(big, [this] { tapIn(); });
      b->setObjectName(QStringLiteral("tik-aan"));
      buttonKind_ = kind;
      setButton(b);
    }
  }
  // Called directly because new texts or visibility can change the layout while the face's size,
  // and with it the resize event, stays the same.
  place(width(), true);
  updateGeometry();
}

// Takes over the new button and retires the old one. Deletion is deferred because the old button
// may be the one whose tap led here. Room for the glow is switched on before place reads the
// margins, and show is needed because a child added to a visible parent stays hidden.
void FocusCard::Rest::setButton(QWidget* button) {
  if (button_) button_->deleteLater();
  if (auto* round = qobject_cast<FocusRoundButton*>(button)) round->setGlowRoom(true);
  button_ = button;
  button_->setParent(this);
  button_->show();
}

void FocusCard::Rest::openTime() {
  const LockBridge* lock = StoreScope::find<LockBridge>(this);
  if (!lock) return;
  // The lock is asked again at the tap, so the sheet fits the current state even if it changed
  // since the last fill.
  if (focusLockInUse(*lock)) {
    openFocusSessionTime(this);
  } else {
    FocusLengthSheet::open(this);
  }
}

void FocusCard::Rest::tapIn() {
  const LockBridge* lock = StoreScope::find<LockBridge>(this);
  FocusTouch* t = touch();
  if (!lock || !t) return;
  const auto state = lock->zuvezi();
  // Tapping in without a tag takes all of these: the state has app taps on, no parent code is set,
  // and this device follows no other. If one fails, or there is no lock state, the normal touch
  // flow runs.
  if (state && state->appTapOn() && !StoreScope::read<ParentMode>(this).codeSet() && !following(*lock)) {
    t->tapInWithoutTag(this);
  } else {
    t->tikInApp(this);
  }
}

// Returns the height for the width and moves pieces only with apply. Both forms read the ring's
// present width, so the ring must have its look before this runs.
int FocusCard::Rest::place(int width, bool apply) const {
  const double z = ThemeX::zoom(this);
  QWidget* time = timeControl();
  if (!wide_) {
    // The button is still null before the first fill, and the course pills are hidden under a
    // routine lock; the column skips both cases.
    CardColumn column{{{ring_, 0, CardColumn::Align::centre},
                       {time, 18, CardColumn::Align::centre},
                       {courses_, 16, CardColumn::Align::centre},
                       {button_, 24, CardColumn::Align::centre}}};
    return column.lay(0, 0, width, z, apply);
  }
  const int ringSide = ring_->width();
  // At zoom 1 a ring of 200 puts the right column at 240, so a width of 600 leaves 360 for it. The
  // clamp below keeps a narrow width from giving a negative column.
  const int left = ringSide + static_cast<int>(40 * z);
  const int rest = std::max(0, width - left);
  // The wrap of the time control and the course choice.
  const QSize t = time->sizeHint();
  const QSize c = courses_->isHidden() ? QSize() : courses_->sizeHint();
  const int gap = static_cast<int>(12 * z);
  int wrapH = t.height();
  // Hidden course pills give an empty size, which counts as one row and adds no height. With 360
  // to spare, a time control of 120 and pills of 220 need 352 with the gap and share a row; pills
  // of 240 need 372 and go below.
  const bool oneRow = c.isEmpty() || t.width() + gap + c.width() <= rest;
  if (!c.isEmpty()) wrapH = oneRow ? std::max(t.height(), c.height()) : t.height() + gap + c.height();
  const QSize b = button_ ? button_->sizeHint() : QSize();
  const int columnH = wrapH + static_cast<int>(20 * z) + b.height();
  // The taller of ring and column sets the height and the other is centred against it: a ring of
  // 200 beside a column of 120 puts the column's top at 40.
  const int h = std::max(ringSide, columnH);
  if (apply) {
    ring_->move(0, (h - ringSide) / 2);
    const int top = (h - columnH) / 2;
    if (oneRow) {
      time->setGeometry(left, top + (wrapH - t.height()) / 2, t.width(), t.height());
      if (!c.isEmpty())
        courses_->setGeometry(left + t.width() + gap, top + (wrapH - c.height()) / 2, std::min(c.width(), rest),
                              c.height());
    } else {
      time->setGeometry(left, top, t.width(), t.height());
      courses_->setGeometry(left, top + t.height() + gap, std::min(c.width(), rest), c.height());
    }
    // The button hangs from the wrap height, so it moves down by itself when the pills take a
    // second row.
    if (button_) button_->setGeometry(left, top + wrapH + static_cast<int>(20 * z), std::min(b.width(), rest), b.height());
  }
  return h;
}

void PlacedFace::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place(width(), true);
}

// A piece whose size changed (a new text, a button of another kind) asks
// for a new layout: the face places its pieces again and tells the card.
bool PlacedFace::event(QEvent* event) {
  // The pieces sit in no Qt layout, so the face must act on this event itself. updateGeometry
  // posts its request to the parent, not back to this face, so the two calls do not loop.
  if (event->type() == QEvent::LayoutRequest) {
    place(width(), true);
    updateGeometry();
  }
  return KitWidget::event(event);
}

// ---- running face ------------------------------------------------------------

FocusCard::Running::Running(QWidget* parent, std::function<void()> toggle, std::function<void()> close)
    : PlacedFace(parent), toggle_(std::move(toggle)), close_(std::move(close)) {
  setObjectName(QStringLiteral("focus-loopt-kaart"));
  ring_ = new FocusRing(FocusRingLook{}, this);
  ring_->setObjectName(QStringLiteral("focus-ring"));
  // Made without a parent; the first fill hands it to the ring, which then owns it along with the
  // clock and the line.
  centre_ = new QWidget;
  balance_ = new Spacer(centre_);
  clock_ = new KitLabel(QString(), zoomed([](const QWidget* w) { return ThemeX::ty(w).hero(); }), 1, centre_);
  clock_->setAlignment(Qt::AlignHCenter);
  // The line reads the face's layout, so a tick that keeps it repaints nothing.
  line_ = new KitLabel(QString(), zoomed([this](const QWidget* w) {
                         // The style depends on wide_ and not just on the widget, so a change of
                         // form has to be announced to the label; fill does that.
                         const TextStyle s = wide_ ? ThemeX::ty(w).meta() : ThemeX::ty(w).body();
                         return s.withColor(ThemeX::c(w).textSoft);
                       }),
                       1, centre_);
  line_->setAlignment(Qt::AlignHCenter);
  // The row only reports the tap; the card flips the pills' state and fills this face again.
  courseRow_ = new FocusPill(FocusPillLook{}, [this] { toggle_(); }, this);
  courseRow_->setObjectName(QStringLiteral("vak-rij"));
  task_ = new KitLabel(QString(), zoomed([](const QWidget* w) {
                         return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSoft);
                       }),
                       1, this);
  pills_ = new FocusCoursePills(false, std::nullopt, {}, this);
  pills_->setObjectName(QStringLiteral("vak-pillen"));
  FocusPillLook lockLook;
  lock_ = new FocusPill(lockLook, {}, this);
  lock_->setObjectName(QStringLiteral("slot"));
  chip_ = new FocusPill(FocusPillLook{}, {}, this);
  chip_->setObjectName(QStringLiteral("toestel"));
}

// Returns a button with this label, key and width, and the caller must store the result, since the
// old one may be on its way out. If all three match, only the action is replaced and the widget
// stays, which keeps focus and a press alive over ticks.
PrimaryButton* FocusCard::Running::remake(PrimaryButton* old, const QString& label, std::function<void()> onTap,
                                          const QString& key, bool full) {
  if (old && old->label() == label && old->objectName() == key && old->fullWidth() == full) {
    old->setOnTap(std::move(onTap));
    return old;
  }
  if (old) old->deleteLater();
  PrimaryButton::Options options;
  options.outlined = true;
  options.fullWidth = full;
  auto* b = new PrimaryButton(label, std::move(onTap), options, this);
  b->setObjectName(key);
  b->show();
  return b;
}

// Brings the running face up to date on each change and tick. The flags set first (wide_,
// foreign_, held_) steer both the choice of pieces below and the final place, so they must be
// current before either.
void FocusCard::Running::fill(FocusControl& store, const FocusSession& session, const FocusView& view, bool pillsOpen) {
  const bool wasWide = wide_;
  wide_ = ThemeX::wide(this);
  const double z = ThemeX::zoom(this);
  const Moment now = store.focusNow();
  const LockBridge& lock = StoreScope::read<LockBridge>(this);
  const bool lockCore = focusLockInUse(lock);
  const bool own = session.mine;
  foreign_ = !own;
  // Worked out for the present moment, so a session can move between touch-out only and a free
  // stop on a plain tick. A mirrored session is never held here.
  held_ = own && session.tapOnlyAt(now);
  const auto state = lock.zuvezi();
  // With no lock state at all, touching counts as possible; only a state that reports no point
  // rules it out.
  const bool canTouch = !state || state->hasPoint;
  const bool routine = lockCore && own && state && state->routineLock.has_value();
  const bool follows = state && state->followDevice.has_value();

  // Course and task.
  const std::optional<QString> id = store.focusShownCourseId();
  const std::optional<Course> course = StoreScope::read<FocusChoice>(this).courseOf(id);
  QString name = courseLabel(course);
  // The shown course can differ from the session's own. The name stored in the session is used
  // only when the ids agree, so it never labels another course; after that comes the text for no
  // course.
  if (name.isEmpty() && id == session.courseId && session.courseName) name = *session.courseName;
  if (name.isEmpty()) name = focusNoCourseLabel();
  const std::optional<QString> task = store.taskTitle(session);

  // The ring with the clock and the status line.
  const QString clockText = fmtClock(view.left.value_or(view.focus));
  FocusRingLook look;
  look.size = (wide_ ? 200 : 248) * z;
  look.progress = view.progress;
  look.muted = view.inPause;
  look.ringToEdge = !wide_;
  ring_->setLook(look);
  clock_->setText(clockText);
  // The line's text may be the same in both forms while its style is not, so the label is told to
  // measure and paint again.
  if (wide_ != wasWide) {
    line_->updateGeometry();
    line_->update();
  }
  line_->setText(view.line);
  auto* balance = static_cast<Spacer*>(balance_);
  // In the narrow form an empty strip above the clock matches the gap and line below it, which
  // keeps the clock itself in the middle of the ring. A line height of 22 at zoom 1 gives 30 above
  // and 8 + 22 below. The wide form centres clock and line together as one block.
  balance->h = wide_ ? 0 : static_cast<int>(std::round((ThemeX::ty(this).body().lineHeight() + 8) * z));
  const int gap = static_cast<int>((wide_ ? 4 : 8) * z);
  const int ch = clock_->sizeHint().height(), lh = line_->sizeHint().height();
  // The content keeps to 0.76 of the ring's size, so a ring of 248 leaves 188 for the clock and
  // the line.
  const int inner = static_cast<int>(look.size * 0.76);
  centre_->setFixedSize(inner, balance->h + ch + gap + lh);
  clock_->setGeometry(0, balance->h, inner, ch);
  line_->setGeometry(0, balance->h + ch + gap, inner, lh);
  // The ring gets the centre on the first fill; later fills find it there and do not hand it over
  // again on each tick.
  if (ring_->findChild<QWidget*>() != centre_) ring_->setChild(centre_);
  // The centre has no layout to give a size hint: it is placed here.
  centre_->move((ring_->width() - centre_->width()) / 2, (ring_->height() - centre_->height()) / 2);
  KitAccess::mark(ring_, KitAccess::Role::Image,
                  QStringList{FocusTimerParts::runningText(), clockText, view.line}.join(QStringLiteral(", ")));

  // The course row.
  FocusPillLook row;
  row.lead = course ? FocusPillLook::Lead::dot : FocusPillLook::Lead::generalDot;
  if (course) row.dot = courseColor(course->color);
  row.label = name;
  row.trail = FocusIcon::of(AppIcons::chevronDown, 13, role(&AppColors::textSoft));
  row.padding = 0;
  row.minHeight = wide_ ? 0 : 44;
  row.labelColor = role(&AppColors::text);
  courseRow_->setLook(row);
  KitAccess::mark(courseRow_, KitAccess::Role::Button, chooseNowPrefix() + name);

  // An empty title is hidden like a missing one, so place leaves no blank line for it.
  task_->setVisible(task && !task->isEmpty());
  task_->setText(task.value_or(QString()));
  task_->setAlignment(wide_ ? Qt::AlignLeft : Qt::AlignHCenter);

  pills_->setVisible(pillsOpen);
  pills_->setSelected(id);
  QPointer<FocusControl> owner(&store);
  // The pick closes the pills before it chooses, after the pill's own tap.
  pills_->setOnPick([this, owner, id](const std::optional<QString>& picked) {
    // close_ makes the card fill again, and that fill sets a new pick action; run directly, it
    // would replace this one while still in use. Tied to this face, the queued call is dropped if
    // the face is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, owner, id, picked] {
          close_();
          // Picking the course already shown only closes the pills.
          if (owner && picked && picked != id) owner->chooseFocusCourse(*picked);
        },
        Qt::QueuedConnection);
  });

  // The lock button.
  // In the wide layout a stop that may be pressed stands alone.
  const bool lockShown = lockCore && (canTouch || view.slot) && !(wide_ && own && !held_);
  lock_->setVisible(lockShown);
  if (lockShown) {
    // A lock that is on, by slot or by routine, is a mere sign: no action, no tooltip, announced
    // as an image. Only the open lock is a button. A pause fades the closed icon to 0.35, except
    // under a routine.
    const bool locked = view.slot || routine;
    const bool dimmed = view.inPause && !routine;
    FocusPillLook l;
    l.lead = FocusPillLook::Lead::glyph;
    l.leadIcon = locked ? FocusIcon::of(AppIcons::lock, 18, role(&AppColors::accent), dimmed ? 0.35 : 1)
                        : FocusIcon::of(AppIcons::lockOpen, 18, role(&AppColors::textSoft));
    const double side = wide_ ? 40 : 48;
    // The padding fills the 18 icon up to the side on both axes: 15 around it for 48, and 11 for
    // 40 in the wide form.
    l.padding = (side - 18) / 2;
    l.minHeight = side;
    l.minWidth = side;
    l.fill = role(&AppColors::track);
    lock_->setLook(l);
    QPointer<QWidget> self(this);
    lock_->setOnTap(locked ? std::function<void()>() : std::function<void()>([self] {
      if (self) tikLock(self);
    }));
    lock_->setToolTip(locked ? QString() : FocusTimerParts::lockedText());
    KitAccess::mark(lock_, locked ? KitAccess::Role::Image : KitAccess::Role::Button, FocusTimerParts::lockedText());
  }

  // The actions.
  QPointer<QWidget> self(this);
  chip_->setVisible(foreign_);
  if (held_) {
    // A held session gets a touch-out button only if there is something to touch with or the
    // session came from a table or a tap. Otherwise there is no action at all.
    const bool touches = canTouch || session.table || session.source == QStringLiteral("tik");
    if (touches) {
      action_ = remake(action_,
                       session.strict ? FocusTimerParts::touchOutWithPointText() : FocusTimerParts::touchOutText(),
                       [self] {
                         if (self && touch()) touch()->tapOut(self);
                       },
                       QStringLiteral("uittikken"), true);
      actionFull_ = true;
    } else if (action_) {
      action_->deleteLater();
      action_ = nullptr;
    }
  } else if (own) {
    // This button can carry the same text as the touch-out above, but its key differs, so moving
    // from held to free builds a new button with its own name.
    const QString label =
        session.soft || macLockInUse() ? FocusTimerParts::touchOutText() : FocusTimerParts::stopText();
    actionFull_ = !wide_;
    action_ = remake(action_, label,
                     [self] {
                       if (self) tikStop(self);
                     },
                     QStringLiteral("stop"), actionFull_);
  } else {
    // A session of another device cannot be stopped from here, so the action goes and the device
    // chip takes its place in the row.
    if (action_) {
      action_->deleteLater();
      action_ = nullptr;
    }
    FocusPillLook c;
    c.lead = FocusPillLook::Lead::glyph;
    c.leadIcon = FocusIcon::of(focusDeviceIcon(session.device), 13, role(&AppColors::textSoft));
    c.label = focusDeviceName(session.device);
    c.padding = 12;
    c.minHeight = 32;
    c.fill = role(&AppColors::track);
    c.labelColor = role(&AppColors::textSoft);
    if (view.slot) c.trail = FocusIcon::of(AppIcons::lock, 12, role(&AppColors::accent));
    chip_->setLook(c);
  }
  // Touching out of another device's session is offered only while this device follows one; the
  // button is removed as soon as either condition ends.
  if (foreign_ && follows) {
    follow_ = remake(follow_, FocusTimerParts::touchOutText(),
                     [self] {
                       if (self && touch()) touch()->tikInApp(self);
                     },
                     QStringLiteral("mee-uittikken"), !wide_);
  } else if (follow_) {
    follow_->deleteLater();
    follow_ = nullptr;
  }
  // Comes last, since it reads the hints and visibility set above.
  place(width(), true);
  updateGeometry();
}

// Returns the height for the width and sets geometry only with apply. Distances pass through px,
// which scales by the zoom and rounds.
int FocusCard::Running::place(int width, bool apply) const {
  const double z = ThemeX::zoom(this);
  const auto px = [z](double v) { return static_cast<int>(std::round(v * z)); };
  // The actions area: a row of the lock and the stop or touch-out, or of
  // the lock and the device chip.
  const auto actionsRow = [&](int x, int y, int w, bool centred, bool doApply) {
    int at = 0;
    int h = 0;
    std::vector<std::pair<QWidget*, QSize>> parts;
    const bool lockHere = !lock_->isHidden();
    if (lockHere) parts.push_back({lock_, lock_->sizeHint()});
    // The device chip and the action never share the row. For a held session without a way to
    // touch this stays null, and the lock may stand alone.
    QWidget* second = foreign_ ? static_cast<QWidget*>(chip_) : action_;
    if (second) parts.push_back({second, second->sizeHint()});
    // The row's own width, with 12 between pieces: a lock of 48 and a chip of 120 make 180, which
    // centred in 320 starts at 70.
    int natural = 0;
    for (auto& [wid, s] : parts) {
      natural += s.width() + (natural ? px(12) : 0);
      h = std::max(h, s.height());
    }
    // A full-width action takes what the row has left, so centring is dropped for it.
    const bool fill = !foreign_ && action_ && actionFull_;
    int left = x + (centred && !fill ? std::max(0, (w - natural) / 2) : 0);
    for (auto& [wid, s] : parts) {
      int sw = s.width();
      // With a row of 320 and a lock of 48, the action starts at 60 and becomes 260 wide, ending
      // at the row's edge.
      if (wid == action_ && fill) sw = x + w - left;
      if (doApply) wid->setGeometry(left, y + (h - s.height()) / 2, sw, s.height());
      left += sw + px(12);
      at = left;
    }
    (void)at;
    return h;
  };
  if (!wide_) {
    int y = 0;
    const int ringSide = ring_->width();
    if (apply) ring_->move((width - ringSide) / 2, 0);
    y += ringSide + px(28);
    const QSize r = courseRow_->sizeHint();
    if (apply) courseRow_->setGeometry((width - std::min(r.width(), width)) / 2, y, std::min(r.width(), width), r.height());
    y += r.height();
    if (!task_->isHidden()) {
      const int th = task_->sizeHint().height();
      if (apply) task_->setGeometry(0, y, width, th);
      y += th;
    }
    if (!pills_->isHidden()) {
      y += px(12);
      // The pills wrap, so their height depends on the width they get; the hint's height would not
      // fit.
      const int ph = pills_->heightForWidth(width);
      if (apply) pills_->setGeometry(0, y, width, ph);
      y += ph;
    }
    y += px(28);
    // Only the row with the device chip is centred here; an own session's action spans the width
    // instead.
    y += actionsRow(0, y, width, foreign_, apply);
    if (follow_) {
      y += px(16);
      const int fh = follow_->sizeHint().height();
      if (apply) follow_->setGeometry(0, y, width, fh);
      y += fh;
    }
    return y;
  }
  const int ringSide = ring_->width();
  const int left = ringSide + px(40);
  const int rest = std::max(0, width - left);
  int y = 0;
  const QSize r = courseRow_->sizeHint();
  const int colTop = 0;
  // The column is measured in full first, because its height is needed to centre it. The gaps
  // added here (4, 12, 20, 12) are repeated in the placing below and must change together with it,
  // or the column ends up off centre.
  int ch = r.height();
  if (!task_->isHidden()) ch += px(4) + task_->sizeHint().height();
  if (!pills_->isHidden()) ch += px(12) + pills_->heightForWidth(rest);
  ch += px(20);
  const int areaTop = ch;
  // Called only for its height, which depends on the pieces and not on the position passed in.
  ch += actionsRow(left + px(20), 0, rest - px(20), false, false);
  if (follow_) ch += px(12) + follow_->sizeHint().height();
  const int h = std::max(ringSide, ch);
  if (apply) {
    ring_->move(0, (h - ringSide) / 2);
    // A ring of 200 beside a column of 160 starts the column at 20. A taller column sets the
    // height itself, starts at 0 and has the ring centred beside it.
    y = colTop + (h - ch) / 2;
    courseRow_->setGeometry(left, y, std::min(r.width(), rest), r.height());
    y += r.height();
    if (!task_->isHidden()) {
      y += px(4);
      // Task, actions and follow button are set in by 20 from the course row, and their widths
      // shrink by the same 20 to stay inside the column.
      task_->setGeometry(left + px(20), y, std::max(0, rest - px(20)), task_->sizeHint().height());
      y += task_->sizeHint().height();
    }
    if (!pills_->isHidden()) {
      y += px(12);
      const int ph = pills_->heightForWidth(rest);
      pills_->setGeometry(left, y, rest, ph);
      y += ph;
    }
    y += px(20);
    (void)areaTop;
    y += actionsRow(left + px(20), y, rest - px(20), false, true);
    if (follow_) {
      y += px(12);
      const QSize f = follow_->sizeHint();
      // In this form the follow button keeps its own width and is only cut to the column, where
      // the narrow form stretches it.
      follow_->setGeometry(left + px(20), y, std::min(f.width(), rest - px(20)), f.height());
    }
  }
  return h;
}


}  // namespace vamsu::app
