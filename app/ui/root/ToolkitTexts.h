#pragma once

#include <QString>

namespace vamsu::app {

// Puts the toolkit's own texts (the standard buttons of dialogs, context
// menus of fields, pickers) in one of the app's languages: "nl", "en", "fr"
// or "de". English is the toolkit's own; the others come from Qt's installed
// translations. Widgets that show such texts are told by a language change
// event. False when the language's translation is not installed; the
// toolkit then speaks English.
bool useToolkitLanguage(const QString& language);

}  // namespace vamsu::app
