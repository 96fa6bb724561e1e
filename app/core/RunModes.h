#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <utility>

// The environment variables that steer test, demonstration and screenshot
// runs. Each accessor reads the process environment when it is called: the
// values are never cached.
namespace vamsu::app {

bool underTest();                                    // VAMSU_TEST is "true"
bool trialRun();                                     // demonstration run
bool isTrialRun(const QProcessEnvironment& env);     // VAMSU_DATA or VAMSU_FOTO non-empty

std::optional<QString> shotPath();                   // VAMSU_FOTO, when set
double shotScale();                                  // VAMSU_SCHERP, else 2
std::optional<double> shotWait();                    // VAMSU_WACHT
std::pair<double, double> shotInsets();              // VAMSU_RAND, else (59, 34)
std::optional<double> startTextScale();              // VAMSU_LETTER
bool padShot();                                      // VAMSU_FOTO set and VAMSU_IPAD "ja"
std::optional<QString> startIsland();                // VAMSU_EILAND non-empty, with VAMSU_FOTO set
std::optional<QString> startTheme();                 // VAMSU_THEMA
bool startKit();                                     // VAMSU_KIT non-empty
std::optional<QString> startSheet();                 // VAMSU_BLAD
std::optional<int> startTab();                       // VAMSU_TAB as an integer
std::optional<QString> startCourse();                // VAMSU_VAK
std::optional<QString> startTask();                  // VAMSU_TAAK
std::optional<QString> startSearch();                // VAMSU_ZOEK
std::optional<QString> focusTrial(const QProcessEnvironment& env);
std::optional<QString> startFocusTrial();            // VAMSU_FOCUS, with VAMSU_DATA non-empty
std::optional<QString> startAppTap();                // VAMSU_INTIKKEN, with a focus trial
std::optional<QString> macLayout();                  // VAMSU_MACINDELING

// Writes the screenshot (replacing any file, flushed to disk) and ends the
// run: exit status 0 once the picture is on disk; when it cannot be written,
// a message on standard error and status 1.
void saveShot(const QString& path, const QByteArray& bytes);

// Reads a decimal number the way the run variables are written; surrounding
// blanks are allowed, anything else that is not a finite number is none.
std::optional<double> readNumber(const QString& text);

}  // namespace vamsu::app
