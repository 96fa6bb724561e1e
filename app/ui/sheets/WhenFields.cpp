/*
 * Builds the paired day and time fields and reads them back as values. A pick is first written
 * back to its own field, so the fields themselves hold the state and no copy is kept beside them.
 */
#include "app/ui/sheets/WhenFields.h"

#include "app/ui/fields/PickFields.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetValues.h"

namespace vamsu::app {

TimePair::TimePair(std::optional<int> start, std::optional<int> end, QWidget* owner) {
  start_ = new TimeField(start, [this](const std::optional<int>& minutes) {
    start_->setValue(minutes);
  }, QStringLiteral("Begin"), owner);
  end_ = new TimeField(end, [this](const std::optional<int>& minutes) {
    end_->setValue(minutes);
  }, QStringLiteral("Einde"), owner);
  row_ = sheetPair(start_, end_, owner);
}

std::optional<int> TimePair::start() const { return start_->value(); }

std::optional<int> TimePair::end() const { return end_->value(); }

WhenFields::WhenFields(const AssessmentDates& shown, std::function<void()> daysChanged, QWidget* owner)
    : times_(shown.startTime, shown.endTime, owner) {
  // Takes the address of the member because the callback is made before the field it serves
  // exists; the pointer is read only on a pick.
  const auto pick = [daysChanged](DateField** field) {
    return [field, daysChanged](const std::optional<QDate>& date) {
      (*field)->setValue(date);
      // Runs after setValue(), so a listener that calls values() already sees the new day.
      if (daysChanged) daysChanged();
    };
  };
  date_ = new DateField(shown.date, pick(&date_), QStringLiteral("Datum"), true, owner);
  end_ = new DateField(shown.endDate, pick(&end_), QStringLiteral("Tot en met"), true, owner);
  days_ = sheetPair(date_, end_, owner);
  place_ = sheetText(QStringLiteral("Plaats"), shown.location.value_or(QString()), {}, owner);
}

AssessmentDates WhenFields::values() const {
  return AssessmentDates{.date = date_->value(),
                         .endDate = end_->value(),
                         .startTime = times_.start(),
                         .endTime = times_.end(),
                         .location = emptyToNull(fieldText(place_))};
}

}  // namespace vamsu::app
