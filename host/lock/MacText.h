#pragma once

#include <QString>
#include <QStringList>

// The language of the executable's own lock and camera texts (the lock
// notice, the pickers, the camera window and its alerts): chosen once per
// process, so a window never mixes two languages when the system's list
// changes while it runs.
namespace vamsu::host::MacText {

// "nl", "en", "de" or "fr": the first preferred language whose first two
// letters, lower-cased, name one of the four; else "en".
QString languageOf(const QStringList& preferred);

// languageOf the system's preferred languages, fixed at the first call.
const QString& language();

// The text in `language()`. The order follows the lock texts' tables:
// Dutch, English, German, French.
QString text(const char* nl, const char* en, const char* de, const char* fr);

// The same in a given language code, for a text checked in every language.
QString textIn(const QString& code, const char* nl, const char* en, const char* de, const char* fr);

}  // namespace vamsu::host::MacText
