#include "app/ui/root/OpenFailedApp.h"

#include "app/data/AppError.h"

namespace vamsu::app {

OpenFailedApp::OpenFailedApp(LoadErrorView::Retry retry, std::unique_ptr<ThemeSetting> look, QWidget* parent,
                             std::function<QStringList()> languages)
    : AppContainer(std::move(look), parent, std::move(languages)), retry_(std::move(retry)) {
  setObjectName(QStringLiteral("openFailedApp"));
  buildPage();
}

QWidget* OpenFailedApp::makePage(QWidget* parent) {
  return new LoadErrorView(errors::unreadable(), retry_, false, parent);
}

}  // namespace vamsu::app
