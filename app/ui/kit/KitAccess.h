#pragma once

#include <QString>

class QWidget;

namespace vamsu::app {

// How kit elements present themselves to accessibility: one node with a
// role, a name and its state; the parts inside it are not announced.
namespace KitAccess {

enum class Role { Button, CheckBox, Heading, Image };

void mark(QWidget* widget, Role role, const QString& name);
void setChecked(QWidget* widget, bool checked);
// Decoration that says nothing the text beside it does not: assistive
// technology passes over it and everything inside it.
void hide(QWidget* widget);

}  // namespace KitAccess
}  // namespace vamsu::app
