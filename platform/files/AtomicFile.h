#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace vamsu {

class FileSystem;

// `FileSystem::replace` for writers that answer with a flag instead of a
// failure: false when the file could not be replaced, and then `error`
// (when given) says what failed. The old file is then untouched.
bool writeFileAtomically(FileSystem& files, const QString& path, std::string_view bytes,
                         QString* error = nullptr);
// The same on the machine's own files.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace vamsu
