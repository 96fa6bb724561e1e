#include "app/ui/root/Home.h"

#include <QVBoxLayout>

#include "app/core/RunModes.h"
#include "app/data/AppError.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/kit/KitGallery.h"
#include "app/ui/kit/ProgressRing.h"
#include "app/ui/root/LoadErrorView.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/setup/AiLinkStep.h"
#include "app/ui/screens/setup/SetupScreen.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/tafel/TafelHost.h"
#include "app/ui/dnd/DndLinkSheet.h"

namespace vamsu::app {

Home::Home(QWidget* parent, TimerSource& timers) : QWidget(parent), timers_(timers) {
  setObjectName(QStringLiteral("home"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The assistant step's flag is told as a change of settings.
  StoreScope::follow(this,
                     {&StudyTables::loadedChanged, &StudyTables::loadErrorChanged, &StudyTables::programsChanged,
                      &StoreSettings::settingsChanged},
                     [this] { choose(); });
  choose();
}

void Home::choose() {
  StudyTables& store = StoreScope::read(this);
  Screen next = Screen::Loading;
  if (store.loadError()) {
    next = Screen::LoadError;
  } else if (store.needsSetup()) {
    next = Screen::Setup;
  } else if (store.loaded() && StoreScope::read<StoreSettings>(this).aiStep()) {
    next = Screen::AiStep;
  } else if (store.loaded()) {
    // A loaded study with a programme shows the kit gallery when the run
    // asks for it, else the app.
    next = startKit() ? Screen::Kit : Screen::Shell;
  }

  if (next == screen_ && current_) {
    if (next == Screen::LoadError) {
      const QString message = *store.loadError();
      static_cast<LoadErrorView*>(current_)->setState(
          message, [&store] { return store.retry(); }, message == errors::fetching());
    }
    return;
  }
  screen_ = next;
  if (current_) {
    // The old screen may be the one whose button brought this change.
    current_->hide();
    current_->setParent(nullptr);
    current_->deleteLater();
  }
  current_ = make(next);
  layout()->addWidget(current_);
}

QWidget* Home::make(Screen screen) {
  switch (screen) {
    case Screen::LoadError: {
      StudyTables& store = StoreScope::read(this);
      const QString message = *store.loadError();
      return new LoadErrorView(
          message, [&store] { return store.retry(); }, message == errors::fetching(), this, timers_);
    }
    case Screen::Setup:
      return new SetupScreen(this);
    case Screen::AiStep:
      return new AiLinkStep(this);
    case Screen::Shell: {
      // The app's screens sit in the meal table's host, which asks the meal
      // question over whatever is on screen; the shell itself goes in there.
      auto* page = new tree::TafelHost(nullptr, this);
      page->setObjectName(QStringLiteral("shellPlace"));
      page->layout()->addWidget(new shell::Shell(page));
      // The do-not-disturb link sheet, when the sync asks for it.
      new DndHost(page);
      return page;
    }
    case Screen::Kit:
      return new KitGallery(this);
    case Screen::Loading:
      break;
  }
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("loadingPage"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new ProgressRing(timers_, page), 0, Qt::AlignCenter);
  return page;
}

}  // namespace vamsu::app
