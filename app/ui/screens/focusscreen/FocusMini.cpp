/*
 * Paints a small sidebar card with two faces, idle and running, and switches between them as the
 * focus store changes. The constructor builds the widgets of both faces once. Each followed signal
 * then runs fill(), which reads the session, the activity and the stopped note, sets texts and
 * visibility, and ends in place(), which lays everything out by hand. The dots, boxes and labels
 * look up their colours when they paint, so fill() only has to store state and ask for a repaint.
 * Taps go back to the store, whose signals bring the result round through fill() again.
 */
#include "app/ui/screens/focusscreen/FocusMini.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "app/data/device/MenuShell.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/focusparts/FocusGlyphs.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/focusparts/FocusTexts.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

QString titleText() { return tr4("Focus", "Focus", "Focus", "Fokus"); }
QString stoppedText() { return tr4("Gestopt", "Stopped", "Arrêté", "Gestoppt"); }
QString floatingText() { return tr4("Zwevende timer", "Floating timer", "Chrono flottant", "Schwebender Timer"); }
QString setTimeText() { return tr4("Tijd instellen", "Set time", "Régler la durée", "Zeit einstellen"); }
QString chooseText() { return tr4("Bezigheid kiezen", "Choose activity", "Choisir l’activité", "Aktivität wählen"); }
QString switchText() {
  return tr4("Bezigheid wisselen", "Switch activity", "Changer d’activité", "Aktivität wechseln");
}
QString startText() { return tr4("Start", "Start", "Démarrer", "Start"); }
QString stopText() { return tr4("Stop", "Stop", "Arrêter", "Stopp"); }
QString pauseText() { return tr4("Pauze", "Break", "Pause", "Pause"); }
QString devicePhrase() { return tr4("op je ", "on your ", "sur votre ", "auf deinem "); }

// A short name that is set but empty counts as missing, so the full name is used then.
QString labelOf(const Course& c) { return c.shortName && !c.shortName->isEmpty() ? *c.shortName : c.name; }

// A widget that paints itself with a function.
class Painted : public QWidget {
 public:
  using Paint = std::function<void(QPainter&, const QWidget*)>;
  // The size is fixed here because place() reads the width of these widgets to step from one to
  // the next.
  Painted(QSize size, Paint paint, QWidget* parent = nullptr) : QWidget(parent), paint_(std::move(paint)) {
    setFixedSize(size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget hands itself over so the function can look up the theme on each paint instead of
    // keeping colours.
    paint_(p, this);
  }

 private:
  Paint paint_;
};

// A box in a colour with a radius, holding what its layout places.
class Box : public QWidget {
 public:
  // The fill is a pointer to a member of AppColors, not a colour, so each paint takes it from the
  // theme of that moment.
  Box(QColor AppColors::*fill, double radius, QWidget* parent = nullptr)
      : QWidget(parent), fill_(fill), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).*fill_);
    // The radius never exceeds half the height: the start box, 44 high with radius 22, gets fully
    // round ends, while a box 38 high keeps its 12.
    const double r = std::min(radius_, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

 private:
  QColor AppColors::*fill_;
  double radius_;
};

// The style is worked out per widget from the theme's card title. Tabular digits share one width,
// so a running clock does not shift as its digits change.
KitLabel::Style figureStyle(double size, double height) {
  return [size, height](const QWidget* w) {
    TextStyle s = ThemeX::ty(w).cardTitle();
    s.size = size;
    s.height = height;
    s.tabular = true;
    return s;
  };
}

}  // namespace

FocusMini::FocusMini(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focus-mini"));
  // Both dots read generalDot_ and dot_ while painting, so one lambda serves the two faces and
  // fill() need not touch the dot widgets.
  const auto dotPainter = [this](double d) {
    return [this, d](QPainter& p, const QWidget* w) {
      p.setPen(Qt::NoPen);
      p.setBrush(generalDot_ ? ThemeX::c(w).textSoft : dot_);
      // Centred in height: a dot of 8 in a box of 38 starts at 15, one of 7 in a row of 20 at 6.5.
      p.drawEllipse(QRectF(0, (w->height() - d) / 2, d, d));
    };
  };

  // Idle face.
  title_ = new KitLabel(QString(), [](const QWidget* w) {
    return ThemeX::ty(w).metaStrong().withColor(ThemeX::c(w).textSoft);
  }, 1, this);
  timeRow_ = new QWidget;
  figure_ = new KitLabel(QString(), figureStyle(34, 1.15), 1, timeRow_);
  auto* timer = new Painted(QSize(30, 30), [](QPainter& p, const QWidget* w) {
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(w).track);
    p.drawEllipse(QRectF(0, 0, 30, 30));
    // Centres the glyph of 15 in the disc of 30: (30 - 15) / 2 = 7.5.
    p.translate(7.5, 7.5);
    paintFocusGlyph(p, FocusGlyph::timer, ThemeX::c(w).textSoft, 15);
  }, timeRow_);
  timer->setObjectName(QStringLiteral("mini-tijd-klok"));
  time_ = new Pressable(timeRow_, [this] { openTime(); }, this);
  time_->setObjectName(QStringLiteral("mini-tijd"));
  time_->setToolTip(setTimeText());
  courseBox_ = new Box(&AppColors::track, 12);
  courseBox_->setFixedHeight(38);
  // place() walks the children of this box in the order they are made, so dot, label and chevron
  // must be created in the order they stand on screen.
  new Painted(QSize(8, 38), dotPainter(8), courseBox_);
  courseLabel_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).button(); }, 1, courseBox_);
  new Painted(QSize(12, 38), [](QPainter& p, const QWidget* w) {
    p.translate(0, 13);
    FocusIcon::of(AppIcons::chevronDown, 12, role(&AppColors::textSoft)).paint(p, ThemeX::c(w));
  }, courseBox_);
  course_ = new Pressable(courseBox_, [this] { openMenu(false); }, this);
  course_->setObjectName(QStringLiteral("mini-vak"));
  course_->setToolTip(chooseText());
  startBox_ = new Box(&AppColors::button, 22);
  startBox_->setFixedHeight(44);
  // The width of 90 is only a start: place() finds this widget by its object name and stretches it
  // over the whole button, so the name must stay the same in both places.
  auto* startLabel = new Painted(QSize(90, 44), [](QPainter& p, const QWidget* w) {
    const AppColors& c = ThemeX::c(w);
    const TextStyle s = ThemeX::ty(w).button();
    const double tw = KitText::naturalWidth(startText(), s);
    // Icon, gap and text are centred as one group. With a text of 35 the total is 56, so in a
    // width of 192 the group starts at 68.
    const double total = 13 + 8 + tw;
    p.translate((w->width() - total) / 2, 0);
    // The icon's shift downwards must not reach the text, which works out its own height below.
    p.save();
    p.translate(0, (w->height() - 13) / 2.0);
    FocusIcon::of(AppIcons::play, 13, role(&AppColors::onButton)).paint(p, c);
    p.restore();
    const KitText::Block block = KitText::layout(startText(), s, tw + 1, 1);
    // 21 is the icon's 13 plus the gap of 8. The text gets one pixel more than its measured width
    // as slack for rounding.
    KitText::draw(p, QPointF(21, (w->height() - block.height) / 2), tw + 1, block, s, Qt::AlignLeft, c.onButton);
  }, startBox_);
  startLabel->setObjectName(QStringLiteral("mini-start-tekst"));
  // Made without an action: fill() gives it one each time the idle face is filled, depending on
  // whether a session can start.
  start_ = new Pressable(startBox_, {}, this);
  start_->setObjectName(QStringLiteral("mini-start"));
  KitAccess::mark(start_, KitAccess::Role::Button, startText());

  // Running face.
  FocusRingLook look;
  look.size = 38;
  look.stroke = 3;
  ring_ = new FocusRing(look, this);
  clock_ = new KitLabel(QString(), figureStyle(26, 1.1), 1, this);
  auto* stopDisc = new Painted(QSize(34, 34), [](QPainter& p, const QWidget* w) {
    const AppColors& c = ThemeX::c(w);
    p.setPen(QPen(c.line, 1.5));
    p.setBrush(Qt::NoBrush);
    // The pen of 1.5 is drawn half outside its path, so an inset of 0.75 keeps the whole stroke
    // within the 34 of the widget.
    p.drawEllipse(QRectF(0.75, 0.75, 32.5, 32.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c.text);
    p.drawRoundedRect(QRectF(12, 12, 10, 10), 2, 2);
  });
  stop_ = new Pressable(stopDisc, [this] { tikStop(this); }, this);
  stop_->setObjectName(QStringLiteral("mini-stop"));
  stop_->setToolTip(stopText());
  KitAccess::mark(stop_, KitAccess::Role::Button, stopText());
  runCourseBox_ = new QWidget;
  // As in the idle box, the creation order of dot, status and chevron is their order from left to
  // right.
  new Painted(QSize(7, 20), dotPainter(7), runCourseBox_);
  status_ = new KitLabel(QString(), [](const QWidget* w) {
    return ThemeX::ty(w).meta().withColor(ThemeX::c(w).textSoft);
  }, 1, runCourseBox_);
  new Painted(QSize(10, 20), [](QPainter& p, const QWidget* w) {
    p.translate(0, 5);
    FocusIcon::of(AppIcons::chevronDown, 10, role(&AppColors::textSoft)).paint(p, ThemeX::c(w));
  }, runCourseBox_);
  runCourse_ = new Pressable(runCourseBox_, [this] { openMenu(true); }, this);
  runCourse_->setObjectName(QStringLiteral("mini-vak-loopt"));
  runCourse_->setToolTip(switchText());

  auto* rects = new Painted(QSize(19, 19), [](QPainter& p, const QWidget* w) {
    p.translate(2, 2);
    paintFocusGlyph(p, FocusGlyph::twoRects, ThemeX::c(w).textSoft, 15);
  });
  floating_ = new Pressable(rects, [] { MenuBarSync::toggleFloating(); }, this);
  floating_->setObjectName(QStringLiteral("mini-zweef"));
  floating_->setToolTip(floatingText());
  KitAccess::mark(floating_, KitAccess::Role::Button, floatingText());

  // Four sources share one refresh, the tick among them, so fill() runs often while a session
  // counts and must be cheap to repeat. It touches the widgets of both faces, so this comes after
  // all of them are built.
  StoreScope::follow(this,
                     {&FocusControl::focusChanged, &FocusTicker::tickChanged, &StudyTables::coursesChanged,
                      &StoreSettings::settingsChanged},
                     [this] { fill(); });
  fill();
}

QMenu* FocusMini::menu() const { return menu_; }

FocusMini::~FocusMini() {
  // The pending callback holds a bare pointer to this card, so it must not outlive it. The timer
  // source is the one remembered when the timer was started.
  if (stoppedTimer_ && timers_) timers_->cancel(stoppedTimer_);
}

// Runs on every fill(), so it acts only when the note differs from the last one seen. An unchanged
// note leaves its timer alone: a refresh one second after a stop does not push the end back from
// 4000 to 5000 ms. A new note cancels the old timer and gets the full time for itself.
void FocusMini::watchStopped(FocusControl& store) {
  const std::optional<FocusControl::StoppedNote> stopped = store.focusStopped();
  if (stopped == stopped_) return;
  stopped_ = stopped;
  timers_ = &KitX::timers(this);
  if (stoppedTimer_) timers_->cancel(stoppedTimer_);
  stoppedTimer_ = 0;
  if (!stopped) return;
  // The store may be gone by the time the timer fires, so it is held weakly.
  QPointer<FocusControl> owner(&store);
  stoppedTimer_ = timers_->start(std::chrono::milliseconds(kStoppedMs), [this, owner] {
    // Zero means no timer is pending. It is set before the note is cleared, so a fill() that
    // follows does not cancel a timer that has already fired.
    stoppedTimer_ = 0;
    if (owner) owner->clearFocusStopped();
  });
}

// Brings the whole card in line with the store. Without a store nothing changes and the previous
// content stays.
void FocusMini::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  watchStopped(*store);
  // A session of this device goes before one mirrored from another.
  std::optional<FocusSession> session = store->ownSession();
  if (!session) session = store->mirroredSession();
  runningFace_ = session.has_value();
  const std::optional<Course> course =
      session ? StoreScope::read<FocusChoice>(this).courseOf(store->focusShownCourseId())
              : StoreScope::read<FocusChoice>(this).defaultFocusCourse();
  // The label falls back in steps: the known course, then the name the session carries, then the
  // general text. The session's own name counts only while its course is still the one shown,
  // since after a switch it would name the wrong activity.
  QString label = course ? labelOf(*course) : QString();
  if (label.isEmpty() && session && session->courseId == store->focusShownCourseId() && session->courseName)
    label = *session->courseName;
  if (label.isEmpty()) label = focusNoCourseLabel();
  // Without a course the dot turns soft grey, and dot_ keeps its old colour unread.
  generalDot_ = !course;
  if (course) dot_ = ThemeX::c(this).course(course->color);

  // The stop button is in neither list, because on the running face it also depends on whose
  // session it is. The casts give the list one element type.
  for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(time_), static_cast<QWidget*>(course_),
                     static_cast<QWidget*>(start_)})
    w->setVisible(!runningFace_);
  for (QWidget* w : {static_cast<QWidget*>(ring_), static_cast<QWidget*>(clock_), static_cast<QWidget*>(runCourse_)})
    w->setVisible(runningFace_);

  if (runningFace_) {
    const FocusView view = session->viewAt(store->focusNow());
    // Starting from the ring's present look keeps the size and stroke set in the constructor.
    FocusRingLook look = ring_->look();
    look.progress = view.progress;
    look.muted = view.inPause;
    ring_->setLook(look);
    // Shows the time left when the session has one, otherwise the time focused so far.
    clock_->setText(fmtClock(view.left.value_or(view.focus)));
    // Only a session of this device can be stopped here, and not while it may be ended by a tap
    // alone.
    stop_->setVisible(session->mine && !session->tapOnlyAt(store->focusNow()));
    // In a break the word for it takes the place of the activity. A session from elsewhere adds
    // its device, as in "Break · on your " followed by the device name.
    QString status = view.inPause ? pauseText() : label;
    if (!session->mine) status += QStringLiteral(" · ") + devicePhrase() + focusDeviceName(session->device, false);
    status_->setText(status);
  } else {
    stop_->setVisible(false);
    // Title and digits both follow stopped_, so the word for stopped always stands with the
    // stopped session's minutes.
    title_->setText(stopped_ ? stoppedText() : titleText());
    figure_->setText(stopped_ ? focusStoppedDigits(stopped_->minutes)
                              : focusLengthDigits(StoreScope::read<FocusLengths>(this).blockMinutes()));
    courseLabel_->setText(label);
    QPointer<FocusControl> owner(store);
    // When no session can start the tap gets an empty function, which also removes the action left
    // by an earlier fill().
    start_->setOnTap(store->focusCanStart() ? std::function<void()>([owner] {
      if (owner) owner->startFocus();
    })
                                            : std::function<void()>());
    // Without an action the button still looks the same.
    start_->setCursor(Qt::PointingHandCursor);
  }
  // Comes after the texts and visibility, because place() measures both.
  place();
  update();
}

// Changing the length depends on the lock. When it is not in use the length sheet opens; when it
// is in use, the session time opens only in countdown mode, and otherwise the tap does nothing.
void FocusMini::openTime() {
  const LockBridge* lock = StoreScope::find<LockBridge>(this);
  if (!lock) return;
  if (!focusLockInUse(*lock)) {
    FocusLengthSheet::open(this);
  } else if (StoreScope::read<FocusLengths>(this).focusCountsDown()) {
    openFocusSessionTime(this);
  }
}

void FocusMini::openMenu(bool runningMenu) {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  // The menu of the previous opening lives until here, its actions with it. Deleting a null
  // pointer on the first opening is harmless.
  delete menu_;
  menu_ = new QMenu(this);
  AppTheme::styleControl(menu_);
  const QString shown = store->focusShownCourseId().value_or(QString());
  const std::vector<Course> courses =
      StoreScope::read<StudyFigures>(this).focusCourses(StoreScope::read<FocusChoice>(this).chosenCourseId());
  for (const Course& c : courses) {
    QAction* action = menu_->addAction(labelOf(c));
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    {
      QPainter p(&dot);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(ThemeX::c(this).course(c.color));
      p.drawEllipse(QRectF(4, 4, 8, 8));
    }
    action->setIcon(QIcon(dot));
    if (runningMenu) {
      action->setCheckable(true);
      action->setChecked(c.id == shown);
    }
    QPointer<FocusControl> owner(store);
    // The id and the shown course are copied, as the list is gone when the user picks. Idle, the
    // pick goes to setFocus; running, it switches the session, and picking the course already
    // shown does nothing.
    connect(action, &QAction::triggered, this, [owner, runningMenu, shown, id = c.id] {
      if (!owner) return;
      if (!runningMenu) {
        owner->setFocus(false, id);
      } else if (id != shown) {
        owner->chooseFocusCourse(id);
      }
    });
  }
  QWidget* anchor = runningMenu ? static_cast<QWidget*>(runCourse_) : static_cast<QWidget*>(course_);
  // popup() returns at once, which is why the menu is a member and not a local. It opens at the
  // lower left corner of the button.
  menu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// These sums repeat the steps of place() and must change with them. Running gives 92; idle gives
// 172 plus the title's height, so 188 for a title of 16.
QSize FocusMini::sizeHint() const {
  if (runningFace_) return {220, 12 + 38 + 10 + 20 + 12};
  return {220, 12 + title_->sizeHint().height() + 4 + 40 + 10 + 38 + 10 + 44 + 14};
}

void FocusMini::place() {
  const int w = width();
  if (runningFace_) {
    const int inner = w - 24;
    ring_->move(12, 12);
    const int stopW = stop_->isVisible() ? 34 : 0;
    // The clock gets what ring and stop leave over. At a card width of 220 the inner width is 196,
    // so the clock has 104 with the stop button and 146 without.
    clock_->setGeometry(12 + 38 + 12, 12, std::max(0, inner - 38 - 12 - stopW - (stopW ? 8 : 0)), 38);
    stop_->setGeometry(12 + inner - 34, 12 + 2, 34, 34);
    const int y = 12 + 38 + 10;
    floating_->setGeometry(12 + inner - 19, y, 19, 19);
    runCourse_->setGeometry(12, y, std::max(0, inner - 19 - 8), 20);
    const auto kids = runCourseBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // dot, status, chevron
    int x = 0;
    const int rw = runCourse_->width();
    // The status takes its natural width until dot, gaps and chevron would no longer fit. In a row
    // of 169 that limit is 169 - 27 = 142, and the chevron follows right after the text.
    const int statusW = std::max(0, std::min(status_->sizeHint().width(), rw - 7 - 6 - 4 - 10));
    for (QWidget* k : kids) {
      if (k == status_) {
        k->setGeometry(x, 0, statusW, 20);
        x += statusW + 4;
      } else {
        k->move(x, 0);
        x += k->width() + 6;
      }
    }
  } else {
    const int inner = w - 28;
    int y = 12;
    const int th = title_->sizeHint().height();
    title_->setGeometry(14, y, inner - 19, th);
    floating_->setGeometry(14 + inner - 19, y, 19, 19);
    y += th + 4;
    time_->setGeometry(14, y, inner, 40);
    // The 38 left free holds the timer disc of 30 and a gap of 8.
    figure_->setGeometry(0, 0, inner - 38, 40);
    if (auto* t = timeRow_->findChild<QWidget*>(QStringLiteral("mini-tijd-klok"))) t->move(inner - 30, 5);
    y += 40 + 10;
    course_->setGeometry(14, y, inner, 38);
    const auto kids = courseBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int x = 12;
    for (QWidget* k : kids) {
      if (k == courseLabel_) {
        // Subtracts both margins of 12, the dot of 8, two gaps of 8 and the chevron of 12: an
        // inner width of 192 leaves 132 for the label, which pushes the chevron to the right edge.
        const int lw = std::max(0, inner - 12 - 8 - 8 - 12 - 12 - 8);
        k->setGeometry(x, (38 - k->sizeHint().height()) / 2, lw, k->sizeHint().height());
        x += lw + 8;
      } else {
        k->move(x, 0);
        x += k->width() + 8;
      }
    }
    y += 38 + 10;
    start_->setGeometry(14, y, inner, 44);
    if (auto* t = startBox_->findChild<QWidget*>(QStringLiteral("mini-start-tekst"))) t->setFixedWidth(inner);
  }
  // The two faces differ in height, so the minimum is renewed with each layout. The height sums do
  // not use the card's width.
  setMinimumHeight(sizeHint().height());
}

void FocusMini::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

void FocusMini::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ThemeX::c(this).surface);
  p.drawRoundedRect(QRectF(rect()), 20, 20);
}

}  // namespace vamsu::app
