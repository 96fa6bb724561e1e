#pragma once

class QWidget;

namespace vamsu::app {

class VamsuApp;

// App's entry point. Runs inside the content view that the executable made,
// on the UI thread, after the executable registered its channels. In a
// screenshot run it also takes the picture and ends the process.
VamsuApp* runApp(QWidget* contentView);

// Makes the first of Dutch, English, French and German among the system's
// preferred languages current (else English).
void chooseStartLanguage();

}  // namespace vamsu::app
