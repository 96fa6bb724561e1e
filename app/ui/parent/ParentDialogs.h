#pragma once

#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/sheets/SheetForm.h"

class QWidget;
class QVBoxLayout;

namespace vamsu::app {

class KitLabel;

// The small dialogs of parent mode, over the app inside its window.
namespace parentdialogs {

// A dialog's frame: title, text, then what the caller adds, then buttons.
struct Box {
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
};
Box box(QWidget* parent, const QString& name, const QString& title, const QString& text);
// A row of buttons at the end of the dialog, the last one filled.
struct Button {
  QString label;
  QString key;
  std::function<void()> onTap;
  bool red = false;
};
QWidget* buttons(QWidget* parent, const std::vector<Button>& list, bool column = false);
// The red line under a field.
KitLabel* errorLine(QWidget* parent);
// Pushes a dialog (or, with `page`, a whole page) and gives its value.
Future<std::any> push(QWidget* context, const std::function<QWidget*(QWidget* parent)>& build, bool dismissible,
                      bool page = false);
// Ends the dialog the widget is in with a value.
void closeWith(QWidget* inside, std::any value = {});

// One text, or nothing.
Future<std::optional<QString>> askText(QWidget* context, const QString& title, const QString& hint, KeyboardKind kind);
// The parent's address, entered and confirmed by a mailed code; none when
// given up.
Future<std::optional<QString>> askVerifiedEmail(QWidget* context, std::optional<QString> present);
// Mails a code to the address as it opens and asks for it: true
// (confirmed), false (another address wanted) or none (given up).
Future<std::optional<bool>> confirmEmail(QWidget* context, const QString& address);
// Shows a new rescue code once.
Future<Done> showRescue(QWidget* context, const QString& code);

}  // namespace parentdialogs
}  // namespace vamsu::app
