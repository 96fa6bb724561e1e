#pragma once

#include <QColor>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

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

// Applies a stored look to the whole application: "licht" and "donker" set a
// light or dark palette, none and every other value give back the system's.
void showLook(const std::optional<QString>& stored);

// The system's own appearance, read from the palette it gave the application.
bool systemIsDark();

}  // namespace vamsu::host
