#include "host/lock/LoginItem.h"

#include <QCoreApplication>

#include "platform/files/FileSystem.h"
#include "platform/paths/AppPaths.h"

namespace vamsu::host {
namespace {

// One argument of an Exec line: in double quotes, with the four characters
// that stay special inside them escaped, then the string escapes of the key
// file and the doubled percent sign of field codes on top.
QString execArgument(const QString& argument) {
  QString quoted;
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  QString line = u'"' + quoted + u'"';
  line.replace(u'\\', QStringLiteral("\\\\"));
  line.replace(u'\n', QStringLiteral("\\n"));
  line.replace(u'\t', QStringLiteral("\\t"));
  line.replace(u'\r', QStringLiteral("\\r"));
  line.replace(u'%', QStringLiteral("%%"));
  return line;
}

}  // namespace

LoginItem::LoginItem(FileSystem& files, QString entry, QString executable)
    : files_(files), entry_(std::move(entry)), executable_(std::move(executable)) {}

LoginItem LoginItem::forThisApp(const std::string& bundleId) {
  return LoginItem(FileSystem::real(),
                   AppPaths::autostartFolder() + u'/' + QString::fromStdString(bundleId) + QStringLiteral(".desktop"),
                   QCoreApplication::applicationFilePath());
}

QString LoginItem::desktopEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=TIRLU\n"
             "Exec=%1\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(execArgument(executable));
}

std::optional<std::string> LoginItem::set(bool on) {
  try {
    if (on) {
      const QByteArray text = desktopEntry(executable_).toUtf8();
      files_.replace(entry_, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    } else if (files_.status(entry_)) {
      files_.remove(entry_);
    }
    return std::nullopt;
  } catch (const FileError& e) {
    if (!on && e.notFound()) return std::nullopt;
    return qt_error_string(e.code()).toStdString();
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace vamsu::host
