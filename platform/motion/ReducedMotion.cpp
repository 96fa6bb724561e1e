/*
 * Finds out whether the desktop has animations turned off, from GNOME's settings tool and KDE's
 * settings file. `current` answers with the installed source, or else with one shared
 * `DesktopMotion`. Its `animationsOff` collects both texts, lets `offFrom` judge them and keeps
 * the result for the life of the process. `readAhead` starts that work on a pool thread, so that a
 * later caller finds it done or waits only for the rest.
 */
#include "platform/motion/ReducedMotion.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include "platform/files/FileSystem.h"

namespace vamsu::platform {

namespace {

// Not owned: an installed object must outlive its use here, and null brings the desktop's answer
// back.
const ReducedMotion* installed = nullptr;

std::optional<QString> gnomeAnimations() {
  const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  if (gsettings.isEmpty()) return std::nullopt;
  QProcess p;
  p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                      QStringLiteral("enable-animations")});
  // A desktop without the schema answers at once with an error; a hung
  // settings daemon must not hold the first paint.
  if (!p.waitForFinished(1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    // Still running means the wait timed out; after a failed start or an error exit there is
    // nothing to kill.
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(200);
    }
    return std::nullopt;
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::optional<QString> kdeGlobals() {
  const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
  if (path.isEmpty()) return std::nullopt;
  try {
    return QString::fromStdString(FileSystem::real().read(path, FileSystem::kMaxSettingsBytes));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

}  // namespace

const ReducedMotion& ReducedMotion::current() {
  if (installed) return *installed;
  static const DesktopMotion desktop;
  return desktop;
}

void ReducedMotion::install(const ReducedMotion* motion) { installed = motion; }

bool DesktopMotion::animationsOff() const {
  // Initialised once, with concurrent callers waiting for the first; a setting changed later goes
  // unseen.
  static const bool off = offFrom(gnomeAnimations(), kdeGlobals());
  return off;
}

void DesktopMotion::readAhead() {
  QThreadPool::globalInstance()->start([] { (void)DesktopMotion().animationsOff(); });
}

bool DesktopMotion::offFrom(const std::optional<QString>& gnome, const std::optional<QString>& kde) {
  // Only "false" settles it; "true" or no answer leaves the decision to KDE.
  if (gnome && gnome->trimmed() == QStringLiteral("false")) return true;
  if (!kde) return false;
  // AnimationDurationFactor in the [KDE] group; 0 turns animations off.
  bool inKde = false;
  for (const QString& raw : kde->split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inKde = line == QStringLiteral("[KDE]");
      continue;
    }
    if (!inKde) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.left(eq).trimmed() != QStringLiteral("AnimationDurationFactor")) continue;
    bool ok = false;
    const double factor = line.mid(eq + 1).trimmed().toDouble(&ok);
    // The group's first such key decides: "0" or "0.0" means off, "0.5" or unreadable text does
    // not.
    return ok && factor == 0;
  }
  return false;
}

}  // namespace vamsu::platform
