#include "AppEntry.h"

#include <QPointer>
#include <QVBoxLayout>

#include "OpenFailedApp.h"
#include "RunModes.h"
#include "Screenshot.h"
#include "data/device/FileMemory.h"
#include "data/lock/Zuvezi.h"
#include "data/study/LocalBackend.h"
#include "l10n/AppLocalizations.h"
#include "ui/theme/AppFonts.h"

namespace vamsu::app {
namespace {

// Puts a new app in the content view in place of the one that ran there.
void runAs(QWidget* contentView, AppContainer* app) {
  auto* layout = contentView->layout();
  if (!layout) {
    layout = new QVBoxLayout(contentView);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  for (auto* old : contentView->findChildren<AppContainer*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (old == app) continue;
    // The old app's retry button may be what runs this start.
    old->hide();
    layout->removeWidget(old);
    old->setParent(nullptr);
    old->deleteLater();
  }
  layout->addWidget(app);
  app->show();
}

}  // namespace

void chooseStartLanguage() { useAppLocale(appLocaleFor(systemLanguages())); }

AppContainer* runningApp(QWidget* contentView) {
  return contentView->findChild<AppContainer*>(QString(), Qt::FindDirectChildrenOnly);
}

void runApp(QWidget* contentView) {
  // Before anything is built: every text is chosen in the language of the
  // moment it is made, and every style names the app's own faces.
  loadAppFonts();
  chooseStartLanguage();
  startApp(contentView);
}

Future<Done> startApp(QWidget* contentView, StartServices services) {
  QPointer<QWidget> content(contentView);
  FileMemory& memory = deviceMemory();
  auto look = std::make_shared<std::unique_ptr<ThemeSetting>>(ThemeSetting::load(memory, startTheme()));

  Future<std::shared_ptr<LocalBackend>> opening;
  try {
    opening = services.openBackend ? services.openBackend()
                                   : LocalBackend::open(BackendServices::standard());
  } catch (...) {
    opening = Future<std::shared_ptr<LocalBackend>>::failed(std::current_exception());
  }

  Future<Done> started;
  opening.listen([content, &memory, look, services, started](const std::shared_ptr<LocalBackend>* backend,
                                                             std::exception_ptr) {
    if (!content) {
      started.complete(Done{});
      return;
    }
    if (!backend || !*backend) {
      auto* app = new OpenFailedApp([content, services] { return startApp(content, services); },
                                    std::move(*look), content, services.root.languages);
      runAs(content, app);
      // A screenshot run pictures the stand-by app too, or it never ends.
      if (auto path = shotPath()) {
        shoot(app->shotBoundary(), *services.root.timers, shotWait(), shotScale(),
              [path = *path](const QByteArray& png) { saveShot(path, png); });
      }
      started.complete(Done{});
      return;
    }
    Zuvezi::lastTap([content, &memory, look, services, started, backend = *backend](std::optional<ZuveziTap> tap) {
      if (content) {
        auto* app = new VamsuApp(backend, memory, std::move(tap), std::move(*look), content, services.root);
        runAs(content, app);
      }
      started.complete(Done{});
    });
  });
  return started;
}

}  // namespace vamsu::app
