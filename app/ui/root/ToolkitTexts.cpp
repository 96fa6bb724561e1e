/*
 * Keeps one process-wide record of the language asked for last and the translator that serves it,
 * and swaps both on a change. English needs no translator, so switching to it only removes the old
 * one.
 */
#include "app/ui/root/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vamsu::app {
namespace {

struct Installed {
  QString language = QStringLiteral("en");
  std::unique_ptr<QTranslator> translator;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

bool useToolkitLanguage(const QString& language) {
  Installed& now = installed();
  if (language == now.language) return true;
  if (now.translator) QCoreApplication::removeTranslator(now.translator.get());
  now.translator.reset();
  now.language = language;
  if (language == QLatin1String("en")) return true;

  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qWarning("The toolkit's texts stay English: no translation for \"%s\" is installed",
             qPrintable(language));
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  // Installing does not hand over ownership: the record must keep the translator alive for as long
  // as it is installed.
  now.translator = std::move(translator);
  return true;
}

}  // namespace vamsu::app
