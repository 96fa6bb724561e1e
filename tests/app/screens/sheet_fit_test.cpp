// Every sheet keeps fitting what it holds while the user changes it: a row
// added or removed, a wheel opened or closed, a part shown or hidden. After
// each change the sheet is as tall as its content (up to its room, beyond
// which it scrolls), nothing on it is cut, and a part that opened stands
// wholly in view above the sheet's fixed buttons. One row of the table per
// sheet, each tried in a tall desktop window and in the smallest window at
// a large text scale, where the sheets reach their room and scroll.
#include <QLineEdit>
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
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/routines/ClockWheel.h"
#include "app/ui/routines/RoutineSheet.h"
#include "app/ui/routines/RoutinesSheet.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/sheets/SheetFrame.h"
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
  explicit Lock(Messenger& messenger) : fake_(messenger) {
    fake_.answerAll = [this](const std::string& method) {
      const Json& args = fake_.calls.back().arguments;
      if (method == "routineToevoegen") routines_.push_back(args["routine"]);
      if (method == "routineWeg") routines_.erase(routines_.begin() + args["index"].get<int>());
      if (method == "instellen") {
        for (const char* key : {"einde", "vast"}) {
          if (args.contains(key)) plan_[key] = args[key];
        }
      }
      return MethodResult(state());
    };
  }
  Json state() const {
    return Json{{"mac", true},        {"nfc", true},        {"camera", true},      {"toestemming", "ja"},
                {"apparaat", true},   {"slotKan", true},    {"slotKanZonder", true}, {"stappen", true},
                {"apps", 2},          {"sites", 1},         {"routines", routines_}, {"plan", plan_}};
  }
  void holdRoutines(int count) {
    routines_ = Json::array();
    for (int i = 0; i < count; ++i) routines_.push_back(Routine(7 * 60 + 30 * i, {1, 2, 3, 4, 5}, 9 * 60).toMap());
  }

 private:
  FakeLock fake_;
  Json routines_ = Json::array();
  Json plan_ = Json::object();
};

// One sheet on screen: the app on its own root, the lock answering.
struct OnSheet {
  ScreenHarness& screen;
  Lock& lock;

  Route* top() const {
    RootNavigator* nav = RootNavigator::find(screen.place());
    return nav ? nav->top() : nullptr;
  }
  template <typename T = QWidget>
  T* find(const char* key) const {
    Route* route = top();
    return route ? route->findChild<T*>(QString::fromLatin1(key)) : nullptr;
  }
  // A press as the user makes it, on the element's pressable part.
  void press(QWidget* target) const {
    ASSERT_TRUE(target);
    if (auto* primary = qobject_cast<PrimaryButton*>(target)) target = primary->pressable();
    if (!qobject_cast<Pressable*>(target) && target->findChild<Pressable*>()) target = target->findChild<Pressable*>();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
  void press(const char* key) const {
    QWidget* target = find(key);
    ASSERT_TRUE(target) << key;
    press(target);
  }
  // Lets the lock's answers come in and the sheets' moves end.
  void settle() const {
    for (int i = 0; i < 4; ++i) screen.advance(250ms);
  }
};

struct Step {
  std::string what;
  std::function<void(const OnSheet&)> act;
  // The part the step opened, which must stand wholly in view; none when it
  // opened nothing.
  std::function<QWidget*(const OnSheet&)> opened = {};
};

struct SheetCase {
  const char* name;
  std::function<void(Lock&)> prepare;
  std::function<void(const OnSheet&)> open;
  std::vector<Step> steps;
};

std::vector<SheetCase> sheets() {
  const auto tapKey = [](const char* key) { return [key](const OnSheet& run) { run.press(key); }; };
  const auto part = [](const char* key) { return [key](const OnSheet& run) { return run.find(key); }; };
  return {
      {"routines",
       [](Lock& lock) { lock.holdRoutines(1); },
       [](const OnSheet& run) { openRoutinesSheet(run.screen.place()); },
       {
           {"a routine added and saved",
            [](const OnSheet& run) {
              run.press("routine-toevoegen");
              run.settle();
              run.press(run.top()->findChild<RoutineSheet*>()->frame()->saveButton());
            }},
           {"a second one added",
            [](const OnSheet& run) {
              run.press("routine-toevoegen");
              run.settle();
              run.press(run.top()->findChild<RoutineSheet*>()->frame()->saveButton());
            }},
           {"one removed",
            [](const OnSheet& run) {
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
       }},
      {"tikken",
       {},
       [](const OnSheet& run) {
         showSheet(run.screen.place(), [](QWidget* parent) { return new TikkenSheet(false, parent); });
       },
       {
           {"the countdown chosen", tapKey("stand-aftellen"), part("standaardtijd")},
           {"the time's wheel opened", tapKey("standaardtijd"), part("tijdwiel")},
           {"the time's wheel closed", tapKey("standaardtijd")},
           {"touching out chosen", tapKey("stand-tot")},
       }},
  };
}

struct Look {
  QSize size;
  const char* language;
  const char* scale;
};

const Look kLooks[] = {{QSize(1400, 900), "nl", "1"}, {QSize(390, 620), "de", "2"}};

class SheetFit : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(SheetFit, EveryChangeKeepsTheSheetFittingItsContent) {
  const SheetCase sheet = sheets()[std::get<0>(GetParam())];
  const Look look = kLooks[std::get<1>(GetParam())];
  testing::ScopedEnv env;
  env.set("VAMSU_LETTER", look.scale);
  ScreenHarness screen({look.size, Brightness::Light, QString::fromLatin1(look.language)});
  screen.study(sheettest::twoCourses());
  screen.start();
  // The lock's calls are really sent, to the lock above.
  env.unset("VAMSU_TEST");
  Messenger messenger;
  Messenger::setCurrent(&messenger);
  struct Restore {
    ~Restore() {
      Messenger::setCurrent(nullptr);
      ZuveziState::resetPlatform();
    }
  } restore;
  Lock lock(messenger);
  if (sheet.prepare) sheet.prepare(lock);
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(lock.state()));
  const OnSheet run{screen, lock};
  sheet.open(run);
  run.settle();
  testing::expectShownWhole(run.top(), std::string(sheet.name) + " as it opened");
  for (const Step& step : sheet.steps) {
    const std::string what = std::string(sheet.name) + ": " + step.what;
    step.act(run);
    run.settle();
    ASSERT_TRUE(run.top()) << what;
    testing::expectShownWhole(run.top(), what);
    if (!step.opened) continue;
    QWidget* opened = step.opened(run);
    ASSERT_TRUE(opened) << what;
    for (const std::string& hidden : testing::hiddenPart(opened)) ADD_FAILURE() << what << ": " << hidden;
  }
}

INSTANTIATE_TEST_SUITE_P(All, SheetFit,
                         ::testing::Combine(::testing::Range(std::size_t(0), sheets().size()),
                                            ::testing::Range(std::size_t(0), std::size(kLooks))),
                         [](const ::testing::TestParamInfo<SheetFit::ParamType>& info) {
                           const Look look = kLooks[std::get<1>(info.param)];
                           std::string name = std::string(sheets()[std::get<0>(info.param)].name) + "_" +
                                              std::to_string(look.size.width()) + "x" +
                                              std::to_string(look.size.height()) + "_" + look.language + "_" +
                                              look.scale;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace vamsu::app
