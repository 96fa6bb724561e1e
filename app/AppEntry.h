#pragma once

class QWidget;

namespace vamsu::app {

class VamsuApp;

// App's entry point. Runs inside the content view that the executable made,
// on the UI thread, after the executable registered its channels. In a
// screenshot run it also takes the picture and ends the process.
VamsuApp* runApp(QWidget* contentView);

}  // namespace vamsu::app
