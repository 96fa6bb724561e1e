// Every sheet keeps fitting what it holds while the user changes it: a row
// added or removed, a wheel opened or closed, a part shown or hidden. After
// each change the sheet is as tall as its content (up to its room, beyond
// which it scrolls), nothing on it is cut, and a part that opened stands
// wholly in view above the sheet's fixed buttons. One row of the table per
// sheet, each tried in a tall desktop window and in the smallest window at
// a large text scale, where the sheets reach their room and scroll.
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/routines/Routine.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/routines/ClockWheel.h"
#include "app/ui/routines/RoutineSheet.h"
#include "app/ui/routines/RoutinesSheet.h"
#include "app/ui/parent/ParentDialogs.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/ui/screens/lockscreen/AppPickers.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/sheets/AssessmentSheet.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/sheets/UploadSheet.h"
#include "platform/channels/Messenger.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/app/screens/LayoutProbes.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeLock;
using testing::ScreenHarness;

// The lock as the computer's lock core answers it: touching set up, and the
// routines it holds, which the routine calls change.
class Lock {
 public:
  // The handler keeps `this`, so a Lock has to stay where it was made: a copy's handler would
  // still change the first one. It reads the arguments from the last recorded call, which counts
  // on FakeLock writing the call down before it asks for an answer.
  explicit Lock(Messenger& messenger) : fake_(messenger) {
    fake_.answerAll = [this](const std::string& method) {
      const Json& args = fake_.calls.back().arguments;
      if (method == "routineToevoegen") routines_.push_back(args["routine"]);
      // The index counts in the list as it stands at this call, after earlier additions and
      // removals. Nothing checks its range here, so the caller must send one that exists.
      if (method == "routineWeg") routines_.erase(routines_.begin() + args["index"].get<int>());
      if (method == "instellen") {
        // A key that is left out of the call keeps its earlier value in the plan.
        for (const char* key : {"einde", "vast"}) {
          if (args.contains(key)) plan_[key] = args[key];
        }
      }
      if (method == "toestemming") permission_ = "ja";
      // This call and the next are answered with data of their own. The others, changes included,
      // fall through to the whole state at the end, so a change is answered with the state it led
      // to.
      if (method == "macKeuze") return MethodResult(Json{{"apps", {"org.b"}}, {"sites", {"nos.nl"}}});
      if (method == "macApps") {
        Json apps = Json::array();
        for (const char* name : {"Atlas", "Boek", "Chat", "Dagboek", "Encyclopedie", "Foto's", "Galerij", "Huiswerk"}) {
          apps.push_back(Json{{"pakket", std::string("org.") + name}, {"naam", name}});
        }
        return MethodResult(apps);
      }
      return MethodResult(state());
    };
  }
  // Routines, plan and permission are read at the moment of the call, while the other entries stay
  // the same throughout a test.
  Json state() const {
    return Json{{"mac", true},        {"nfc", true},        {"camera", true},      {"toestemming", permission_},
                {"apparaat", true},   {"slotKan", true},    {"slotKanZonder", true}, {"stappen", true},
                {"apps", 2},          {"sites", 1},         {"routines", routines_}, {"plan", plan_}};
  }
  void withoutPermission() { permission_ = "nee"; }
  // Replaces whatever the lock held. The first number grows by 30 for each routine (420, 450,
  // 480), while the days and the closing 540 stay the same.
  void holdRoutines(int count) {
    routines_ = Json::array();
    for (int i = 0; i < count; ++i) routines_.push_back(Routine(7 * 60 + 30 * i, {1, 2, 3, 4, 5}, 9 * 60).toMap());
  }

 private:
  FakeLock fake_;
  Json routines_ = Json::array();
  Json plan_ = Json::object();
  std::string permission_ = "ja";
};

// One sheet on screen: the app on its own root, the lock answering.
struct OnSheet {
  ScreenHarness& screen;
  Lock& lock;

  // Asked anew on each use, because a step may open or close a route in between. Null when there
  // is no navigator.
  Route* top() const {
    RootNavigator* nav = RootNavigator::find(screen.place());
    return nav ? nav->top() : nullptr;
  }
  // Looks in the top route alone, so a part of a sheet lying beneath gives null even if its key is
  // right.
  template <typename T = QWidget>
  T* find(const char* key) const {
    Route* route = top();
    return route ? route->findChild<T*>(QString::fromLatin1(key)) : nullptr;
  }
  // A press as the user makes it, on the element's pressable part, which
  // they first scroll into view.
  void press(QWidget* target) const {
    // A failed ASSERT leaves this helper but not the step that called it, so the step's later
    // presses still run and may add failures of their own.
    ASSERT_TRUE(target);
    // A PrimaryButton names its own pressable part. Another widget that is no Pressable gives way
    // to the first one inside it, and if it holds none the widget itself is clicked, as with a
    // plain Qt button.
    if (auto* primary = qobject_cast<PrimaryButton*>(target)) target = primary->pressable();
    if (!qobject_cast<Pressable*>(target) && target->findChild<Pressable*>()) target = target->findChild<Pressable*>();
    // Goes up through all the ancestors instead of stopping at the first scroll area, so that a
    // part in nested areas is brought into view in each of them.
    for (QWidget* up = target->parentWidget(); up; up = up->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(target, 0, 0);
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
  // Checks before handing over, so that the failure names the key that was not found.
  void press(const char* key) const {
    QWidget* target = find(key);
    ASSERT_TRUE(target) << key;
    press(target);
  }
  // Lets the lock's answers come in and the sheets' moves end.
  void settle() const {
    // Four steps of 250 ms, one second together. An answer that comes in during one step can set
    // off a move that the following steps carry on.
    for (int i = 0; i < 4; ++i) screen.advance(250ms);
  }
};

// Picks a day in a date field's calendar, as the user does, and takes it.
void pickDay(const OnSheet& run, const QDate& day) {
  // Opening the calendar may put another route on top, so the calendar and its buttons are looked
  // up through top() again after settling, not in the route that held the field.
  run.press(run.top()->findChild<DateField*>()->pickBox()->box());
  run.settle();
  auto* calendar = run.top()->findChild<QCalendarWidget*>();
  ASSERT_TRUE(calendar);
  // The day is set on the calendar directly, which spares the test from paging to another month.
  // Nothing is taken over until OK is pressed.
  calendar->setSelectedDate(day);
  QTest::mouseClick(run.top()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// One change by the user. The steps of a case run one after another on the same open sheet, so
// each starts from what the former one left, and changing their order changes what is tested.
struct Step {
  std::string what;
  std::function<void(const OnSheet&)> act;
  // The part the step opened, which must stand wholly in view; none when it
  // opened nothing.
  std::function<QWidget*(const OnSheet&)> opened = {};
};

struct SheetCase {
  // Also becomes part of the test's name, so it must be unique and hold nothing but letters,
  // digits, dashes and underscores.
  const char* name;
  // What the lock holds and the study, where the sheet needs them.
  std::function<void(Lock&)> prepare;
  // Must leave the sheet as the top route, since the checks and the steps look there.
  std::function<void(const OnSheet&)> open;
  std::vector<Step> steps;
  Json study = sheettest::twoCourses();
};

// A programme with two courses and a test three weeks on, whose result
// cannot be given yet.
Json withTest() {
  Json tables = sheettest::twoCourses();
  // The date lies 21 days after 2024-06-10, the day that the assessment case picks as today.
  // Moving one of the two means moving the other.
  tables["grade_items"] = {Json{{"id", "g1"}, {"course_id", "c1"}, {"name", "Tentamen"}, {"kind", "exam"},
                                {"attempt", 1}, {"weight", 100}, {"date", "2024-07-01"},
                                {"created_at", "2024-06-01T10:00:00.000Z"}}};
  return tables;
}

// Called while the tests are being registered, for their count and names, and again inside each
// test. The table therefore holds just texts, functions and JSON, and widgets are looked up when a
// step runs. Building a widget here would do so before any screen exists.
std::vector<SheetCase> sheets() {
  // Both helpers keep the bare pointer to the key, which is sound for string literals because they
  // last as long as the program. A key from a temporary string would be gone by the time the step
  // runs.
  const auto tapKey = [](const char* key) { return [key](const OnSheet& run) { run.press(key); }; };
  const auto part = [](const char* key) { return [key](const OnSheet& run) { return run.find(key); }; };
  return {
      {"routines",
       [](Lock& lock) { lock.holdRoutines(1); },
       [](const OnSheet& run) { openRoutinesSheet(run.screen.place()); },
       {
           {"a routine added and saved",
            [](const OnSheet& run) {
              // The editor opens over the list and is saved as it comes, without a change.
              // Settling first is needed because the editor is looked up in the top route.
              run.press("routine-toevoegen");
              run.settle();
              run.press(run.top()->findChild<RoutineSheet*>()->frame()->saveButton());
            }},
           {"a second one added",
            [](const OnSheet& run) {
              // Together with the routine held from the start, this brings the list to three, and
              // the removal that follows to two.
              run.press("routine-toevoegen");
              run.settle();
              run.press(run.top()->findChild<RoutineSheet*>()->frame()->saveButton());
            }},
           {"one removed",
            [](const OnSheet& run) {
              // Three routes lie on one another by the end of this step: the list, the editor that
              // the row opens, and the question. Each is on top only after a settle, which is why
              // the lookups cannot be done beforehand.
              run.press(run.top()->findChild<RoutinesSheet*>()->row(0)->findChild<Pressable*>());
              run.settle();
              run.press(run.top()->findChild<SheetFrame*>()->deleteButton());
              run.settle();
              // The question over the editor: its "yes".
              run.press("confirmYes");
            }},
       }},
      {"routine",
       {},
       [](const OnSheet& run) { openRoutineSheet(run.screen.place(), {}); },
       {
           {"the start's wheel opened", tapKey("begin"),
            [](const OnSheet& run) { return static_cast<QWidget*>(run.top()->findChild<RoutineSheet*>()->beginBox()->wheel()); }},
           {"the end's wheel opened instead", tapKey("einde"),
            [](const OnSheet& run) { return static_cast<QWidget*>(run.top()->findChild<RoutineSheet*>()->endBox()->wheel()); }},
           {"until touch-out chosen",
            [](const OnSheet& run) { run.press(run.find<Choice>("einde-keuze")->chip(true)); }},
           {"an end time chosen again",
            [](const OnSheet& run) { run.press(run.find<Choice>("einde-keuze")->chip(false)); }},
           {"the end's wheel opened again", tapKey("einde"),
            [](const OnSheet& run) { return static_cast<QWidget*>(run.top()->findChild<RoutineSheet*>()->endBox()->wheel()); }},
           {"the end's wheel closed", tapKey("einde")},
           {"every day taken away and saved, so the error line shows",
            [](const OnSheet& run) {
              // These five presses have to leave no day chosen, or the save would go through and
              // no error line would show. The loop thus follows the days a new routine starts with
              // and must change along with them.
              for (int day = 1; day <= 5; ++day) run.press(run.top()->findChild<RoutineSheet*>()->days()->day(day));
              run.press(run.top()->findChild<SheetFrame*>()->saveButton());
            },
            [](const OnSheet& run) { return static_cast<QWidget*>(run.top()->findChild<SheetFrame*>()->errorLine()); }},
       }},
      {"tikken",
       {},
       [](const OnSheet& run) {
         showSheet(run.screen.place(), [](QWidget* parent) { return new TikkenSheet(false, parent); });
       },
       {
           {"the countdown chosen", tapKey("stand-aftellen"), part("vast")},
           {"the time's wheel opened", tapKey("standaardtijd"), part("tijdwiel")},
           {"the time's wheel closed", tapKey("standaardtijd")},
           {"touching out chosen", tapKey("stand-tot")},
       }},
      {"focus-length",
       {},
       [](const OnSheet& run) { FocusLengthSheet::open(run.screen.place()); },
       {
           {"no time chosen", [](const OnSheet& run) { run.press(run.find<Choice>("tijd-keuze")->chip(false)); }},
           {"a time chosen", [](const OnSheet& run) { run.press(run.find<Choice>("tijd-keuze")->chip(true)); },
            part("eigen-tijd")},
       }},
      {"mac-sites",
       {},
       [](const OnSheet& run) {
         showSheet(run.screen.place(), [](QWidget* parent) { return new MacSitesSheet(parent); });
       },
       {
           {"a wrong site",
            [](const OnSheet& run) {
              // A word without a dot, entered with Return. The next step adds its site with the
              // button instead, so both ways of entering are used.
              auto* field = run.top()->findChild<MacSitesSheet*>()->field();
              QTest::keyClicks(field, QStringLiteral("hallo"));
              QTest::keyClick(field, Qt::Key_Return);
            }},
           {"an own site added",
            [](const OnSheet& run) {
              QTest::keyClicks(run.top()->findChild<MacSitesSheet*>()->field(), QStringLiteral("voorbeeld.nl"));
              run.press("eigen-site-toevoegen");
            }},
           {"a group chosen", tapKey("groep 3")},
           {"the group taken away", tapKey("groep 3")},
       }},
      {"mac-apps",
       {},
       [](const OnSheet& run) {
         showSheet(run.screen.place(), [](QWidget* parent) { return new SlotAppsSheet(true, parent); });
       },
       {
           {"a search that leaves two apps",
            [](const OnSheet& run) { QTest::keyClicks(run.find<QLineEdit>("zoek"), QStringLiteral("ag")); }},
           {"the search cleared",
            [](const OnSheet& run) {
              // Cleared with the keyboard as a user would. A QLineEdit reports textEdited for keys
              // but not for a text set by code, so this reaches a sheet listening to either
              // signal.
              auto* search = run.find<QLineEdit>("zoek");
              search->selectAll();
              QTest::keyClick(search, Qt::Key_Backspace);
            }},
       }},
      {"apps",
       [](Lock& lock) { lock.withoutPermission(); },
       [](const OnSheet& run) {
         // The permission was withdrawn before the store received the lock's state, so the sheet
         // opens without access. The step then asks for it, which the lock above answers with
         // "ja".
         showSheet(run.screen.place(), [](QWidget* parent) { return new AppsSheet(parent); });
       },
       {
           {"access given", tapKey("apps-toestemming")},
       }},
      {"assessment",
       {},
       [](const OnSheet& run) {
         // Takes the first grade item without a check, so this case cannot do without the study
         // from withTest(), given at its end.
         AssessmentSheet::show(run.screen.place(), QStringLiteral("c1"), run.screen.store().gradeItems()->front(),
                               std::nullopt);
       },
       {
           {"today picked, so its result can be given",
            [](const OnSheet& run) { pickDay(run, QDate(2024, 6, 10)); }},
           {"a later day picked again", [](const OnSheet& run) { pickDay(run, QDate(2024, 7, 1)); }},
       },
       withTest()},
      {"upload",
       {},
       [](const OnSheet& run) { UploadSheet::show(run.screen.place(), std::nullopt); },
       {
           {"a course chosen", [](const OnSheet& run) { run.press(run.find<Choice>("courseChoice")->chip(QStringLiteral("c1"))); }},
           {"no course again", [](const OnSheet& run) { run.press(run.find<Choice>("courseChoice")->chip(QStringLiteral("c1"))); },
            [](const OnSheet& run) { return run.top()->findChild<UploadSheet*>()->findChild<Labeled*>(); }},
       }},
      {"parent-mail",
       {},
       [](const OnSheet& run) { parentdialogs::askVerifiedEmail(run.screen.place(), std::nullopt); },
       {
           {"an address that is none",
            [](const OnSheet& run) {
              // The text has a space and no at sign, so it cannot pass for an address and the
              // dialog has to show its error.
              QTest::keyClicks(run.find<QLineEdit>("ouder-mail"), QStringLiteral("geen adres"));
              run.press("ouder-volgende");
            },
            part("dialoogFout")},
       }},
  };
}

struct Look {
  QSize size;
  const char* language;
  const char* scale;
};

// Size, language and scale change together and are not crossed, which keeps it to two runs per
// sheet: a roomy one and a cramped one.
const Look kLooks[] = {{QSize(1400, 900), "nl", "1"}, {QSize(390, 620), "de", "2"}};

// The first number is a place in sheets(), the second a place in kLooks.
class SheetFit : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(SheetFit, EveryChangeKeepsTheSheetFittingItsContent) {
  // A copy, because the list that sheets() returns is gone at the end of this line.
  const SheetCase sheet = sheets()[std::get<0>(GetParam())];
  const Look look = kLooks[std::get<1>(GetParam())];
  testing::ScopedEnv env;
  // Set before the screen is made, so that the app is laid out at this text scale from its first
  // widget on.
  env.set("VAMSU_LETTER", look.scale);
  ScreenHarness screen({look.size, Brightness::Light, QString::fromLatin1(look.language)});
  screen.study(sheet.study);
  screen.start();
  // The lock's calls are really sent, to the lock above.
  env.unset("VAMSU_TEST");
  Messenger messenger;
  Messenger::setCurrent(&messenger);
  // Locals are destroyed in reverse order, so this runs before the messenger goes and no pointer
  // to a dead one stays behind. It also runs when an ASSERT ends the test early.
  struct Restore {
    ~Restore() {
      Messenger::setCurrent(nullptr);
      ZuveziState::resetPlatform();
    }
  } restore;
  Lock lock(messenger);
  // Comes before the state is read below, or the sheet would open on the lock's defaults. Cases
  // that need nothing leave the function empty, and calling an empty one would throw.
  if (sheet.prepare) sheet.prepare(lock);
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(lock.state()));
  const OnSheet run{screen, lock};
  sheet.open(run);
  run.settle();
  // Checked once before any step, so that a sheet which opens badly is not blamed on its first
  // change.
  testing::expectShownWhole(run.top(), std::string(sheet.name) + " as it opened");
  for (const Step& step : sheet.steps) {
    const std::string what = std::string(sheet.name) + ": " + step.what;
    step.act(run);
    run.settle();
    // Without a route the checks below have nothing to measure, so the test stops here.
    ASSERT_TRUE(run.top()) << what;
    testing::expectShownWhole(run.top(), what);
    if (!step.opened) continue;
    // Looked up after the step has settled, since the sheet may have built the part during the
    // step.
    QWidget* opened = step.opened(run);
    ASSERT_TRUE(opened) << what;
    // ADD_FAILURE does not stop the test, so all the hidden parts are listed and the remaining
    // steps still run.
    for (const std::string& hidden : testing::hiddenPart(opened)) ADD_FAILURE() << what << ": " << hidden;
  }
}

// Ten sheets in two looks make twenty tests. A new row in either table is picked up through its
// size.
INSTANTIATE_TEST_SUITE_P(All, SheetFit,
                         ::testing::Combine(::testing::Range(std::size_t(0), sheets().size()),
                                            ::testing::Range(std::size_t(0), std::size(kLooks))),
                         [](const ::testing::TestParamInfo<SheetFit::ParamType>& info) {
                           const Look look = kLooks[std::get<1>(info.param)];
                           std::string name = std::string(sheets()[std::get<0>(info.param)].name) + "_" +
                                              std::to_string(look.size.width()) + "x" +
                                              std::to_string(look.size.height()) + "_" + look.language + "_" +
                                              look.scale;
                           // GoogleTest does not take dashes in a test name: "focus-length" in the
                           // second look becomes "focus_length_390x620_de_2".
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace vamsu::app
