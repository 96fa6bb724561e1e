/*
 * Builds the paths of installed files from the executable's folder and relative paths compiled in
 * as string literals.
 */
#include "platform/paths/OwnFiles.h"

#include <QCoreApplication>
#include <QDir>

#if !defined(TIRLU_LIBEXEC_FROM_BIN) || !defined(TIRLU_DATA_FROM_BIN)
#error "the paths from the binaries' folder come from the build"
#endif

namespace vamsu {

OwnFiles::OwnFiles(QString programFolder) : programFolder_(std::move(programFolder)) {}

OwnFiles OwnFiles::ofThisProgram() { return OwnFiles(QCoreApplication::applicationDirPath()); }

QString OwnFiles::browserHost() const {
  // `cleanPath` folds `..` as text, so `/opt/bin/../libexec` becomes `/opt/libexec`; whether the
  // file exists is not checked.
  return QDir::cleanPath(programFolder_ + QStringLiteral("/" TIRLU_LIBEXEC_FROM_BIN "/tirlu-browser-host"));
}

QString OwnFiles::gnomeExtension() const {
  return QDir::cleanPath(programFolder_ + QStringLiteral("/" TIRLU_DATA_FROM_BIN "/gnome-shell/extensions/tirlu@vamsu.nl"));
}

}  // namespace vamsu
