/*
 * Builds the form for one weekly routine out of two time boxes, a choice between a fixed end and
 * an end at touch-out, and a row of days. The child widgets report taps through callbacks, and
 * RoutineSheet keeps the values in begin_, end_, untilTap_ and chosenDays_, from which routine()
 * assembles what is sent. Saving and deleting both go through Zuvezi and hand the reply to
 * answered(), which passes the new state to LockBridge and decides whether the sheet may close.
 * Times are minutes since midnight, and days run from 1 to 7.
 */
#include "app/ui/routines/RoutineSheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/RoutineLabels.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/Reveal.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/paint/KitGlyphs.h"
#include "app/ui/routines/ClockWheel.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr double kRowHeight = 48;

// The row of a time box: a clock, the time in tabular figures, a chevron.
class BoxFace : public KitWidget {
 public:
  explicit BoxFace(QWidget* parent) : KitWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
  QString text;
  QSize sizeHint() const override {
    const double z = ThemeX::zoom(this);
    return {int(200 * z), int(kRowHeight * z)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    const double z = ThemeX::zoom(this);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12 * z, 12 * z);
    p.fillPath(box, c.track);
    // The shift to the clock has to be undone, as the text below is placed from the widget's own
    // left edge. The chevron's shift comes last, so it needs no restore.
    p.save();
    p.translate(14 * z, (height() - 18 * z) / 2);
    paintGlyph(p, KitGlyph::clock, c.textSecondary, 18 * z);
    p.restore();
    const TextStyle style = ThemeX::ty(this).rowTitle().withTabular();
    p.setFont(style.font());
    p.setPen(c.text);
    // The text starts at 44: a margin of 14, the clock of 18 and a gap of 12. It ends 44 before
    // the right edge, 8 short of the chevron, which begins 36 before it.
    p.drawText(QRectF(44 * z, 0, width() - 88 * z, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.translate(width() - 36 * z, (height() - 20 * z) / 2);
    IconPainter{AppIcons::chevronDown, c.textSoft}.paint(p, 20 * z);
  }
};

}  // namespace

// ---- time box ------------------------------------------------------------------

TimeBox::TimeBox(const QString& key, const QString& label, int minutes, bool open, std::function<void()> onTap,
                 std::function<void(int)> onChanged, QWidget* parent)
    : KitWidget(parent), key_(key), label_(label), minutes_(minutes), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* face = new BoxFace(nullptr);
  face->text = Routine::clockText(minutes_);
  face_ = face;
  row_ = new Pressable(face, std::move(onTap), this);
  row_->setObjectName(key_);
  KitAccess::mark(row_, KitAccess::Role::Button, label_ + QStringLiteral(", ") + face->text);
  column->addWidget(row_);
  // Comes last because opening needs the layout, face_ and row_ made above. wheel_ starts as null,
  // so a box that begins closed returns from setOpen at once.
  setOpen(open);
}

// The wheel exists only while the box is open, so wheel_ doubles as the open flag. Closing deletes
// it on the spot, so onChanged_ must not close its own box: it runs inside the wheel's callback,
// which would be destroyed under it.
void TimeBox::setOpen(bool open) {
  if (open == (wheel_ != nullptr)) return;
  if (!open) {
    delete wheel_;
    wheel_ = nullptr;
  } else {
    // A turn of the wheel updates minutes_, the drawn text and the accessible name before
    // onChanged_ runs, so the owner finds the box already showing the new time. The name has to be
    // marked again because it contains the time.
    wheel_ = new ClockWheel(key_, minutes_, [this](int m) {
      minutes_ = m;
      static_cast<BoxFace*>(face_)->text = Routine::clockText(m);
      KitAccess::mark(row_, KitAccess::Role::Button, label_ + QStringLiteral(", ") + Routine::clockText(m));
      face_->update();
      if (onChanged_) onChanged_(m);
    }, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(wheel_);
    wheel_->show();
    // Opened low in the sheet, the wheel would stand under its buttons.
    reveal(wheel_);
  }
  updateGeometry();
}

// ---- days ------------------------------------------------------------------------

namespace {

class DayFace : public KitWidget {
 public:
  DayFace(QString name, QWidget* parent) : KitWidget(parent), name(std::move(name)) {}
  QString name;
  bool chosen = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    const double d = std::min(width(), height());
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(chosen ? c.button : c.track);
    p.drawEllipse(circle);
    TextStyle style = ThemeX::ty(this).meta().withWeight(600);
    QFont font = style.font();
    // Scaled down to fit the circle.
    const QFontMetricsF metrics(font);
    // The name may take 80% of the diameter. With a circle of 40 that is 32, so a name 48 wide at
    // 18 pixels is set at 18 * 32 / 48 = 12 pixels.
    const double room = d * 0.8;
    const double wide = metrics.horizontalAdvance(name);
    if (wide > room && wide > 0) {
      // Qt reports a pixel size of -1 for a font sized in points, so each kind is scaled in its
      // own unit. The floor of 1 is there because Qt refuses a pixel size of zero.
      if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(font.pixelSize() * room / wide)));
      } else {
        font.setPointSizeF(font.pointSizeF() * room / wide);
      }
    }
    p.setFont(font);
    p.setPen(chosen ? c.onButton : c.text);
    p.drawText(circle, Qt::AlignCenter, name);
  }
};

}  // namespace

// Takes a width without zoom and keeps 24 free for the six gaps, 4 each. A width of 304 gives (304
// - 24) / 7 = 40; at 360 the result of 48 is cut to 44, and under 220 the circles stay at 28.
double DaysRow::diameter(double width) { return std::clamp((width - 24) / 7, 28.0, 44.0); }

DaysRow::DaysRow(std::set<int> chosen, std::function<void(int)> onToggle, QWidget* parent)
    : KitWidget(parent), chosen_(std::move(chosen)) {
  const QStringList names = Routine::dayNames();
  for (int day = 1; day <= 7; ++day) {
    auto* face = new DayFace(names[day - 1], nullptr);
    auto* press = new Pressable(face, [onToggle, day] { onToggle(day); }, this);
    press->setObjectName(QStringLiteral("dag %1").arg(day));
    days_.push_back(press);
  }
  // Needs all seven entries in days_, since setChosen walks through them by day number.
  setChosen(chosen_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Days count from 1 while days_ counts from 0. A number out of range falls to the nearest end: 0
// gives the first day and 9 the seventh.
Pressable* DaysRow::day(int day) const { return days_[std::size_t(std::clamp(day, 1, 7) - 1)]; }

// Redraws the circles and their checked state without calling onToggle, so the owner can call it
// from inside its own toggle handler without a loop. The set comes by value, which also lets the
// constructor pass chosen_ itself.
void DaysRow::setChosen(std::set<int> chosen) {
  chosen_ = std::move(chosen);
  for (int d = 1; d <= 7; ++d) {
    auto* face = static_cast<DayFace*>(day(d)->child());
    face->chosen = chosen_.contains(d);
    KitAccess::mark(day(d), KitAccess::Role::CheckBox, Routine::fullDayName(d));
    KitAccess::setChecked(day(d), face->chosen);
    face->update();
  }
}

// The height follows from the present width, brought back to unzoomed units for diameter() and
// then zoomed again. A width of zero counts as 360.
QSize DaysRow::sizeHint() const {
  const double z = ThemeX::zoom(this);
  const double w = width() > 0 ? width() / z : 360;
  return {int(360 * z), int(diameter(w) * z)};
}

void DaysRow::resizeEvent(QResizeEvent*) {
  const double z = ThemeX::zoom(this);
  const double d = diameter(width() / z) * z;
  // What the seven circles leave is shared by the six gaps, so the first and last circle touch the
  // edges. At a width of 360 without zoom, d is 44 and the gap (360 - 308) / 6 = 8.67, which puts
  // the last circle at 316.
  const double gap = (width() - 7 * d) / 6;
  for (int i = 0; i < 7; ++i) days_[std::size_t(i)]->setGeometry(int(std::lround(i * (d + gap))), 0, int(d), int(d));
  // A new width can change the diameter and with it the height hint, so the layout is asked again
  // when the height is more than half a pixel off.
  if (std::abs(height() - d) > 0.5) updateGeometry();
}

// ---- the editor --------------------------------------------------------------------

RoutineSheet::RoutineSheet(const Args& args, QWidget* parent) : ItemSheetBase(parent), args_(args) {
  setObjectName(QStringLiteral("routineSheet"));
  const std::optional<Routine>& r = args_.routine;
  // A new routine starts at 540, which is 9:00.
  begin_ = r ? r->begin() : 540;
  // Without a stored end, the end is set eight hours after the start and wraps at midnight: 540
  // gives 1020 (17:00), and 1320 (22:00) gives 360 (6:00). A routine that runs until touch-out
  // gets this value too, so the end box has a time to show if the user switches to a fixed end.
  end_ = r && r->end() ? *r->end() : (begin_ + 480) % 1440;
  untilTap_ = r && !r->end();
  chosenDays_ = r ? r->days() : std::set<int>{1, 2, 3, 4, 5};
  open_ = args_.open;

  beginBox_ = new TimeBox(QStringLiteral("begin"), tr4("Begin", "Start", "Début", "Beginn"), begin_,
                          open_ == QStringLiteral("begin"), [this] { toggleWheel(QStringLiteral("begin")); },
                          [this](int m) {
                            begin_ = m;
                            edited();
                          },
                          this);
  auto* beginPart = new Labeled(tr4("Begin", "Start", "Début", "Beginn"), beginBox_, this);

  auto* endColumn = new KitWidget(this);
  auto* endLayout = new QVBoxLayout(endColumn);
  endLayout->setContentsMargins(0, 0, 0, 0);
  endLayout->setSpacing(10);
  // The callback uses endBox_, which is made further down, so it must not run before the
  // constructor has got that far.
  endChoice_ = new Choice({{false, tr4("Eindtijd", "End time", "Heure de fin", "Endzeit")},
                           {true, tr4("Tot uittikken", "Until touch-out", "Jusqu’à la sortie", "Bis zum Austippen")}},
                          QVariant(untilTap_),
                          [this](const std::optional<QVariant>& v) {
                            // An empty answer leaves the last choice standing, so one of the two
                            // ways to end is set at all times.
                            if (!v) return;
                            untilTap_ = v->toBool();
                            endChoice_->setValue(QVariant(untilTap_));
                            // The end wheel is closed before its box is hidden, and open_ is
                            // cleared with it. Otherwise a later tap on the end row would count as
                            // closing a wheel.
                            if (untilTap_ && open_ == QStringLiteral("einde")) {
                              open_.reset();
                              endBox_->setOpen(false);
                            }
                            endBox_->setVisible(!untilTap_);
                            if (!untilTap_) reveal(endBox_);
                            edited();
                          },
                          {}, endColumn);
  endChoice_->setObjectName(QStringLiteral("einde-keuze"));
  endLayout->addWidget(endChoice_);
  endBox_ = new TimeBox(QStringLiteral("einde"), tr4("Einde", "End", "Fin", "Ende"), end_,
                        open_ == QStringLiteral("einde"), [this] { toggleWheel(QStringLiteral("einde")); },
                        [this](int m) {
                          end_ = m;
                          edited();
                        },
                        endColumn);
  endBox_->setVisible(!untilTap_);
  endLayout->addWidget(endBox_);
  auto* endPart = new Labeled(tr4("Einde", "End", "Fin", "Ende"), endColumn, this);

  days_ = new DaysRow(chosenDays_, [this](int day) {
    // erase returns 0 when the day was not in the set, and then it is added, so one tap flips one
    // day. The last day can be taken out too, which leaves an empty set.
    if (!chosenDays_.erase(day)) chosenDays_.insert(day);
    days_->setChosen(chosenDays_);
    edited();
  }, this);
  auto* daysPart = new Labeled(tr4("Dagen", "Days", "Jours", "Tage"), days_, this);

  SheetFrame::Settings settings{
      .title = args_.index ? tr4("Routine", "Routine", "Routine", "Routine")
                           : tr4("Routine toevoegen", "Add routine", "Ajouter une routine", "Routine hinzufügen"),
      .onSave = [this] { return save(); }};
  // remove() reads args_.index without a check, so it is offered only when there is an index.
  if (args_.index) settings.onDelete = [this] { remove(); };
  setForm({beginPart, endPart, daysPart}, std::move(settings));
}

// An end time set earlier stays in end_ but is left out while untilTap_ holds. The on state of an
// existing routine is carried over unchanged, and a new one starts switched on.
Routine RoutineSheet::routine() const {
  return Routine(begin_, chosenDays_, untilTap_ ? std::nullopt : std::optional<int>(end_),
                 args_.routine ? args_.routine->on() : true);
}

// An error shown after a save spoke of the old values, so any change takes it away.
void RoutineSheet::edited() { SheetFrame::clearError(); }

// A tap on the open box closes it, and a tap on the other moves the wheel there: with "begin"
// open, "einde" closes the first and opens the second. Setting both boxes from open_ keeps at most
// one wheel open.
void RoutineSheet::toggleWheel(const QString& key) {
  open_ = open_ == key ? std::nullopt : std::optional<QString>(key);
  beginBox_->setOpen(open_ == QStringLiteral("begin"));
  endBox_->setOpen(open_ == QStringLiteral("einde"));
}

// Sets *closed only for a state without a refusal; in the other cases the flag keeps its false and
// the sheet stays open with an error. A refused state still goes to LockBridge, because it carries
// what the lock reports now.
Future<Done> RoutineSheet::answered(const std::optional<ZuveziState>& state, bool* closed) {
  if (!state) {
    SheetFrame::showError(routineNotSavedLabel());
    return done();
  }
  StoreScope::read<LockBridge>(this).setZuvezi(state);
  if (state->refused) {
    SheetFrame::showError(routineRefusedLabel(*state->refused));
    return done();
  }
  *closed = true;
  return done();
}

// The index alone decides between changing and adding: a routine given in Args without an index
// fills the form but is saved as a new one.
Future<Done> RoutineSheet::save() {
  const Routine r = routine();
  if (const auto problem = r.problem()) {
    SheetFrame::showError(routineProblemLabel(*problem));
    return done();
  }
  // The flag is shared because the reply is handled after this method has returned.
  auto closed = std::make_shared<bool>(false);
  const auto call = args_.index ? Zuvezi::changeRoutine(*args_.index, r) : Zuvezi::addRoutine(r);
  return call.then(this, [this, closed](const Zuvezi::State& state) {
    answered(state, closed.get());
    if (*closed) close();
    return Done{};
  });
}

void RoutineSheet::remove() {
  const int index = *args_.index;
  confirm(this, tr4("Routine verwijderen?", "Delete routine?", "Supprimer la routine ?", "Routine löschen?"))
      .listen(this, [this, index](const bool* yes, std::exception_ptr) {
        // A failed question arrives as null and a declined one as false; both leave the routine
        // alone.
        if (!yes || !*yes) return;
        auto closed = std::make_shared<bool>(false);
        frame()
            ->run([this, index, closed] {
              return Zuvezi::removeRoutine(index).then(this, [this, closed](const Zuvezi::State& state) {
                answered(state, closed.get());
                return Done{};
              });
            })
            .listen(this, [this, closed](const Done*, std::exception_ptr) {
              // Closing waits until the whole run has ended, so the sheet is not closed from
              // inside the work that its frame is still running.
              if (*closed) close();
            });
      });
}

Future<Done> openRoutineSheet(QWidget* context, const RoutineSheet::Args& args) {
  // args is captured by value, so the builder does not depend on the caller's object.
  return showSheet(context, [args](QWidget* parent) -> QWidget* { return new RoutineSheet(args, parent); })
      .then([](const std::any&) { return Done{}; });
}

}  // namespace vamsu::app
