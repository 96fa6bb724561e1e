#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/time/TimerSource.h"

namespace vamsu::app {

class LoadErrorView;

// The first screen, chosen from the store's load state and programmes (and
// the assistant step's flag), and chosen again when one of them changes: the
// load error view, the first-run setup, the assistant link step, the kit
// gallery (VAMSU_KIT), the app itself, or while loading an empty page with a
// turning ring.
// The screen shown is replaced only when another one is called for; a new
// load error text goes into the view on screen.
class Home : public QWidget {
  Q_OBJECT

 public:
  enum class Screen { Loading, LoadError, Setup, AiStep, Kit, Shell };

  // `parent` must be inside a StoreScope.
  explicit Home(QWidget* parent, TimerSource& timers = TimerSource::system());

  Screen screen() const { return screen_; }
  QWidget* current() const { return current_; }

 private:
  void choose();
  QWidget* make(Screen screen);

  TimerSource& timers_;
  Screen screen_ = Screen::Loading;
  QWidget* current_ = nullptr;
};

}  // namespace vamsu::app
