/*
 * Opens a list of screens and dialogs at a range of widths, text scales and languages, and reports
 * the labels that get less height than their wrapped lines need. `looks` builds the combinations
 * and gtest makes a test of each one. Inside a test the scenes run one after the other, each on a
 * new screen with its own tables and environment. The environment has to be in place before the
 * screen is built, and the screen has to settle before its labels are measured.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/kit/KitText.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/sheets/Confirm.h"
#include "app/data/store/AppStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/app/screens/LayoutProbes.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using testing::ScopedEnv;
using testing::Cut;
using testing::ScreenHarness;
using testing::cutLabels;

// A study whose texts need more than one line on a phone.
Json study() {
  // The long course name, the task's title and its notes are the texts meant to wrap. Scenes lean
  // on this content: the course page opens "c1" and the task view takes the first task.
  return Json{
      {"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
      {"courses",
       {Json{{"id", "c1"}, {"name", "Wiskunde voor de onderbouw van het voortgezet onderwijs"}, {"sort", 1}, {"color", 2}},
        Json{{"id", "c2"}, {"name", "Biologie"}, {"sort", 2}, {"color", 3}}}},
      {"tasks",
       {Json{{"id", "t1"},
             {"title", "Hoofdstuk drie samenvatten en de opgaven van paragraaf twee nakijken"},
             {"notes", "Eerst de begrippenlijst, dan de samenvatting van elke paragraaf en aan het eind de "
                       "oefentoets met de antwoorden ernaast."},
             {"course_id", "c1"},
             {"priority", "medium"},
             {"done", false}}}}};
}

// `tables` and `env` apply before the screen starts, `open` runs after it. A scene that gives only
// a name and an `open` gets the study above and no extra variables.
struct Scene {
  const char* name;
  std::function<void(ScreenHarness&)> open;
  Json tables = study();
  std::vector<std::pair<const char*, const char*>> env = {};
};

// Scenes with an empty `open` check the page the app starts on, so there the tables and the
// variables alone decide what is shown.
std::vector<Scene> scenes() {
  return {
      {"cloud choice", [](ScreenHarness& s) { shell::showCloudChoice(s.place(), QStringLiteral("iphone")); }},
      {"cloud choice without a device", [](ScreenHarness& s) { shell::showCloudChoice(s.place(), std::nullopt); }},
      {"tag switch", [](ScreenHarness& s) { shell::showTagSwitchDialog(s.place()); }},
      {"confirm",
       [](ScreenHarness& s) {
         confirm(s.place(), QStringLiteral("Wiskunde voor de onderbouw verwijderen? De boom en alle focustijd gaan "
                                           "mee weg."));
       }},
      {"cloud sheet", [](ScreenHarness& s) { shell::openCloudSheet(s.place()); }},
      {"settings",
       [](ScreenHarness& s) {
         showSheet(s.place(), [](QWidget* parent) {
           return new shell::SettingsSheet(shell::SettingsSheet::Form::Sheet, parent);
         });
       }},
      {"task view", [](ScreenHarness& s) { openItem(s.place(), s.store().tasks()->front()); }},
      {"task sheet", [](ScreenHarness& s) { openTaskSheet(s.place(), TaskSheetArgs{}); }},
      {"course page", [](ScreenHarness& s) { openCourse(s.place(), QStringLiteral("c1")); }},
      {"overview", [](ScreenHarness&) {}},
      {"snack bar",
       [](ScreenHarness& s) {
         s.store().setError(QStringLiteral("De cloudmap haalt je bezigheden nog op. Dat kan een minuutje duren: "
                                           "probeer het zo opnieuw."));
       }},
      {"kit rows", [](ScreenHarness&) {}, study(), {{"VAMSU_KIT", "1"}}},
      {"setup", [](ScreenHarness&) {}, Json::object()},
      {"setup touchpoint", [](ScreenHarness&) {}, Json::object(), {{"VAMSU_BLAD", "tikpunt"}}},
  };
}

// The scale is kept as text because it goes unchanged into an environment variable and into the
// test's name.
struct Look {
  int width;
  const char* scale;
  const char* language;
};

std::string nameOf(const Look& look) {
  return std::to_string(look.width) + "_" + look.scale + "_" + look.language;
}

class WrappedText : public ::testing::TestWithParam<Look> {};

TEST_P(WrappedText, EveryLabelThatWrapsShowsAllItsLines) {
  const Look look = GetParam();
  // A cut label is a non-fatal failure, so one run lists the cuts of all scenes for this look
  // instead of stopping at the first.
  for (const Scene& scene : scenes()) {
    // Made anew for each scene and declared before the screen, so it is destroyed after the
    // screen.
    ScopedEnv env;
    env.set("VAMSU_LETTER", look.scale);
    // Cleared first, then filled from the scene: a value from the shell that runs the tests would
    // otherwise put other scenes on the wrong page.
    for (const char* key : {"VAMSU_KIT", "VAMSU_BLAD"}) env.unset(key);
    for (const auto& [key, value] : scene.env) env.set(key, value);
    ScreenHarness screen({QSize(look.width, 844), Brightness::Light, QString::fromUtf8(look.language)});
    screen.study(scene.tables);
    screen.start();
    scene.open(screen);
    screen.settle();
    // Everything on the window: what the scene opened and the page under it.
    for (const Cut& c : cutLabels(&screen.root())) {
      ADD_FAILURE() << scene.name << ": \"" << c.text << "\" at " << c.width << " wide has " << c.height
                    << " of the " << c.needed << " its lines need";
    }
  }
}

// Three widths, three scales and two languages give 18 looks. The language turns fastest: 320 at
// scale 1 in "nl", then in "de", then 320 at 1.31.
std::vector<Look> looks() {
  std::vector<Look> all;
  for (const int width : {320, 390, 520}) {
    for (const char* scale : {"1", "1.31", "2"}) {
      for (const char* language : {"nl", "de"}) all.push_back({width, scale, language});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(All, WrappedText, ::testing::ValuesIn(looks()),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           std::string name = nameOf(info.param);
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name, so the scale's dot has to go: "390_1.31_de" becomes
                           // "390_1p31_de".
                           for (char& ch : name) {
                             if (ch == '.') ch = 'p';
                           }
                           return name;
                         });

}  // namespace
}  // namespace vamsu::app
