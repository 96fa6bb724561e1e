/*
 * Fills the common app container with a single, never busy error page that holds the start's
 * retry.
 */
#include "app/ui/root/OpenFailedApp.h"

#include "app/data/AppError.h"

namespace vamsu::app {

OpenFailedApp::OpenFailedApp(LoadErrorView::Retry retry, std::unique_ptr<ThemeSetting> look, QWidget* parent,
                             std::function<QStringList()> languages, Clock& clock, TimerSource& timers)
    : AppContainer(std::move(look), parent, std::move(languages), clock, timers),
      retry_(std::move(retry)),
      timers_(timers) {
  setObjectName(QStringLiteral("openFailedApp"));
  // Called here and not in the base constructor, where this class's makePage could not be reached
  // yet.
  buildPage();
}

QWidget* OpenFailedApp::makePage(QWidget* parent) {
  return new LoadErrorView(errors::unreadable(), retry_, false, parent, timers_);
}

}  // namespace vamsu::app
