#pragma once

#include <QString>
#include <QStringList>

namespace vamsu::host {

enum class Language { Dutch, English, French, German };

// The first of Dutch, English, French and German among the preferred
// languages, else English.
Language languageFrom(const QStringList& preferred);
Language hostLanguage();  // from the system's preferred languages

// One text of the executable's own windows, written in all four languages
// where it is used.
QString tr4(const char* nl, const char* en, const char* fr, const char* de);

}  // namespace vamsu::host
