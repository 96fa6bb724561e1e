#pragma once

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/kit/Pressable.h"
#include "platform/json/Json.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::testing {

// The touch moment as the focus faces reach it, recording what they ask
// and holding the emergency stop's and the stop question's answers.
class RecordingTouch : public app::FocusTouch {
 public:
  RecordingTouch() { app::FocusTouch::setInstance(this); }
  ~RecordingTouch() override { app::FocusTouch::setInstance(nullptr); }
  void tikInApp(QWidget*) override { calls.push_back("tikInApp"); }
  void tapInWithoutTag(QWidget*) override { calls.push_back("tapInWithoutTag"); }
  void tapOut(QWidget*) override { calls.push_back("tapOut"); }
  void show(QWidget* context, const app::ZuveziTap& tap) override {
    calls.push_back("show " + tap.outcome.toStdString());
    shownOn = context;
    shown = tap;
  }
  void emergency(QWidget*, std::function<void(std::optional<app::ZuveziTap>)> done) override {
    calls.push_back("emergency");
    emergencyDone = std::move(done);
  }
  void steps(QWidget*) override { calls.push_back("steps"); }
  void askStop(QWidget*, std::function<void(bool)> answer) override {
    calls.push_back("askStop");
    stopAnswer = std::move(answer);
  }

  std::vector<std::string> calls;
  QWidget* shownOn = nullptr;
  std::optional<app::ZuveziTap> shown;
  std::function<void(std::optional<app::ZuveziTap>)> emergencyDone;
  std::function<void(bool)> stopAnswer;
};

// A real click on the pressable of a named control (or the control itself).
inline void clickOn(QWidget* w) {
  ASSERT_TRUE(w);
  auto* press = qobject_cast<app::Pressable*>(w);
  if (!press) press = w->findChild<app::Pressable*>();
  QWidget* target = press ? static_cast<QWidget*>(press) : w;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}


// A study with one programme and one activity, "Wiskunde".
inline Json oneActivity() {
  return Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
                   {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}})}};
}

// The focus screens' tests: that study on the desktop-sized root, a lock
// state to set, and the recording touch moment.
class FocusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.study(oneActivity());
    screen.start();
  }
  void TearDown() override {
    app::setMacLockInUse(false);
    app::ZuveziState::resetPlatform();
  }
  app::AppStore& store() { return screen.store(); }
  std::int64_t nowMs() { return store().clock().now().toMSecsSinceEpoch(); }
  void lock(Json extra = Json::object()) {
    // The set-up steps were seen, so the shell offers none over the face.
    Json state{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true}};
    for (auto& [key, value] : extra.items()) state[key] = value;
    store().lockBridge().setZuvezi(app::ZuveziState::fromMap(state));
    screen.settle();
  }

  ScreenHarness screen{{kDesktopSize}};
  RecordingTouch touch;
};

}  // namespace vamsu::testing
