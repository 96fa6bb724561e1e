#pragma once

#include <QDate>

#include <optional>

#include "app/core/Future.h"

class QWidget;

namespace vamsu::app {

// The toolkit's calendar in the app's language, as a dialog over the app:
// the picked day, or none when cancelled.
Future<std::optional<QDate>> showDatePicker(QWidget* context, const QDate& initial, const QDate& first,
                                            const QDate& last);

// The toolkit's time picker in 24-hour form: minutes after midnight, or none
// when cancelled.
Future<std::optional<int>> showTimePicker(QWidget* context, int initialMinutes);

}  // namespace vamsu::app
