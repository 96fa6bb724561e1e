/*
 * Builds two forms for a grade item: the full one that creates or edits it, and a short one for
 * date, time and place alone. Choices and toggles write their picks into members through
 * callbacks, text fields are read when needed, and values() joins both into the record handed to
 * StudyEditor. refresh() brings the result fields and the registration toggle in line with the
 * current dates and kind. Both constructors record the starting values as their last step, so a
 * save can pass them along with the new ones.
 */
#include "app/ui/sheets/AssessmentSheet.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetForm.h"

namespace vamsu::app {
namespace {

// No outcome must stay an empty optional; wrapped in a QVariant it would be a value that matches
// no option.
std::optional<QVariant> variantOf(const std::optional<QString>& text) {
  return text ? std::optional<QVariant>(*text) : std::nullopt;
}

// A field holds a number, or nothing at all: a typo blocks the save rather
// than erasing what is stored.
bool readable(const QWidget* field) {
  const QString text = fieldText(field).trimmed();
  return text.isEmpty() || parseDecimal(text).has_value();
}

}  // namespace

AssessmentSheet::AssessmentSheet(std::optional<QString> course, std::optional<GradeItem> item,
                                 std::optional<int> attemptPreset, QWidget* parent)
    : ItemSheetBase(parent), item_(std::move(item)), preset_(attemptPreset) {
  setObjectName(QStringLiteral("assessmentSheet"));
  const StudyFigures& store = StoreScope::read<StudyFigures>(parent);
  // A preset above 1 without an item means a further attempt. Preset 2 starts as a resit with
  // attempt 2, the name from attemptName(2) and a weight taken from attempt 1; preset 1 starts as
  // an ordinary exam.
  chance_ = !item_ && attemptPreset && *attemptPreset > 1;
  // An existing item decides its own course, and the course argument is then ignored.
  course_ = item_ ? std::optional(item_->courseId) : course;
  kind_ = item_ ? item_->kind : chance_ ? QStringLiteral("resit") : QStringLiteral("exam");
  attempt_ = item_ ? item_->attempt : attemptPreset.value_or(1);
  if (item_) {
    // Folds two stored fields into one choice. Absence is tested first and so wins over a stored
    // pass or fail; an empty passed equals neither true nor false and ends as no outcome.
    outcome_ = item_->absent              ? std::optional<QString>(QStringLiteral("absent"))
               : item_->passed == true    ? std::optional<QString>(QStringLiteral("passed"))
               : item_->passed == false   ? std::optional<QString>(QStringLiteral("failed"))
                                          : std::nullopt;
    required_ = item_->registrationRequired;
    registered_ = item_->registered;
  }

  const QString name = item_ ? item_->name : chance_ ? attemptName(*attemptPreset) : QString();
  name_ = sheetText(QStringLiteral("Naam"), name, {.autofocus = !editing()}, this);
  kindChoice_ = new Choice({{QStringLiteral("exam"), QStringLiteral("Tentamen")},
                            {QStringLiteral("midterm"), QStringLiteral("Deeltoets")},
                            {QStringLiteral("resit"), QStringLiteral("Herkansing")},
                            {QStringLiteral("assignment"), QStringLiteral("Opdracht")},
                            {QStringLiteral("lab"), QStringLiteral("Verplicht lab")},
                            {QStringLiteral("bonus"), QStringLiteral("Bonus")},
                            {QStringLiteral("other"), QStringLiteral("Overig")}},
                           kind_, [this](const std::optional<QVariant>& value) {
                             // Without a value the kind falls back to exam. The refresh is needed
                             // because the registration default depends on the kind.
                             kind_ = value ? value->toString() : QStringLiteral("exam");
                             kindChoice_->setValue(kind_);
                             refresh();
                           }, {}, this);
  AssessmentDates shown;
  if (item_) {
    shown = AssessmentDates{item_->date, item_->endDate, item_->startTime, item_->endTime, item_->location};
  }
  // The callback refreshes the form because the dates decide whether a result may be entered.
  when_ = std::make_unique<WhenFields>(shown, [this] { refresh(); }, this);
  // startWeight() relies on item_, chance_ and course_, so those are set before this point.
  weight_ = sheetText(QStringLiteral("Weging in %"), startWeight(attemptPreset), {.type = KeyboardKind::Decimal}, this);
  grade_ = sheetText(QStringLiteral("Cijfer"), item_ && item_->grade ? fmtGrade(*item_->grade) : QString(),
                     {.type = KeyboardKind::Decimal}, this);

  std::vector<Choice::Option> attempts;
  // The option values are the attempt numbers themselves, counted from 1, so attempt_ can be
  // compared with them directly.
  for (int i = 1; i <= attemptChoices(); ++i) attempts.push_back({i, attemptName(i)});
  attemptChoice_ = new Choice(std::move(attempts), attempt_, [this](const std::optional<QVariant>& value) {
    attempt_ = value ? value->toInt() : 1;
    attemptChoice_->setValue(attempt_);
  }, {}, this);
  outcomeChoice_ = new Choice({{QStringLiteral("passed"), QStringLiteral("Gehaald")},
                               {QStringLiteral("failed"), QStringLiteral("Niet gehaald")},
                               {QStringLiteral("absent"), QStringLiteral("Niet verschenen")}},
                              variantOf(outcome_), [this](const std::optional<QVariant>& value) {
                                outcome_ = value ? std::optional(value->toString()) : std::nullopt;
                                outcomeChoice_->setValue(variantOf(outcome_));
                                // An absence has no grade, so the typed one is cleared; choosing
                                // another outcome afterwards does not bring it back.
                                if (outcome_ == QStringLiteral("absent")) {
                                  if (auto* line = qobject_cast<QLineEdit*>(grade_)) line->clear();
                                }
                              }, {.allowNone = true}, this);
  outcomeBox_ = new Labeled(QStringLiteral("Uitslag zonder cijfer"), outcomeChoice_, this);

  std::vector<QWidget*> controls{name_,
                                 new Labeled(QStringLiteral("Soort"), kindChoice_, this),
                                 when_->days(),
                                 when_->times(),
                                 when_->place(),
                                 sheetPair(weight_, grade_, this),
                                 new Labeled(QStringLiteral("Kans"), attemptChoice_, this),
                                 outcomeBox_};
  // With registration off both toggles stay null, yet required_ and registered_ keep the item's
  // values and are still part of values().
  if (store.registrationOn()) {
    // The false is only a placeholder: refresh() sets the real state at the end of the
    // constructor.
    requiredToggle_ = new Toggle(QStringLiteral("Aanmelden nodig"), false, [this](bool on) {
      // Only a departure from the kind's default is stored. If the default is on, switching off
      // stores false and switching on again stores nothing, so the answer follows the kind once
      // more.
      required_ = on == GradeItem::registrationByDefault(kind_) ? std::nullopt : std::optional<bool>(on);
      refresh();
    }, this);
    registeredToggle_ = new Toggle(QStringLiteral("Aangemeld"), registered_, [this](bool on) {
      registered_ = on;
      registeredToggle_->setValue(on);
    }, this);
    controls.push_back(new Wrap({requiredToggle_, registeredToggle_}, 20, 4, false, this));
  }
  notes_ = sheetText(QStringLiteral("Notitie"), item_ ? item_->notes.value_or(QString()) : QString(), {.lines = 2}, this);
  controls.push_back(notes_);

  SheetFrame::Settings settings{
      .title = item_ ? item_->name : chance_ ? attemptName(*attemptPreset) : QStringLiteral("Nieuwe toets"),
      .onSave = [this] { return save(); }};
  if (editing()) {
    // Added only when editing, so item_ holds a value here. The sheet closes right after the call,
    // whereas save() waits for the outcome.
    settings.onDelete = [this] {
      StoreScope::read<StudyEditor>(this).removeAssessment(item_->id);
      close();
    };
  }
  setForm(std::move(controls), std::move(settings));
  refresh();
  // Must follow the creation of the fields, since values() reads the name, dates, weight, grade
  // and notes from them.
  changes_.keepStart(editing(), [this] { return values(); });
}

void AssessmentSheet::show(QWidget* context, std::optional<QString> course, std::optional<GradeItem> item,
                           std::optional<int> attemptPreset) {
  // The arguments are captured by copy, so the builder does not depend on the lifetime of this
  // call's parameters.
  showSheet(context, [=](QWidget* parent) { return new AssessmentSheet(course, item, attemptPreset, parent); });
}

// An item shows its own weight. A further attempt starts with the summed weight of the previous
// attempt in the same course: 30 and 40 on attempt 1 give 70 for attempt 2. Missing weights count
// as 0, and a total of 0 leaves the field blank. chance_ implies that attemptPreset holds a value,
// which makes the dereference below valid.
QString AssessmentSheet::startWeight(std::optional<int> attemptPreset) const {
  if (item_) return item_->weight ? fmtNum(*item_->weight) : QString();
  if (!chance_ || !course_) return {};
  double sum = 0;
  for (const GradeItem& item : *StoreScope::read<StudyTables>(parentWidget()).gradeItems()) {
    if (item.courseId == *course_ && item.attempt == *attemptPreset - 1) sum += item.weight.value_or(0);
  }
  return sum > 0 ? fmtNum(sum) : QString();
}

bool AssessmentSheet::canEnterResult() const {
  // A recorded result keeps its fields visible even if the date is moved to the future, so it can
  // still be changed.
  if (item_ && (item_->grade || item_->passed || item_->absent)) return true;
  const std::optional<QDate>& date = when_->dateField()->value();
  if (!date) return true;
  // The last day decides: a test running from the 3rd to the 5th takes a result from the 5th on.
  // Without an end date the start date counts.
  const QDate last = when_->endField()->value().value_or(*date);
  return last <= today(StoreScope::clock(this)).date();
}

int AssessmentSheet::attemptChoices() const {
  // The clamp keeps this part between 2 and 6: a next attempt of 1 gives 2, 4 gives 4 and 9 gives
  // 6. Without a course it is 2.
  const int next = course_ ? std::clamp(StoreScope::read<StudyFigures>(parentWidget()).nextAttempt(*course_) - 1, 1, 5) + 1 : 2;
  // The current and preset attempts widen the range, so the selected number is among the options:
  // attempt 7 yields seven.
  return std::max({next, attempt_, preset_.value_or(1)});
}

// Derives everything from the current state, so it can run after any change. Hiding grade_ also
// matters to save(), which checks its text only while it is shown.
void AssessmentSheet::refresh() {
  const bool result = canEnterResult();
  grade_->setVisible(result);
  outcomeBox_->setVisible(result);
  // While required_ is empty the toggle shows the kind's default and moves along when the kind
  // changes.
  if (requiredToggle_) requiredToggle_->setValue(required_.value_or(GradeItem::registrationByDefault(kind_)));
}

// A resit cannot be a first attempt, so resit with attempt 1 becomes 2 while attempt 3 stays 3. An
// end date is dropped when there is no date. Absence leaves out both grade and pass or fail, and
// is given as true or nothing, not as false.
AssessmentFields AssessmentSheet::values() const {
  const bool absent = outcome_ == QStringLiteral("absent");
  const AssessmentDates when = when_->values();
  return AssessmentFields{
      .courseId = course_,
      .name = fieldText(name_).trimmed(),
      .kind = kind_,
      .attempt = kind_ == QStringLiteral("resit") && attempt_ == 1 ? 2 : attempt_,
      .date = when.date,
      .endDate = when.date ? when.endDate : std::nullopt,
      .startTime = when.startTime,
      .endTime = when.endTime,
      .location = when.location,
      .weight = parseDecimal(fieldText(weight_)),
      .grade = absent ? std::nullopt : parseDecimal(fieldText(grade_)),
      .passed = outcome_ == QStringLiteral("passed")   ? std::optional<bool>(true)
                : outcome_ == QStringLiteral("failed") ? std::optional<bool>(false)
                                                       : std::nullopt,
      .absent = absent ? std::optional<bool>(true) : std::nullopt,
      .notes = emptyToNull(fieldText(notes_)),
      .registrationRequired = required_,
      .registered = registered_};
}

// Without a name or a course nothing is saved and the sheet stays open. isVisibleTo() is used
// because it looks at the field's state inside the sheet, whether or not the sheet itself is on
// screen.
Future<Done> AssessmentSheet::save() {
  if (fieldText(name_).trimmed().isEmpty() || !course_) return done();
  // The grade field counts only while it is shown and no absence is chosen.
  const bool gradeRead = !grade_->isVisibleTo(this) || outcome_ == QStringLiteral("absent") || readable(grade_);
  if (!readable(weight_) || !gradeRead) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveAssessment(item_ ? std::optional(item_->id) : std::nullopt, values(), changes_.before())
      .then(this, [this](bool ok) {
        if (ok) close();
        return Done{};
      });
}

// Passes no change callback to the date fields, since nothing else in this form depends on them.
DateSheet::DateSheet(GradeItem item, QWidget* parent) : ItemSheetBase(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("dateSheet"));
  when_ = std::make_unique<WhenFields>(
      AssessmentDates{item_.date, item_.endDate, item_.startTime, item_.endTime, item_.location}, nullptr, this);
  // The title must come from item_, because the parameter was moved from in the initialiser list.
  setForm({when_->days(), when_->times(), when_->place()},
          {.title = assessmentTitle(StoreScope::read<StudyFigures>(parent), item_), .onSave = [this] { return save(); }});
  changes_.keepStart(true, [this] { return values(); });
}

AssessmentDates DateSheet::values() const { return when_->values(); }

Future<Done> DateSheet::save() {
  // A date is required here: with the field cleared nothing is saved and the sheet stays open.
  if (!when_->dateField()->value()) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveAssessmentDates(item_.id, values(), changes_.before())
      .then(this, [this](bool ok) {
        if (ok) close();
        return Done{};
      });
}

}  // namespace vamsu::app
