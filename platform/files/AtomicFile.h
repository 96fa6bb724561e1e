#pragma once

#include <QByteArray>
#include <QString>

namespace vamsu {

// Replaces the file at `path` with `bytes` so that a reader, or the file after
// a crash at any moment, holds either the old or the new bytes, never a mix:
// the bytes go to a new temporary file in the same folder, are flushed to
// disk, and the temporary file is renamed over the target. The folder is
// created when missing. On failure the old file is untouched, the temporary
// file is removed, and `error` (when given) says what failed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace vamsu
