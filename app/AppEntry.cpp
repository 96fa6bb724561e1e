#include "AppEntry.h"

#include <QVBoxLayout>

#include "RunModes.h"
#include "Screenshot.h"
#include "VamsuApp.h"
#include "data/device/FileMemory.h"
#include "l10n/AppLocalizations.h"
#include "ui/theme/AppFonts.h"

namespace vamsu::app {

void chooseStartLanguage() { useAppLocale(appLocaleFor(systemLanguages())); }

VamsuApp* runApp(QWidget* contentView) {
  // Before anything is built: every text is chosen in the language of the
  // moment it is made, and every style names the app's own faces.
  loadAppFonts();
  chooseStartLanguage();

  auto* layout = contentView->layout();
  if (!layout) {
    layout = new QVBoxLayout(contentView);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  auto* root = new VamsuApp(ThemeSetting::load(deviceMemory(), startTheme()), contentView);
  layout->addWidget(root);

  if (auto path = shotPath()) {
    shoot(root->shotBoundary(), TimerSource::system(), shotWait(), shotScale(),
          [path = *path](const QByteArray& png) { saveShot(path, png); });
  } else {
    root->attachMenuBar();
  }
  return root;
}

}  // namespace vamsu::app
