#pragma once

#include <QString>

namespace vamsu::app {

// Loads the Inter text and display faces from their installed files, so the
// app's text looks the same on every machine whatever fontconfig would pick.
// Returns how many font files were added (0 when none are installed); safe
// to call more than once.
int loadAppFonts(const QString& folder = QStringLiteral("/usr/share/fonts/opentype/inter"));

}  // namespace vamsu::app
