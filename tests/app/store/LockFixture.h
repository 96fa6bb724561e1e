/*
 * Base for tests of how focus and the device lock work together. `open` writes a study, opens the
 * backend on it and loads a store; `run` moves the fake clock and lets the event loop catch up;
 * `count` and `last` look at the calls that reached the scripted lock. The messenger is put in
 * place before a store exists and taken away after the store is gone. What was saved is read back
 * from the folder with `studyRows`, not from the store.
 */
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"

// The real store over a data folder, with a scripted lock core on
// "vamsu/zuvezi", fake time and the test marker off.
namespace vamsu::app {

using namespace std::chrono_literals;
using testing::FakeLock;
using testing::finish;
using testing::spin;
using testing::StudyFolder;

class LockMirror : public ::testing::Test {
 protected:
  // The platform state and the current messenger are static, so they are set afresh for each test.
  // With the marker off, the store's poll of the lock state runs as well.
  void SetUp() override {
    useAppLocale("nl");
    env.unset("VAMSU_TEST");
    ZuveziState::resetPlatform();
    Messenger::setCurrent(&messenger);
  }
  void TearDown() override {
    // The store goes first, while the messenger and the fake lock it talks to still exist. The
    // static pointer is cleared next, before the messenger member is destroyed.
    store.reset();
    Messenger::setCurrent(nullptr);
    ZuveziState::resetPlatform();
  }

  // `extra` wins key by key: passing only "nfc" as false changes that one and leaves the other
  // three as they are here.
  static Json lockState(Json extra = Json::object()) {
    Json state{{"mac", true}, {"nfc", true}, {"toestemming", "ja"}, {"slotKan", true}};
    for (auto& [key, value] : extra.items()) state[key] = value;
    return state;
  }

  // Fills in a program and the course "wis" only where the key is missing, so an empty array stays
  // empty. `timers` replaces the timer source alone; the time of day still comes from the folder's
  // clock.
  void open(Json tables = Json::object(), TimerSource* timers = nullptr) {
    if (!tables.contains("programs")) tables["programs"] = Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}});
    if (!tables.contains("courses")) {
      tables["courses"] = Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}});
    }
    folder.write(tables);
    backend = folder.openBackend();
    store = std::make_unique<AppStore>(*backend, memory, folder.time, timers ? *timers : folder.time);
    ASSERT_TRUE(finish(store->loadAll()));
    settle();
  }

  // Many short turns instead of one, since an answer handled in one turn can start a call that is
  // answered in a later one.
  void settle() {
    for (int i = 0; i < 20; ++i) spin(5);
  }
  void run(std::chrono::microseconds by) {
    folder.time.advance(by);
    settle();
  }
  template <typename T>
  T await(Future<T> f) {
    EXPECT_TRUE(finish(f));
    settle();
    return f.value();
  }

  // Counts over the whole of `fake.calls`, so calls made while `open` loaded the store are
  // included as long as the list still holds them.
  long count(const std::string& method) const {
    return std::count_if(fake.calls.begin(), fake.calls.end(), [&](const auto& c) { return c.method == method; });
  }
  // Null when the method was not called. The pointer leads into `fake.calls`, so read it before
  // more calls can come in.
  const FakeLock::Call* last(const std::string& method) const {
    for (auto it = fake.calls.rbegin(); it != fake.calls.rend(); ++it) {
      if (it->method == method) return &*it;
    }
    return nullptr;
  }
  // A device setting as another run left it.
  void put(const std::string& key, std::optional<Json> value) {
    bool written = false;
    memory.write(key, std::move(value), [&] { written = true; });
    // The write reports back through the event loop, and its callback sets a local of this method,
    // so the loop turns until that has happened, at most 200 times.
    for (int i = 0; i < 200 && !written; ++i) spin(5);
    ASSERT_TRUE(written);
  }

  std::int64_t nowMs() const { return folder.time.nowMicros() / 1000; }
  Moment focusMoment() const { return momentOfMillis(nowMs()); }
  // A minute is 60,000 ms, so 25 minutes ago is 1,500,000 ms before the fake clock's now.
  Moment minutesAgo(int minutes) const { return momentOfMillis(nowMs() - minutes * 60'000LL); }

  // A running session that belongs to another device, on the course that `open` adds when the
  // tables bring none.
  static FocusSession other(const char* id, const char* device, Moment start) {
    FocusSession s;
    s.id = QString::fromLatin1(id);
    s.device = QString::fromLatin1(device);
    s.start = start;
    s.mine = false;
    s.courseId = QStringLiteral("wis");
    s.courseName = QStringLiteral("Wiskunde");
    return s;
  }

  std::vector<Json> studyRows() const {
    std::vector<Json> out;
    for (const Json& row : folder.stored().value("study_sessions", Json::array())) out.push_back(row);
    return out;
  }

  // The order matters, as members are destroyed from the last to the first: the store before the
  // backend, and the fake lock before the messenger it was built on.
  testing::ScopedEnv env;
  Messenger messenger;
  FakeLock fake{messenger};
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
};

}  // namespace vamsu::app
