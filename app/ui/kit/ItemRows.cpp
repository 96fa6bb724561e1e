/*
 * Builds the list rows for tasks and assessments, which show an item next to facts read from the
 * store. The base row makes the pressable frame and waits until a store scope can be found above
 * it; it then subscribes once and fills itself. Each later signal fills the row again, so a fill
 * first removes what the previous one added. The item itself is fixed at construction; only what
 * is derived from the store and the day changes.
 */
#include "app/ui/kit/ItemRows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/data/grades/Grading.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

QDateTime atMidnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The loaded course of a grade item, read from the list itself: rows need
// only the course row, whatever the store names its own look-ups.
std::optional<Course> courseOf(const StudyTables& tables, const QString& id) {
  const StoreList<Course> courses = tables.courses();
  for (const Course& course : *courses) {
    if (course.id == id) return course;
  }
  return std::nullopt;
}

void clearLayout(QLayout* layout) {
  // takeAt() hands over the item but a widget item does not own its widget, so both are deleted.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    delete item;
  }
}

}  // namespace

StoreRow::StoreRow(std::function<void()> onTap, QWidget* parent) : KitWidget(parent) {
  content_ = new KitWidget;
  auto* row = new QHBoxLayout(content_);
  row->setSpacing(0);
  column_ = new QVBoxLayout;
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  row->addLayout(column_, 1);
  auto* trailing = new QHBoxLayout;
  trailing->setContentsMargins(0, 0, 0, 0);
  trailing->setSpacing(0);
  trailing_ = trailing;
  row->addLayout(trailing_);
  press_ = new Pressable(content_, std::move(onTap), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(press_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Inside this constructor the call reaches StoreRow's own version, not an override, so it can't
  // touch subclass parts that don't exist yet.
  themeChanged();
}

bool StoreRow::event(QEvent* event) {
  const bool handled = KitWidget::event(event);
  // A row built without a parent finds no scope at first; each of these events is another chance
  // until binding succeeds.
  if (!bound_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)) bind();
  return handled;
}

void StoreRow::bind() {
  if (bound_ || !StoreScope::find(this)) return;
  // Set before following, so the row subscribes only once, however many events arrive later.
  bound_ = true;
  follow();
  refill();
}

void StoreRow::refill() {
  // Does nothing without a scope, which lets subclass constructors call it at their end: a row
  // built inside a scope is filled at once, another when it binds.
  if (StoreScope::find(this)) fill();
}

void StoreRow::themeChanged() {
  // The padding sits inside the pressable box, so the whole row takes taps.
  content_->layout()->setContentsMargins(0, 4, 0, 4);
  // The minimum includes the padding of 4 above and below, so 52 leaves 44 for the content.
  content_->setMinimumHeight(static_cast<int>(ThemeX::m(this).of(52, 48)));
  KitWidget::themeChanged();
}

void StoreRow::clearTrailing() { clearLayout(trailing_); }

// ---- TaskRow ----

TaskRow::TaskRow(Task task, std::function<void()> onTap, QWidget* parent)
    : StoreRow(std::move(onTap), parent), task_(std::move(task)) {
  const bool done = task_.done;
  title_ = new KitLabel(
      task_.title,
      [done](const QWidget* w) {
        const TextStyle s = ThemeX::ty(w).rowTitle().withWeight(400);
        return done ? s.withColor(ThemeX::c(w).textSoft) : s;
      },
      2, content());
  title_->setObjectName(QStringLiteral("rowTitle"));
  column()->addStretch(1);
  column()->addWidget(title_);
  if (task_.dueDate) {
    column()->addSpacing(2);
    due_ = new KitLabel(
        {},
        [this](const QWidget* w) {
          const TextStyle s = ThemeX::ty(w).meta();
          return overdue_ ? s.withColor(ThemeX::c(w).bad) : s;
        },
        1, content());
    due_->setObjectName(QStringLiteral("taskDue"));
    column()->addWidget(due_);
  }
  column()->addStretch(1);
  refill();
}

QString TaskRow::dueText() const { return due_ ? due_->text() : QString(); }

void TaskRow::follow() {
  StoreScope::follow(this, {&FocusControl::focusChanged, &StudyTables::dayChanged}, [this] { refill(); });
}

void TaskRow::fill() {
  if (due_) {
    const int days = daysBetween(today(StoreScope::clock(this)), atMidnight(*task_.dueDate));
    // A task due yesterday counts -1 and is overdue only while open; once done it falls through to
    // the plain date. Tomorrow counts 1.
    overdue_ = !task_.done && days < 0;
    QString text;
    if (overdue_) {
      text = relDays(days);
    } else if (days == 0) {
      text = QStringLiteral("vandaag");
    } else if (days == 1) {
      text = QStringLiteral("morgen");
    } else {
      text = fmtDay(atMidnight(*task_.dueDate));
    }
    due_->setText(text);
    // The colour depends on `overdue_`, which the new text says nothing about, so the repaint is
    // asked for separately.
    due_->update();
  }

  clearTrailing();
  QWidget* mark = nullptr;
  // Done comes before busy, so a finished task shows the check mark even when a focus session is
  // on it. With neither, no spacing is added and the title keeps the width.
  if (task_.done) {
    mark = new GlyphView(KitGlyph::checkmark, 17, role(&AppColors::textSoft));
    mark->setObjectName(QStringLiteral("taskDone"));
  } else if (StoreScope::read<FocusControl>(this).focusFor(task_.courseId, task_.id)) {
    mark = new Pill(QStringLiteral("bezig"), nullptr, role(&AppColors::buttonSoft), role(&AppColors::button));
    mark->setObjectName(QStringLiteral("taskBusy"));
  }
  if (mark) {
    trailing()->addSpacing(12);
    trailing()->addWidget(mark, 0, Qt::AlignVCenter);
  }
}

// ---- AssessmentRow ----

AssessmentRow::AssessmentRow(GradeItem item, std::function<void()> onTap, QWidget* parent)
    : StoreRow(std::move(onTap), parent), item_(std::move(item)) {
  name_ = new KitLabel(item_.name, [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 2, content());
  name_->setObjectName(QStringLiteral("rowTitle"));
  column()->addStretch(1);
  column()->addWidget(name_);
  // The column owns this spacer; the pointer is kept so that space() can resize it.
  gap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  column()->addSpacerItem(gap_);
  column()->addStretch(1);
  refill();
}

void AssessmentRow::follow() {
  // The pass mark and the final grade live on the course; whether a result
  // is needed depends on the other items; the days to go on today.
  StoreScope::follow(this, {&StudyTables::coursesChanged, &StudyTables::gradeItemsChanged, &StudyTables::dayChanged},
                     [this] { refill(); });
}

void AssessmentRow::fill() {
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  clearTrailing();
  // Must go before a new line is chosen: `under_` is null from here on unless this fill sets it,
  // and space() reads it to decide the gap.
  if (under_) {
    column()->removeWidget(under_);
    delete under_;
    under_ = nullptr;
  }

  QString fillIn;
  QWidget* result = nullptr;
  const auto resultLabel = [](const QString& text, KitColor colour) {
    auto* label = new KitLabel(
        text,
        [colour](const QWidget* w) {
          return ThemeX::ty(w).rowTitle().withTabular().withColor(colour(ThemeX::c(w)));
        },
        1);
    label->setObjectName(QStringLiteral("rowResult"));
    return label;
  };

  // The order is the precedence: absence hides a grade, a grade hides a pass or fail, and only an
  // item without any of these is checked for a missing result, a settled course or a date.
  if (item_.absent) {
    result = resultLabel(QStringLiteral("NV"), role(&AppColors::warn));
  } else if (item_.grade) {
    const std::optional<Course> course = courseOf(StoreScope::read<StudyTables>(this), item_.courseId);
    // While the course isn't loaded the grade is measured against 5.75; the signal for changed
    // courses fills the row again.
    const double passMark = course ? course->passMark : 5.75;
    const bool passes = reachesPassMark(*item_.grade, passMark);
    result = resultLabel(fmtGrade(*item_.grade), role(passes ? &AppColors::text : &AppColors::warn));
  } else if (item_.passed) {
    const bool passed = *item_.passed;
    result = new GlyphView(passed ? KitGlyph::checkCircle : KitGlyph::crossCircle, 20,
                           role(passed ? &AppColors::good : &AppColors::warn));
    result->setObjectName(passed ? QStringLiteral("resultPassed") : QStringLiteral("resultFailed"));
  } else if (store.needsResult(item_)) {
    fillIn = resultAsk(item_);
  } else if (store.settled(item_)) {
    // The course's final grade speaks for the item.
  } else if (!item_.date) {
    if (item_.isExam()) fillIn = QStringLiteral("Datum invullen");
  } else {
    result = new Countdown(store.daysUntil(item_));
  }

  if (result) {
    trailing()->addSpacing(12);
    trailing()->addWidget(result, 0, Qt::AlignVCenter);
  }

  const QString meta = assessmentMeta(item_);
  // A request to fill something in takes the place of the date and weight line; the two never show
  // together.
  if (!fillIn.isEmpty()) {
    under_ = new FillIn(fillIn, false, content());
  } else if (!meta.isEmpty()) {
    auto* label = new KitLabel(meta, [](const QWidget* w) { return ThemeX::ty(w).meta(); }, 2, content());
    label->setObjectName(QStringLiteral("rowMeta"));
    under_ = label;
  }
  // The column holds a stretch, the name, the gap and a closing stretch. With the name at index 1
  // the line goes in at 3, after the gap and before the closing stretch, which keeps the block
  // centred.
  if (under_) column()->insertWidget(column()->indexOf(name_) + 2, under_);
  space();
}

void AssessmentRow::space() {
  const int gap = under_ ? static_cast<int>(ThemeX::m(this).of(2, 0)) : 0;
  gap_->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Changing a spacer does not tell its layout, which would go on using the old size without this.
  column()->invalidate();
}

void AssessmentRow::themeChanged() {
  // The gap depends on the layout width class, so it is set again along with the padding.
  space();
  StoreRow::themeChanged();
}

QString assessmentMeta(const GradeItem& item) {
  QStringList parts;
  if (item.date) parts << whenText(item);
  if (item.weight) parts << fmtNum(*item.weight) + QStringLiteral("%");
  // The word is left out for an item whose kind already says resit. An undated second attempt with
  // a weight gives the weight, then the word; with no parts the result is empty and the row shows
  // no line.
  if (item.attempt > 1 && item.kind != QStringLiteral("resit")) parts << QStringLiteral("herkansing");
  return parts.join(QStringLiteral(" · "));
}

QString assessmentTitle(const StudyFigures& figures, const GradeItem& item) {
  const Course* course = figures.findCourse(item.courseId);
  // A course that can't be found leaves the item's name alone, without a separator; a course
  // without a short name gives its full one.
  if (!course) return item.name;
  return item.name + QStringLiteral(" · ") + course->shortName.value_or(course->name);
}

}  // namespace vamsu::app
