/*
 * Shows a calendar or a time editor as a dialog route and turns what that route is popped with
 * into an optional value. Each show function pushes a builder that makes its control and wraps it
 * in the shared frame; OK pops the value read from the control, Cancel pops without one. The value
 * travels as std::any, so the type packed in the builder must be exactly the one the continuation
 * casts to.
 */
#include "app/ui/fields/Pickers.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <any>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr int kPickerWidth = 360;

// The picker's frame: the control over the toolkit's own Cancel and OK.
QWidget* pickerFrame(QWidget* parent, QWidget* control, const std::function<std::any()>& value) {
  auto* frame = new QWidget(parent);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(12);
  layout->addWidget(control);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, frame);
  for (QAbstractButton* button : buttons->buttons()) AppTheme::styleControl(button);
  layout->addWidget(buttons);
  // The value is read when OK is pressed, not when the frame is built. The frame is the context
  // object, so the connection ends with it.
  QObject::connect(buttons, &QDialogButtonBox::accepted, frame, [frame, value] {
    if (Route* route = Route::of(frame)) route->pop(value());
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, frame, [frame] {
    if (Route* route = Route::of(frame)) route->pop();
  });
  return frame;
}

}  // namespace

Future<std::optional<QDate>> showDatePicker(QWidget* context, const QDate& initial, const QDate& first,
                                            const QDate& last) {
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Dialog,
      [=](QWidget* parent) {
        auto* calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("datePicker"));
        calendar->setLocale(currentLocalizations().locale());
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setDateRange(first, last);
        // Set after the range, so an initial day outside it is held to the nearest end.
        calendar->setSelectedDate(initial);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        QWidget* frame = pickerFrame(parent, calendar, [calendar] { return std::any(calendar->selectedDate()); });
        // A day chosen with a double click or Enter is picked at once.
        QObject::connect(calendar, &QCalendarWidget::activated, frame, [frame](const QDate& day) {
          if (Route* r = Route::of(frame)) r->pop(std::any(day));
        });
        return frame;
      },
      true, kPickerWidth);
  return route->result().then([](const std::any& value) -> std::optional<QDate> {
    // A cancelled route gives an any without a QDate, for which the pointer form of any_cast
    // returns null instead of throwing.
    if (const QDate* day = std::any_cast<QDate>(&value)) return *day;
    return std::nullopt;
  });
}

Future<std::optional<int>> showTimePicker(QWidget* context, int initialMinutes) {
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Dialog,
      [=](QWidget* parent) {
        // 565 becomes 9 and 25, so 9:25. Minutes outside 0 to 1439 make no valid QTime.
        auto* edit = new QTimeEdit(QTime(initialMinutes / 60, initialMinutes % 60));
        edit->setObjectName(QStringLiteral("timePicker"));
        // Always 24 hours, whatever the system's clock says.
        edit->setDisplayFormat(QStringLiteral("H:mm"));
        edit->setWrapping(true);
        AppTheme::styleControl(edit);
        QWidget* frame = pickerFrame(parent, edit, [edit] {
          const QTime t = edit->time();
          // Undoes the split above: 9:25 gives 9 * 60 + 25 = 565, packed as the int the
          // continuation looks for.
          return std::any(t.hour() * 60 + t.minute());
        });
        return frame;
      },
      true, kPickerWidth);
  return route->result().then([](const std::any& value) -> std::optional<int> {
    if (const int* minutes = std::any_cast<int>(&value)) return *minutes;
    return std::nullopt;
  });
}

}  // namespace vamsu::app
