/*
 * Builds the form that creates or edits one course as an activity, together with the grid of
 * colour swatches it uses. Goal and colour picks land in goal_ and color_ through callbacks, while
 * the name stays in its field until read; values() gathers the three for the starting snapshot and
 * for the save. Saving and removing go through StudyEditor and finish later, and the sheet closes
 * only after a reported success. The grid owns the selection, and its swatches read it back when
 * they paint.
 */
#include "app/ui/sheets/ActivitySheet.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/focusparts/WeeklyGoalField.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/paint/KitGlyphs.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr int kPerRow = 5;
constexpr int kRowGap = 12;
constexpr int kColours = 10;

// Keeps no selected state of its own but asks the grid at each paint, so moving the check mark
// takes only a repaint.
class Swatch : public KitWidget {
 public:
  Swatch(int index, const SwatchGrid* grid, QWidget* parent) : KitWidget(parent), index_(index), grid_(grid) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.course(index_));
    const QRectF box(rect());
    p.drawEllipse(box);
    if (grid_->selected() != index_) return;
    // The mark takes half the diameter: in a 40 px swatch it is 20 px, with the origin moved to
    // (10, 10) to centre it.
    const double mark = box.width() / 2;
    p.translate(box.center() - QPointF(mark / 2, mark / 2));
    paintGlyph(p, KitGlyph::checkmark, c.surface, mark);
  }

 private:
  int index_;
  const SwatchGrid* grid_;
};

QString newTitle() { return tr4("Nieuwe bezigheid", "New activity", "Nouvelle activité", "Neue Aktivität"); }
QString editTitle() { return tr4("Bezigheid", "Activity", "Activité", "Aktivität"); }

}  // namespace

SwatchGrid::SwatchGrid(int selected, std::function<void(int)> onPick, QWidget* parent)
    : KitWidget(parent), selected_(selected), onPick_(std::move(onPick)) {
  setObjectName(QStringLiteral("swatches"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (int i = 0; i < kColours; ++i) {
    auto* swatch = new Swatch(i, this, nullptr);
    auto* press = new Pressable(swatch, [this, i] {
      // The selection changes before onPick runs, so the callback already sees the new selected().
      // Tapping the chosen swatch again still calls onPick.
      setSelected(i);
      if (onPick_) onPick_(i);
    }, this);
    press->setObjectName(QStringLiteral("kleur-%1").arg(i));
    KitAccess::mark(press, KitAccess::Role::Button, QString::number(i + 1));
    swatches_.push_back(press);
  }
}

// Width 200 gives (200 - 48) / 5 = 30.4; width 280 gives 46.4, cut to 40. Below 168 the floor of
// 24 applies.
double SwatchGrid::diameter(double width) { return std::clamp((width - 48) / kPerRow, 24.0, 40.0); }

// Does not call onPick, so code can set the mark without an echo. All swatches repaint because the
// old one must lose its mark. An index outside 0 to 9 marks none.
void SwatchGrid::setSelected(int index) {
  if (index == selected_) return;
  selected_ = index;
  for (Pressable* swatch : swatches_) swatch->child()->update();
}

// Must use the same rounded-down diameter and row gap as place(), or the last row would not fit
// the height. At 280 wide: 2 * 40 + 12 = 92.
int SwatchGrid::heightForWidth(int width) const {
  const int d = static_cast<int>(std::floor(diameter(width)));
  const int rows = (kColours + kPerRow - 1) / kPerRow;
  return rows * d + (rows - 1) * kRowGap;
}

// From 280 up the diameter is capped at 40, so the hint is 280 by 92 whatever the current width.
QSize SwatchGrid::sizeHint() const { return {280, heightForWidth(std::max(width(), 280))}; }

void SwatchGrid::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

void SwatchGrid::place() {
  const int d = static_cast<int>(std::floor(diameter(width())));
  // Five places to a row, the room between them shared equally; a short
  // row keeps the places of the missing swatches.
  const double between = kPerRow > 1 ? std::max(0.0, double(width() - kPerRow * d) / (kPerRow - 1)) : 0;
  for (int i = 0; i < kColours; ++i) {
    const int row = i / kPerRow;
    const int col = i % kPerRow;
    // Rounding happens per position, so errors do not add up. At 300 wide with 40 px swatches the
    // room between is 25, the columns start at 0, 65, 130, 195 and 260, and the last one ends at
    // the right edge.
    const int x = static_cast<int>(std::lround(col * (d + between)));
    swatches_[static_cast<std::size_t>(i)]->setGeometry(x, row * (d + kRowGap), d, d);
  }
}

QString ActivitySheet::lastActivityText() {
  return tr4("Je laatste bezigheid blijft staan.", "Your last activity stays.", "Votre dernière activité reste.",
             "Deine letzte Aktivität bleibt.");
}

QString ActivitySheet::deleteQuestion(const QString& name) {
  return tr4("%1 verwijderen? De boom gaat mee weg.", "Delete %1? Its tree will go with it.",
             "Supprimer %1\u00A0? L\u2019arbre disparaîtra aussi.", "%1 löschen? Der Baum wird mitgelöscht.")
      .arg(name);
}

ActivitySheet::ActivitySheet(const ActivitySheetArgs& args, QWidget* parent)
    : ItemSheetBase(parent), course_(args.course) {
  setObjectName(QStringLiteral("activitySheet"));
  const StudyTables& store = StoreScope::read<StudyTables>(parent);
  if (course_) {
    // A stored goal of zero or less counts as no goal, in the field as well as in the starting
    // values.
    goal_ = course_->weeklyGoal && *course_->weeklyGoal > 0 ? course_->weeklyGoal : std::nullopt;
    color_ = course_->color;
  } else {
    // A new activity takes the next colour in turn: with 13 courses it starts at 3.
    color_ = static_cast<int>(store.courses()->size() % kColours);
  }
  name_ = sheetText(tr4("Naam", "Name", "Nom", "Name"), course_ ? course_->name : QString(),
                    {.autofocus = !editing()}, this);
  goalField_ = new WeeklyGoalField(goal_, [this](std::optional<double> hours) {
    goal_ = hours;
    goalField_->setGoal(hours);
  }, args.goalWheel ? GoalPicker::wheel : GoalPicker::stepper, this);
  // The double remainder brings any stored number into 0 to 9: 13 marks 3 and -3 marks 7. color_
  // itself keeps the stored number until a swatch is tapped.
  swatches_ = new SwatchGrid(((color_ % kColours) + kColours) % kColours, [this](int index) { color_ = index; }, this);
  auto* colour = new Labeled(tr4("Kleur", "Colour", "Couleur", "Farbe"), swatches_, this);

  SheetFrame::Settings settings{.title = editing() ? editTitle() : newTitle(), .onSave = [this] { return save(); }};
  // Offered only when editing, which is what lets remove() dereference course_.
  if (editing()) settings.onDelete = [this] { remove(); };
  setForm({name_, goalField_, colour}, std::move(settings));
  // Comes last because values() reads name_, goal_ and color_, which must hold their starting
  // state by then.
  changes_.keepStart(editing(), [this] { return values(); });
}

ActivityFields ActivitySheet::values() const {
  return ActivityFields{.name = fieldText(name_).trimmed(), .weeklyGoal = goal_, .color = color_};
}

// A blank name ends the save without closing the sheet. A new activity is sent without an id, and
// a failed save leaves the form open with its input.
Future<Done> ActivitySheet::save() {
  if (fieldText(name_).trimmed().isEmpty()) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveActivity(course_ ? std::optional(course_->id) : std::nullopt, values(), changes_.before())
      .then(this, [this](bool ok) {
        if (ok) close();
        return Done{};
      });
}

void ActivitySheet::remove() {
  if (StoreScope::read<StudyTables>(this).courses()->size() <= 1) {
    SheetFrame::showError(lastActivityText());
    return;
  }
  // The lambdas below run after this method has returned, so they carry their own copy of the
  // course.
  const Course course = *course_;
  confirm(this, deleteQuestion(course.name)).listen(this, [this, course](const bool* yes, std::exception_ptr) {
    // A null answer counts as a no.
    if (!yes || !*yes) return;
    // The task given to run() yields only Done, so the outcome travels through this shared flag.
    // It starts false and therefore keeps the sheet open if the removal never reports success.
    auto deleted = std::make_shared<bool>(false);
    // The sheet closes only once the activity is gone: a failed removal
    // stays here with the store's text, and the page behind stays too.
    frame()
        ->run([this, course, deleted] {
          return StoreScope::read<StudyEditor>(this).removeCourse(course.id).then([deleted](bool ok) {
            *deleted = ok;
            return Done{};
          });
        })
        .listen(this, [this, deleted](const Done*, std::exception_ptr) {
          if (*deleted) close(true);
        });
  });
}

}  // namespace vamsu::app
