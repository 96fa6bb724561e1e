#pragma once

#include <QString>

#include <any>
#include <functional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/theme/AppColors.h"

class QWidget;

namespace vamsu::app::shell {

// A button of a shell dialog: what it says, its key, its colour and the
// value the dialog answers with.
struct DialogButton {
  QString label;
  QString key;
  QColor AppColors::*color = &AppColors::button;
  std::any answer;
};

struct DialogSpec {
  QString title;
  QString text;
  // Built inside the dialog between the text and the buttons (choices).
  std::function<QWidget*(QWidget* parent)> body;
  std::vector<DialogButton> buttons;
  bool dismissible = true;
  QString name;  // the dialog's object name
};

// Shows a small dialog over the app; answers the button's value, or none
// when it was dismissed.
Future<std::any> showDialog(QWidget* context, const DialogSpec& spec);

}  // namespace vamsu::app::shell
