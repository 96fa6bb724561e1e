#pragma once

#include <functional>
#include <memory>

#include "app/ui/root/VamsuApp.h"
#include "app/core/Future.h"

class QIcon;
class QWidget;

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::app {

class AppContainer;
class LocalBackend;

// What the start takes from the machine; tests put fakes in.
struct StartServices {
  // Opens the study storage; the process's own by default.
  std::function<Future<std::shared_ptr<LocalBackend>>()> openBackend;
  RootServices root;
};

// App's entry point. Runs inside the content view that the executable made,
// on the UI thread, after the executable registered its channels: loads the
// app's faces, chooses the language, then starts.
void runApp(QWidget* contentView);

// The start: device settings, appearance, the study storage, the touch that
// launched the app, then the root. When the storage cannot be opened the
// stand-by app runs instead, with this start as its retry. Either app
// replaces the one that ran in the content view before. Done once the new
// app runs.
Future<Done> startApp(QWidget* contentView, StartServices services = {});

// The app running in the content view, or none.
AppContainer* runningApp(QWidget* contentView);

// The text scale the app's pages take in this process: the run's own
// (VAMSU_LETTER) when it fixes one, else the desktop's. Made on first use,
// when the desktop is asked for it; the window's menus take it too, so
// they are drawn at the size the pages are.
platform::TextScale* pagesTextScale();

// The app's icon for its windows, from the painter of the installed icons:
// drawn at each of the sizes a window manager asks for.
QIcon appIcon();

// Makes the first of Dutch, English, French and German among the system's
// preferred languages current (else English).
void chooseStartLanguage();

}  // namespace vamsu::app
