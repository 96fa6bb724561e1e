#pragma once

#include <QColor>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

class QWidget;

namespace vamsu::host {

enum class Look { Light, Dark };

// The appearance the user chose in App, as the executable reads it once at
// start: VAMSU_THEMA when it is "licht" or "donker"; else "weergave" from
// apparaat.json in the settings folder (VAMSU_DATA when set and not empty,
// else Application Support). A missing, unreadable or malformed file, or a
// "weergave" that is not a text, gives none. The file is only read.
std::optional<QString> storedLook(const QProcessEnvironment& env);

// The look the window shows: "licht" and "donker" force one, anything else
// follows the system's.
Look effectiveLook(const std::optional<QString>& stored, bool systemIsDark);

// The window's background behind App's pages.
QColor backgroundFor(Look look);

// Applies a stored look to the executable's window and everything in it:
// "licht" and "donker" set a light or dark palette, none and every other
// value give back the system's. The application palette is left to the
// system, so App can always tell the system's own look, also after it
// leaves a forced one for the automatic appearance.
void showLook(QWidget* window, const std::optional<QString>& stored);

// The system's own appearance, read from the palette it gave the application.
bool systemIsDark();

}  // namespace vamsu::host
