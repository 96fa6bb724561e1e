/*
 * Asks how a grade item went and writes the answer through the StudyEditor. An item with a grade
 * gets a number field, saved through the frame, and a link for a missed test; other items get two
 * buttons that write at the tap. Both ways go through closeAfter(), which closes the sheet only
 * when the write reports true.
 */
#include "app/ui/sheets/ResultSheet.h"

#include <QHBoxLayout>

#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetValues.h"

namespace vamsu::app {

ResultSheet::ResultSheet(GradeItem item, QWidget* parent) : ItemSheetBase(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("resultSheet"));
  const StudyFigures& store = StoreScope::read<StudyFigures>(parent);
  SheetFrame::Settings settings{.title = assessmentTitle(store, item_)};
  std::vector<QWidget*> controls;
  if (item_.getsGrade()) {
    // The final grade is offered only when this is the last open item and the attempt is not the
    // course's improvement attempt; otherwise finalMode_ stays false.
    if (store.isLastOpen(item_) && otherImprovement()) {
      finalChoice_ = new Choice({{false, item_.name}, {true, QStringLiteral("Eindcijfer")}}, false,
                                [this](const std::optional<QVariant>& value) {
                                  finalMode_ = value && value->toBool();
                                  finalChoice_->setValue(finalMode_);
                                  // Being absent belongs to the item and not to the course, so the
                                  // link is hidden in final mode. It is created further down, but
                                  // before a tap can reach this callback.
                                  missed_->setVisible(!finalMode_);
                                }, {}, this);
      controls.push_back(finalChoice_);
    }
    grade_ = sheetText(QStringLiteral("Cijfer"), QString(),
                       {.autofocus = true, .onSubmit = [this] { frame()->saveFromControl(); },
                        .type = KeyboardKind::Decimal},
                       this);
    controls.push_back(grade_);
    missed_ = new LinkBtn(QStringLiteral("Niet verschenen"), [this] {
      tap([this] { return StoreScope::read<StudyEditor>(this).markAbsent(item_.id); });
    }, this);
    missed_->setObjectName(QStringLiteral("nietVerschenen"));
    auto* left = new QWidget(this);
    auto* row = new QHBoxLayout(left);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(missed_);
    row->addStretch(1);
    controls.push_back(left);
    settings.onSave = [this] { return saveGrade(); };
  } else {
    auto* pair = new QWidget(this);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    passed_ = new PrimaryButton(QStringLiteral("Gehaald"),
                                [this] { tap([this] { return StoreScope::read<StudyEditor>(this).setPassed(item_.id, true); }); },
                                PrimaryButton::Options{.fullWidth = true}, pair);
    failed_ = new TrackButton(
        QStringLiteral("Niet gehaald"),
        [this] { tap([this] { return StoreScope::read<StudyEditor>(this).setPassed(item_.id, false); }); }, false, pair);
    row->addWidget(passed_, 1);
    row->addWidget(failed_, 1);
    controls.push_back(pair);
  }
  setForm(std::move(controls), std::move(settings));
}

bool ResultSheet::otherImprovement() const {
  const StudyTables& store = StoreScope::read<StudyTables>(parentWidget());
  for (const Course& course : *store.courses()) {
    // An item of attempt 2 in a course whose improvementAttempt is 2 gives false, so no final
    // grade is offered.
    if (course.id == item_.courseId) return course.improvementAttempt != item_.attempt;
  }
  // A course that is not in the tables counts as having another improvement attempt.
  return true;
}

void ResultSheet::tap(std::function<Future<bool>()> write) {
  // The write starts inside the frame's run, not before it. The listener is empty because closing
  // is already done in closeAfter().
  frame()->run([this, write] { return closeAfter(write()); }).listen([](const Done*, std::exception_ptr) {});
}

Future<Done> ResultSheet::closeAfter(Future<bool> written) {
  return written.then(this, [this](bool ok) {
    // A false result leaves the sheet open with what was entered.
    if (ok) close();
    return Done{};
  });
}

Future<Done> ResultSheet::saveGrade() {
  const std::optional<double> grade = parseDecimal(fieldText(grade_));
  // Text that is not a number, including an empty field, writes nothing and leaves the sheet open.
  if (!grade) return done();
  StudyEditor& editor = StoreScope::read<StudyEditor>(this);
  // The attempt is checked again at saving, since the course row may have changed while the sheet
  // was open. The final grade is stored by course and attempt, a normal one by item id.
  if (finalMode_ && otherImprovement()) return closeAfter(editor.setFinalGrade(item_.courseId, item_.attempt, *grade));
  return closeAfter(editor.setGrade(item_.id, *grade));
}

}  // namespace vamsu::app
