/*
 * Builds the grade links and the grade, notes and task blocks of one course, each wholly in its
 * constructor. The store is read through StoreScope, filtered or ordered for the course, and
 * turned into child widgets in a row or column, so which rows and links exist is settled when the
 * widget is made. The grade links and the grade block take the same cardOpen flag and apply the
 * same needed-but-not-passed test, which keeps the link and the card it toggles in step. Planning
 * a test goes out through the caller's callback, while a tapped row opens its own item.
 */
#include "app/ui/course/CourseGradeBlocks.h"

#include <QVBoxLayout>

#include "app/data/grades/CourseLists.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/ui/course/CourseParts.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {
namespace {

// Passing the owner to the layout installs it there, so this may run once per widget; the owner
// then deletes the layout with itself.
QVBoxLayout* bareColumn(QWidget* owner) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

// addWidget also reparents each view to the widget that owns the column, so views made without a
// parent are owned from here on.
void addAll(QVBoxLayout* column, const std::vector<QWidget*>& views) {
  for (QWidget* view : views) column->addWidget(view);
}

}  // namespace

GradeLinks::GradeLinks(const Course& course, bool cardOpen, std::function<void()> toggleCard,
                       std::function<void(std::optional<int>)> openAssessment, QWidget* parent)
    : KitWidget(parent) {
  setObjectName(QStringLiteral("cijfer-links"));
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  const CourseResult result = store.resultOf(course);
  const std::optional<int> improvement = store.openImprovement(course);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (result.needed && !result.passed) {
    whatIfText_ = cardOpen ? QStringLiteral("Sluit") : QStringLiteral("Wat als?");
    auto* whatIf = new LinkBtn(whatIfText_, [toggleCard] { if (toggleCard) toggleCard(); }, this);
    whatIf->setObjectName(QStringLiteral("wat-als-link"));
    row->addWidget(whatIf);
    row->addSpacing(16);
  }
  // An empty improvement is passed on as it is: the callback receives an attempt number only when
  // the store reports an open improvement.
  planText_ = planLinkText(improvement, store.itemsOf(course.id));
  auto* plan = new LinkBtn(
      planText_, [openAssessment, improvement] { if (openAssessment) openAssessment(improvement); }, this, KitGlyph::plus);
  plan->setObjectName(QStringLiteral("toets-link"));
  row->addWidget(plan);
  row->addStretch(1);
}

GradeBlock::GradeBlock(const Course& course, bool cardOpen, std::function<void(int)> openAssessment, QWidget* parent)
    : KitWidget(parent) {
  setObjectName(QStringLiteral("cijfer-blok"));
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  const CourseResult result = store.resultOf(course);
  const std::vector<GradeItem> items = gradeItemsInOrder(store.itemsOf(course.id));
  QVBoxLayout* column = bareColumn(this);
  column->addWidget(new GradeSummary(result, this));
  // needed is tested before it is dereferenced, and a passed course gets no card even while
  // cardOpen is still true.
  if (cardOpen && result.needed && !result.passed) column->addWidget(new WhatIf(course, *result.needed, this));
  if (items.empty()) {
    column->addWidget(new EmptyLine(QStringLiteral("Nog geen toetsen"), this));
  } else {
    std::vector<QWidget*> rows;
    for (const GradeItem& item : items) {
      // The handler keeps its own copy of the item, because the items vector ends with the
      // constructor and a tap comes later.
      auto* row = new AssessmentRow(item, [this, item] { openItem(this, item); }, this);
      row->setObjectName(QStringLiteral("toets-") + item.id);
      rows.push_back(row);
    }
    addAll(column, separated(rows));
  }
  if (offersNextChance(result, items, [&store](const GradeItem& item) { return store.settled(item); })) {
    column->addWidget(new NextChance(course, std::move(openAssessment), this));
  }
}

NotesBlock::NotesBlock(const Course& course, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("notities-blok"));
  QVBoxLayout* column = bareColumn(this);
  column->setSpacing(10);
  bool any = false;
  for (const std::optional<QString>& text : {course.assessment, course.notes}) {
    // Missing and empty texts are skipped alike, so the placeholder below appears only when
    // neither has content: no assessment but filled notes gives one label.
    if (!text || text->isEmpty()) continue;
    column->addWidget(new KitLabel(*text, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 0, this));
    any = true;
  }
  if (!any) column->addWidget(new EmptyLine(QStringLiteral("Nog niets"), this));
}

TaskBlock::TaskBlock(const QString& courseId, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("taken-blok"));
  const StudyTables& store = StoreScope::read<StudyTables>(this);
  std::vector<QWidget*> rows;
  for (const Task& task : courseTasksInOrder(*store.tasks(), courseId)) {
    auto* row = new TaskRow(task, [this, task] { openItem(this, task); }, this);
    row->setObjectName(QStringLiteral("taak-") + task.id);
    rows.push_back(row);
  }
  // No placeholder line is added when the course has no tasks, unlike in the grade and notes
  // blocks.
  addAll(bareColumn(this), separated(rows));
}

}  // namespace vamsu::app
