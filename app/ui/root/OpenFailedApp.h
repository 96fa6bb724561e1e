#pragma once

#include "app/ui/root/AppContainer.h"
#include "app/ui/root/LoadErrorView.h"

namespace vamsu::app {

// The stand-by app when the study cannot be opened at all: the theme and
// languages of the real one, and as its only page the unreadable message
// with a button that runs the whole start again. No store, no feeds, no
// lifecycle hooks.
class OpenFailedApp : public AppContainer {
  Q_OBJECT

 public:
  OpenFailedApp(LoadErrorView::Retry retry, std::unique_ptr<ThemeSetting> look, QWidget* parent = nullptr,
                std::function<QStringList()> languages = systemLanguages, Clock& clock = Clock::system(),
                TimerSource& timers = TimerSource::system());

 protected:
  QWidget* makePage(QWidget* parent) override;

 private:
  LoadErrorView::Retry retry_;
  TimerSource& timers_;
};

}  // namespace vamsu::app
