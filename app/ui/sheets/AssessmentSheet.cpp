#include "app/ui/sheets/AssessmentSheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "app/data/store/AppStore.h"
#include "app/l10n/Formats.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/StoreScope.h"
#include "app/ui/sheets/SheetForm.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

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
  const AppStore& store = StoreScope::read(parent);
  chance_ = !item_ && attemptPreset && *attemptPreset > 1;
  course_ = item_ ? std::optional(item_->courseId) : course;
  kind_ = item_ ? item_->kind : chance_ ? QStringLiteral("resit") : QStringLiteral("exam");
  attempt_ = item_ ? item_->attempt : attemptPreset.value_or(1);
  if (item_) {
    date_ = item_->date;
    end_ = item_->endDate;
    start_ = item_->startTime;
    endTime_ = item_->endTime;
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
                             kind_ = value ? value->toString() : QStringLiteral("exam");
                             kindChoice_->setValue(kind_);
                             refresh();
                           }, {}, this);
  dateField_ = new DateField(date_, [this](const std::optional<QDate>& date) {
    date_ = date;
    refresh();
  }, QStringLiteral("Datum"), true, this);
  endField_ = new DateField(end_, [this](const std::optional<QDate>& date) {
    end_ = date;
    refresh();
  }, QStringLiteral("Tot en met"), true, this);
  startField_ = new TimeField(start_, [this](const std::optional<int>& minutes) {
    start_ = minutes;
    startField_->setValue(minutes);
  }, QStringLiteral("Begin"), this);
  endTimeField_ = new TimeField(endTime_, [this](const std::optional<int>& minutes) {
    endTime_ = minutes;
    endTimeField_->setValue(minutes);
  }, QStringLiteral("Einde"), this);
  location_ = sheetText(QStringLiteral("Plaats"), item_ ? item_->location.value_or(QString()) : QString(), {}, this);
  weight_ = sheetText(QStringLiteral("Weging in %"), startWeight(attemptPreset), {.type = KeyboardKind::Decimal}, this);
  grade_ = sheetText(QStringLiteral("Cijfer"), item_ && item_->grade ? fmtGrade(*item_->grade) : QString(),
                     {.type = KeyboardKind::Decimal}, this);

  std::vector<Choice::Option> attempts;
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
                                if (outcome_ == QStringLiteral("absent")) {
                                  if (auto* line = qobject_cast<QLineEdit*>(grade_)) line->clear();
                                }
                              }, {.allowNone = true}, this);
  outcomeBox_ = new Labeled(QStringLiteral("Uitslag zonder cijfer"), outcomeChoice_, this);

  std::vector<QWidget*> controls{name_,
                                 new Labeled(QStringLiteral("Soort"), kindChoice_, this),
                                 sheetPair(dateField_, endField_, this),
                                 sheetPair(startField_, endTimeField_, this),
                                 location_,
                                 sheetPair(weight_, grade_, this),
                                 new Labeled(QStringLiteral("Kans"), attemptChoice_, this),
                                 outcomeBox_};
  if (store.registrationOn()) {
    requiredToggle_ = new Toggle(QStringLiteral("Aanmelden nodig"), false, [this](bool on) {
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
    settings.onDelete = [this] {
      StoreScope::read(this).removeWithUndo("grade_items", item_->id.toStdString());
      close();
    };
  }
  setForm(std::move(controls), std::move(settings));
  refresh();
  changes_.keepStart(editing(), [this] { return values(); });
}

void AssessmentSheet::show(QWidget* context, std::optional<QString> course, std::optional<GradeItem> item,
                           std::optional<int> attemptPreset) {
  showSheet(context, [=](QWidget* parent) { return new AssessmentSheet(course, item, attemptPreset, parent); });
}

QString AssessmentSheet::startWeight(std::optional<int> attemptPreset) const {
  if (item_) return item_->weight ? fmtNum(*item_->weight) : QString();
  if (!chance_ || !course_) return {};
  double sum = 0;
  for (const GradeItem& item : *StoreScope::read(parentWidget()).gradeItems()) {
    if (item.courseId == *course_ && item.attempt == *attemptPreset - 1) sum += item.weight.value_or(0);
  }
  return sum > 0 ? fmtNum(sum) : QString();
}

bool AssessmentSheet::canEnterResult() const {
  if (item_ && (item_->grade || item_->passed || item_->absent)) return true;
  if (!date_) return true;
  const QDate last = end_.value_or(*date_);
  return last <= today(StoreScope::read(this).clock()).date();
}

int AssessmentSheet::attemptChoices() const {
  const int next = course_ ? std::clamp(StoreScope::read(parentWidget()).nextAttempt(*course_) - 1, 1, 5) + 1 : 2;
  return std::max({next, attempt_, preset_.value_or(1)});
}

void AssessmentSheet::refresh() {
  dateField_->setValue(date_);
  endField_->setValue(end_);
  const bool result = canEnterResult();
  grade_->setVisible(result);
  outcomeBox_->setVisible(result);
  if (requiredToggle_) requiredToggle_->setValue(required_.value_or(GradeItem::registrationByDefault(kind_)));
}

Json AssessmentSheet::values() const {
  Json values{{"course_id", jsonOf(course_)},
              {"name", jsonText(fieldText(name_).trimmed())},
              {"kind", jsonText(kind_)},
              {"attempt", kind_ == QStringLiteral("resit") && attempt_ == 1 ? 2 : attempt_},
              {"date", jsonDate(date_)},
              {"end_date", date_ ? jsonDate(end_) : Json(nullptr)},
              {"start_time", jsonTime(start_)},
              {"end_time", jsonTime(endTime_)},
              {"location", jsonOf(emptyToNull(fieldText(location_)))},
              {"weight", jsonOf(parseDecimal(fieldText(weight_)))},
              {"grade", outcome_ == QStringLiteral("absent") ? Json(nullptr) : jsonOf(parseDecimal(fieldText(grade_)))},
              {"passed", outcome_ == QStringLiteral("passed")   ? Json(true)
                         : outcome_ == QStringLiteral("failed") ? Json(false)
                                                                : Json(nullptr)},
              {"absent", outcome_ == QStringLiteral("absent") ? Json(true) : Json(nullptr)},
              {"notes", jsonOf(emptyToNull(fieldText(notes_)))},
              {"registration_required", jsonOf(required_)},
              {"registered", registered_}};
  if (!item_ && course_) {
    const auto& items = *StoreScope::read(this).gradeItems();
    const auto count = std::count_if(items.begin(), items.end(), [&](const GradeItem& i) { return i.courseId == *course_; });
    values["sort"] = static_cast<int>(count) * 10 + 10;
  }
  return values;
}

Future<Done> AssessmentSheet::save() {
  if (fieldText(name_).trimmed().isEmpty() || !course_) return done();
  // The grade field counts only while it is shown and no absence is chosen.
  const bool gradeRead = !grade_->isVisibleTo(this) || outcome_ == QStringLiteral("absent") || readable(grade_);
  if (!readable(weight_) || !gradeRead) return done();
  QPointer<AssessmentSheet> self(this);
  AppStore& store = StoreScope::read(this);
  const Json row = values();
  const bool created = !item_;
  const QString course = *course_;
  const int attempt = row["attempt"].get<int>();
  return store.save("grade_items", item_ ? std::optional(item_->id.toStdString()) : std::nullopt, row, changes_.before())
      .then([self, created, course, attempt, &store](bool ok) -> Future<Done> {
        if (!ok) return done();
        Future<Done> marker = created ? store.newAttempt(course, attempt) : done();
        return marker.then([self](const Done&) {
          if (self) self->close();
          return Done{};
        });
      });
}

DateSheet::DateSheet(GradeItem item, QWidget* parent) : ItemSheetBase(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("dateSheet"));
  date_ = item_.date;
  end_ = item_.endDate;
  start_ = item_.startTime;
  endTime_ = item_.endTime;
  dateField_ = new DateField(date_, [this](const std::optional<QDate>& date) {
    date_ = date;
    dateField_->setValue(date);
  }, QStringLiteral("Datum"), true, this);
  endField_ = new DateField(end_, [this](const std::optional<QDate>& date) {
    end_ = date;
    endField_->setValue(date);
  }, QStringLiteral("Tot en met"), true, this);
  startField_ = new TimeField(start_, [this](const std::optional<int>& minutes) {
    start_ = minutes;
    startField_->setValue(minutes);
  }, QStringLiteral("Begin"), this);
  endTimeField_ = new TimeField(endTime_, [this](const std::optional<int>& minutes) {
    endTime_ = minutes;
    endTimeField_->setValue(minutes);
  }, QStringLiteral("Einde"), this);
  location_ = sheetText(QStringLiteral("Plaats"), item_.location.value_or(QString()), {}, this);
  setForm({sheetPair(dateField_, endField_, this), sheetPair(startField_, endTimeField_, this), location_},
          {.title = assessmentTitle(StoreScope::read(parent), item_), .onSave = [this] { return save(); }});
  changes_.keepStart(true, [this] { return values(); });
}

Json DateSheet::values() const {
  return Json{{"date", jsonDate(date_)},
              {"end_date", jsonDate(end_)},
              {"start_time", jsonTime(start_)},
              {"end_time", jsonTime(endTime_)},
              {"location", jsonOf(emptyToNull(fieldText(location_)))}};
}

Future<Done> DateSheet::save() {
  if (!date_) return done();
  QPointer<DateSheet> self(this);
  return StoreScope::read(this)
      .save("grade_items", item_.id.toStdString(), values(), changes_.before())
      .then([self](bool ok) {
        if (ok && self) self->close();
        return Done{};
      });
}

}  // namespace vamsu::app
