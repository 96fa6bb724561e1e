/*
 * Two forms, one for a task and one for an appointment, that work alike. Callbacks keep the picked
 * values in members, while texts and times stay in their controls until `values` gathers
 * everything. Saving hands those values, with the ones from the start, to the StudyEditor and
 * closes the sheet when it reports success. Given an existing row, a sheet edits it and offers
 * deletion; without one it makes a new row. A new task can also be left for a new appointment,
 * which takes over the due date.
 */
#include "app/ui/sheets/TaskSheet.h"

#include <QPointer>

#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetForm.h"

namespace vamsu::app {
namespace {

// The first of each pair is the value that is stored, the second the label: {"high", "Hoog"} shows
// "Hoog" and yields "high". Both are read as UTF-8.
std::vector<Choice::Option> options(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<Choice::Option> all;
  for (const auto& [value, label] : pairs) all.push_back({QString::fromUtf8(value), QString::fromUtf8(label)});
  return all;
}

// None stays none, rather than becoming a QVariant with an empty text, which would count as a
// value.
std::optional<QVariant> variantOf(const std::optional<QString>& text) {
  return text ? std::optional<QVariant>(*text) : std::nullopt;
}

std::optional<QString> textOf(const std::optional<QVariant>& value) {
  return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

}  // namespace

TaskSheet::TaskSheet(const TaskSheetArgs& args, QWidget* parent) : ItemSheetBase(parent), task_(args.task) {
  setObjectName(QStringLiteral("taskSheet"));
  course_ = task_ ? task_->courseId : args.course;
  // An existing task keeps its own date, even when that is none; the date in `args` serves new
  // tasks only.
  due_ = task_ ? task_->dueDate : args.due;
  if (task_ && !task_->dueDate) due_ = std::nullopt;
  priority_ = task_ ? task_->priority : QStringLiteral("medium");
  kind_ = task_ ? task_->kind : std::nullopt;

  // Enter asks for `frame()` when it is pressed, not here, where the frame does not exist yet.
  title_ = sheetText(QStringLiteral("Wat moet er gebeuren?"), task_ ? task_->title : QString(),
                     {.autofocus = !editing(), .onSubmit = [this] { frame()->saveFromControl(); }}, this);
  // The callbacks of the pick controls store the value first and then set it on the control, so
  // that what is shown and what will be saved stay the same.
  courseChoice_ = new CourseChoice(course_, [this](const std::optional<QString>& id) {
    course_ = id;
    courseChoice_->setCourse(id);
  }, this);
  dueField_ = new DateField(due_, [this](const std::optional<QDate>& date) {
    due_ = date;
    dueField_->setValue(date);
  }, QStringLiteral("Datum"), true, this);
  priorityChoice_ = new Choice(options({{"high", "Hoog"}, {"medium", "Normaal"}, {"low", "Laag"}}), priority_,
                               [this](const std::optional<QVariant>& value) {
                                 // A task always has a priority: a pick of none falls back to
                                 // "medium". The kind below may really be none.
                                 priority_ = value ? value->toString() : QStringLiteral("medium");
                                 priorityChoice_->setValue(priority_);
                               }, {}, this);
  kindChoice_ = new Choice(options({{"study", "Leren"}, {"exercises", "Opgaven"}, {"admin", "Regelen"}, {"review", "Herhalen"}}),
                           variantOf(kind_), [this](const std::optional<QVariant>& value) {
                             kind_ = textOf(value);
                             kindChoice_->setValue(variantOf(kind_));
                           }, {.allowNone = true}, this);
  notes_ = sheetText(QStringLiteral("Notitie"), task_ ? task_->notes.value_or(QString()) : QString(), {.lines = 2}, this);
  std::vector<QWidget*> controls{title_,
                                 courseChoice_,
                                 dueField_,
                                 new Labeled(QStringLiteral("Prioriteit"), priorityChoice_, this),
                                 new Labeled(QStringLiteral("Soort"), kindChoice_, this),
                                 notes_};
  if (!editing()) {
    newEvent_ = textButton(QStringLiteral("Nieuwe afspraak"), &AppColors::textSecondary, [this] { newEvent(); }, this);
    newEvent_->setObjectName(QStringLiteral("nieuweAfspraak"));
    controls.push_back(newEvent_);
  }
  SheetFrame::Settings settings{.title = editing() ? QStringLiteral("Taak") : QStringLiteral("Nieuwe taak"),
                                .onSave = [this] { return save(); }};
  if (editing()) {
    // Closes right after asking for the removal, without waiting for a result.
    settings.onDelete = [this] {
      StoreScope::read<StudyEditor>(this).removeTask(task_->id);
      close();
    };
  }
  setForm(std::move(controls), std::move(settings));
  // Has to come after the fields are made, because `values` reads them. Taking the start through
  // the same method also trims both sides alike: a stored title " Lezen " is "Lezen" at the start
  // and at the save, so it does not look changed.
  changes_.keepStart(editing(), [this] { return values(); });
}

TaskFields TaskSheet::values() const {
  return TaskFields{.title = fieldText(title_).trimmed(),
                    .courseId = course_,
                    .dueDate = due_,
                    .priority = priority_,
                    .kind = kind_,
                    .notes = emptyToNull(fieldText(notes_))};
}

// A title of only spaces counts as empty: nothing is saved and the sheet stays open.
Future<Done> TaskSheet::save() {
  if (fieldText(title_).trimmed().isEmpty()) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveTask(task_ ? std::optional(task_->id) : std::nullopt, values(), changes_.before())
      .then(this, [this](bool ok) {
        // Without success the sheet stays open with what was typed, and the frame shows the
        // store's error if there is one.
        if (ok) close();
        return Done{};
      });
}

// The navigator and the date are taken before `close`, as the sheet may be gone afterwards;
// nothing after it may touch a member. The title and the notes are not carried over.
void TaskSheet::newEvent() {
  QPointer<QWidget> navigator(RootNavigator::find(this));
  const std::optional<QDate> due = due_;
  close();
  if (navigator) EventSheet::show(navigator, std::nullopt, due);
}

EventSheet::EventSheet(std::optional<AgendaEvent> event, std::optional<QDate> datePreset, QWidget* parent)
    : ItemSheetBase(parent), event_(std::move(event)) {
  setObjectName(QStringLiteral("eventSheet"));
  course_ = event_ ? event_->courseId : std::nullopt;
  kind_ = event_ ? event_->kind : QStringLiteral("lecture");
  // An appointment always has a date: its own, else the preset, else today by the app's clock. The
  // clock is looked up from the parent.
  date_ = event_ ? event_->date : datePreset.value_or(today(StoreScope::clock(parent)).date());

  title_ = sheetText(QStringLiteral("Naam"), event_ ? event_->title : QString(), {.autofocus = !editing()}, this);
  courseChoice_ = new CourseChoice(course_, [this](const std::optional<QString>& id) {
    course_ = id;
    courseChoice_->setCourse(id);
  }, this);
  kindChoice_ = new Choice(options({{"lecture", "College"}, {"practice", "Werkcollege"}, {"lab", "Lab"},
                                    {"exam", "Tentamen"}, {"study", "Studeren"}, {"other", "Overig"}}),
                           kind_, [this](const std::optional<QVariant>& value) {
                             // A pick of none becomes "other", whereas a new appointment starts as
                             // "lecture".
                             kind_ = value ? value->toString() : QStringLiteral("other");
                             kindChoice_->setValue(kind_);
                           }, {}, this);
  dateField_ = new DateField(date_, [this](const std::optional<QDate>& date) {
    // A cleared date is not accepted: `date_` keeps its last value, and the next line puts that
    // back in the field.
    if (date) date_ = *date;
    dateField_->setValue(date_);
  }, QStringLiteral("Datum"), false, this);
  // The sheet owns the pair and reads the times from it when saving; only its row goes into the
  // form.
  times_ = std::make_unique<TimePair>(event_ ? event_->startTime : std::nullopt,
                                      event_ ? event_->endTime : std::nullopt, this);
  location_ = sheetText(QStringLiteral("Plaats"), event_ ? event_->location.value_or(QString()) : QString(), {}, this);
  notes_ = sheetText(QStringLiteral("Notitie"), event_ ? event_->notes.value_or(QString()) : QString(), {.lines = 2}, this);

  SheetFrame::Settings settings{.title = editing() ? QStringLiteral("Afspraak") : QStringLiteral("Nieuwe afspraak"),
                                .onSave = [this] { return save(); }};
  if (editing()) {
    settings.onDelete = [this] {
      StoreScope::read<StudyEditor>(this).removeEvent(event_->id);
      close();
    };
  }
  setForm({title_, courseChoice_, new Labeled(QStringLiteral("Soort"), kindChoice_, this), dateField_,
           times_->row(), location_, notes_},
          std::move(settings));
  // Needs the text fields and `times_` in place, since the starting values are read from them.
  changes_.keepStart(editing(), [this] { return values(); });
}

void EventSheet::show(QWidget* context, std::optional<AgendaEvent> event, std::optional<QDate> datePreset) {
  // The builder holds copies of the event and the date, so it does not depend on this call's
  // arguments still being there.
  showSheet(context, [event, datePreset](QWidget* parent) { return new EventSheet(event, datePreset, parent); });
}

// A place or note of only spaces is saved as none, not as an empty text.
EventFields EventSheet::values() const {
  return EventFields{.title = fieldText(title_).trimmed(),
                     .courseId = course_,
                     .kind = kind_,
                     .date = date_,
                     .startTime = times_->start(),
                     .endTime = times_->end(),
                     .location = emptyToNull(fieldText(location_)),
                     .notes = emptyToNull(fieldText(notes_))};
}

Future<Done> EventSheet::save() {
  if (fieldText(title_).trimmed().isEmpty()) return done();
  return StoreScope::read<StudyEditor>(this)
      .saveEvent(event_ ? std::optional(event_->id) : std::nullopt, values(), changes_.before())
      .then(this, [this](bool ok) {
        if (ok) close();
        return Done{};
      });
}

}  // namespace vamsu::app
